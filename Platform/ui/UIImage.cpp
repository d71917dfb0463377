#include "Platform/ui/UIImage.h"

#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/Singletons.h"

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace platform::ui {

namespace fs = std::filesystem;

namespace {
struct ImageCache {
    std::map<std::string, std::shared_ptr<UIImage>> byName;
    std::map<std::string, CGSize> sizes;
    bool sizesRead = false;
};
std::shared_ptr<ImageCache> cache() {
    return Singletons::get<ImageCache>([] { return std::make_shared<ImageCache>(); });
}

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

double scaleFromFileName(const std::string& path) {
    std::string stem = fs::path(path).stem().string();
    if (stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3;
    if (stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2;
    return 1;
}

// Larger pictures are refused rather than decoded into gigabytes of pixels.
constexpr unsigned kMaxSide = 16384;

bool decodePNG(const std::string& bytes, int& w, int& h, std::vector<uint8_t>& rgba) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    img.format = PNG_FORMAT_RGBA;
    if (img.width == 0 || img.height == 0 || img.width > kMaxSide || img.height > kMaxSide) {
        png_image_free(&img);
        return false;
    }
    rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    return true;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
void jpegFail(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(e->jump, 1);
}
void jpegSilence(j_common_ptr, int) {}

bool decodeJPEG(const std::string& bytes, int& w, int& h, std::vector<uint8_t>& rgba) {
    if (bytes.size() < 3 || static_cast<uint8_t>(bytes[0]) != 0xFF || static_cast<uint8_t>(bytes[1]) != 0xD8) return false;
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegSilence;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA; // straight into the bitmap, alpha filled with 255
    jpeg_start_decompress(&info);
    if (info.output_width == 0 || info.output_height == 0 || info.output_width > kMaxSide ||
        info.output_height > kMaxSide) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const size_t stride = size_t(info.output_width) * 4;
    rgba.assign(stride * info.output_height, 0);
    while (info.output_scanline < info.output_height) {
        unsigned char* row = rgba.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    w = static_cast<int>(info.output_width);
    h = static_cast<int>(info.output_height);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Lossy or lossless WebP (the format of every picture the app uploads and caches);
// animated files decode as nothing.
bool decodeWebP(const std::string& bytes, int& w, int& h, std::vector<uint8_t>& rgba) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WEBP") != 0) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK || features.has_animation) return false;
    if (features.width <= 0 || features.height <= 0 || unsigned(features.width) > kMaxSide ||
        unsigned(features.height) > kMaxSide)
        return false;
    const size_t stride = size_t(features.width) * 4;
    rgba.assign(stride * size_t(features.height), 0);
    if (!WebPDecodeRGBAInto(data, bytes.size(), rgba.data(), rgba.size(), static_cast<int>(stride))) return false;
    w = features.width;
    h = features.height;
    return true;
}

// Resources/image-sizes.txt: "name WxH" per line (points); "#" starts a comment.
CGSize placeholderSize(const std::string& name) {
    auto c = cache();
    if (!c->sizesRead) {
        c->sizesRead = true;
        std::ifstream in(fs::path(Bundle::resourcePath()) / "image-sizes.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream ls(line);
            std::string n, dims;
            if (!(ls >> n >> dims)) continue;
            double w = 0, h = 0;
            if (std::sscanf(dims.c_str(), "%lfx%lf", &w, &h) == 2 && w > 0 && h > 0) c->sizes[n] = CGSize{w, h};
        }
    }
    auto it = c->sizes.find(name);
    if (it == c->sizes.end() && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        it = c->sizes.find(name.substr(0, name.size() - 4));
    return it == c->sizes.end() ? CGSize{30, 30} : it->second;
}
} // namespace

CGSize UIImage::size() const { return CGSize{pixelWidth_ / scale_, pixelHeight_ / scale_}; }

std::vector<uint8_t> UIImage::rgba() const {
    if (pixels_) return *pixels_;
    std::vector<uint8_t> grey(size_t(pixelWidth_) * pixelHeight_ * 4, 128);
    for (size_t i = 3; i < grey.size(); i += 4) grey[i] = 255;
    return grey;
}

std::shared_ptr<UIImage> UIImage::imageWithBitmap(int width, int height, std::vector<uint8_t> rgba, double scale) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
    auto img = std::make_shared<UIImage>();
    img->pixelWidth_ = width;
    img->pixelHeight_ = height;
    img->scale_ = scale > 0 ? scale : 1;
    img->pixels_ = std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
    return img;
}

std::shared_ptr<UIImage> UIImage::imageWithData(const std::string& bytes, double scale) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!decodePNG(bytes, w, h, rgba) && !decodeJPEG(bytes, w, h, rgba) && !decodeWebP(bytes, w, h, rgba))
        return nullptr;
    return imageWithBitmap(w, h, std::move(rgba), scale);
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
    std::string bytes;
    if (!readFile(path, bytes)) return nullptr;
    auto img = imageWithData(bytes, scaleFromFileName(path));
    if (img) img->name_ = fs::path(path).stem().string();
    return img;
}

std::shared_ptr<UIImage> UIImage::placeholder(const std::string& name, CGSize size, double scale) {
    auto img = std::make_shared<UIImage>();
    img->name_ = name;
    img->scale_ = scale > 0 ? scale : 1;
    img->pixelWidth_ = static_cast<int>(std::lround(std::max(0.0, size.width) * img->scale_));
    img->pixelHeight_ = static_cast<int>(std::lround(std::max(0.0, size.height) * img->scale_));
    return img;
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    auto c = cache();
    if (auto it = c->byName.find(name); it != c->byName.end()) return it->second;

    const fs::path base = Bundle::resourcePath();
    std::vector<std::string> candidates;
    const std::string ext = fs::path(name).extension().string();
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
        std::string stem = name.substr(0, name.size() - ext.size());
        candidates = {stem + "@2x" + ext, name, stem + "@3x" + ext};
    } else {
        candidates = {name + "@2x.png", name + ".png", name + "@3x.png", name + ".jpg", name};
    }
    std::shared_ptr<UIImage> img;
    for (auto& cand : candidates) {
        fs::path p = base / cand;
        std::error_code ec;
        if (!fs::is_regular_file(p, ec)) continue;
        img = imageWithContentsOfFile(p.string());
        if (img) break;
        log::warning("UIKit", "image file could not be decoded: " + p.string());
    }
    if (!img) img = placeholder(name, placeholderSize(name), 2);
    img->name_ = name;
    c->byName[name] = img;
    return img;
}

std::shared_ptr<UIImage> UIImage::imageWithRenderingMode(UIImageRenderingMode mode) const {
    auto img = std::make_shared<UIImage>(*this);
    img->renderingMode_ = mode;
    return img;
}

std::shared_ptr<UIImage> UIImage::resizableImageWithCapInsets(UIEdgeInsets insets) const {
    auto img = std::make_shared<UIImage>(*this);
    img->capInsets_ = insets;
    return img;
}

std::shared_ptr<UIImage> UIImage::stretchableImageWithLeftCapWidth(int left, int top) const {
    CGSize s = size();
    return resizableImageWithCapInsets(UIEdgeInsets{double(top), double(left), std::max(0.0, s.height - top - 1),
                                                    std::max(0.0, s.width - left - 1)});
}

std::string UIImage::displayName() const {
    if (!name_.empty()) return name_;
    char buf[48];
    std::snprintf(buf, sizeof buf, "bitmap %dx%d", pixelWidth_, pixelHeight_);
    return buf;
}

std::optional<std::string> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return std::nullopt;
    std::vector<uint8_t> rgba = image->rgba();
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(image->pixelWidth());
    img.height = static_cast<png_uint_32>(image->pixelHeight());
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    out.resize(size);
    return out;
}

namespace {
// RGBX rows (JPEG keeps no alpha) at a quality of 0 to 100.
std::optional<std::string> encodeJPEG(const uint8_t* pixels, int w, int h, int quality) {
    jpeg_compress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(mem);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &mem, &memSize);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes rows as writable pointers but only reads them.
        auto* row = const_cast<unsigned char*>(pixels + size_t(info.next_scanline) * size_t(w) * 4);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<char*>(mem), memSize);
    jpeg_destroy_compress(&info);
    std::free(mem);
    return out;
}
} // namespace

std::optional<std::string> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double quality) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return std::nullopt;
    const int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    // From the image's own pixels when it has them, without a copy.
    if (const auto& bitmap = image->bitmap())
        return encodeJPEG(bitmap->data(), image->pixelWidth(), image->pixelHeight(), q);
    const std::vector<uint8_t> grey = image->rgba();
    return encodeJPEG(grey.data(), image->pixelWidth(), image->pixelHeight(), q);
}

} // namespace platform::ui
