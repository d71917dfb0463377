/*
 * Loads, decodes, caches, crops and encodes pictures for UIImage. Named lookups go through a
 * shared cache, then bundle files, then a grey placeholder sized from a text table. Raw bytes are
 * offered to the PNG, JPEG and WebP decoders in turn; each checks its signature first and the
 * claimed size before it allocates pixels, and the winner's RGBA rows go through imageWithBitmap.
 * The libpng and libjpeg code leaves on errors by longjmp, so the order of setup around setjmp
 * matters there. Pixel buffers are immutable and shared, which lets the variants of an image copy
 * the object without copying its bitmap.
 */
#include "Platform/ui/UIImage.h"
#include "Platform/ui/PictureWords.h"

#include "Platform/Bundle.h"
#include "Platform/Log.h"
#include "Platform/Singletons.h"
#include "Platform/ui/ExifOrientation.h"

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace platform::ui {

namespace fs = std::filesystem;

namespace {
// A picture of the table: its size in points and, for a stretchable one, its caps.
struct ImageTableEntry {
    CGSize size;
    // Inset in points used on all four sides; 0 means the picture has no caps and imageNamed
    // leaves its insets alone.
    double caps = 0;
    // The words the artwork draws on the picture (a button's text, a glyph's caption).
    std::string drawnText;
};
using ImageTable = std::map<std::string, ImageTableEntry>;
// State shared by the named lookups. Images are keyed by the exact name asked for, so "star" and
// "star.png" are two entries even when they come from one file.
struct ImageCache {
    std::map<std::string, std::shared_ptr<UIImage>> byName;
    ImageTable table;
    // Set before the table file is opened, so a missing file leaves an empty table and is not
    // tried again.
    bool tableRead = false;
};
std::shared_ptr<ImageCache> cache() {
    return Singletons::get<ImageCache>([] { return std::make_shared<ImageCache>(); });
}

// Reads in binary so no byte is translated. False means the file could not be opened; an empty
// file gives true and an empty string, which the decoders then reject by their length checks.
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

// Every decoder is bounded before it allocates: a few bytes from the network may
// claim any size, and a claim is refused rather than decoded into gigabytes.
// A side longer than this, or more pixels than this in all, is refused.
constexpr unsigned kMaxSide = 16384;
// The area limit is tighter than the side limit: 5000x5000 is exactly 25,000,000 and passes, while
// 16384x16384 has permitted sides but over 268 million pixels and is refused.
constexpr uint64_t kMaxPixels = 25'000'000; // 100 MB of RGBA
// What the decoders may allocate for their own work (rows, inflate windows, chunks,
// coefficient buffers of progressive JPEG), beside the pixels themselves.
constexpr size_t kPNGWorkingBytes = size_t(16) << 20;
// Limit for a single chunk, well under the 16 MiB total that pngAlloc enforces over all live
// blocks.
constexpr size_t kPNGMaxChunkBytes = size_t(1) << 20;
// Eight bytes per permitted pixel, 200,000,000 in all. It is a long because that is the type of
// libjpeg's max_memory_to_use.
constexpr long kJPEGWorkingBytes = long(kMaxPixels) * 8;
// A progressive JPEG of thousands of tiny scans costs minutes of work for nothing.
constexpr int kJPEGMaxScans = 1000;

// The 64-bit parameters keep the product from overflowing, and the sides are tested first. Zero is
// refused too, so callers can size buffers from values that passed.
bool withinPictureBounds(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// ---- PNG: libpng with its limits set and every allocation counted ----------------

struct PNGReader {
    // Borrowed from the caller of decodePNG; it must outlive the read struct, as this reader does
    // on the same stack frame.
    const std::string* bytes;
    size_t offset = 0;
    size_t liveBytes = 0; // allocated by libpng and not yet freed
};

// libpng requires its error callback not to return. The jump lands at the setjmp in decodePNG,
// which frees the structs and reports failure.
void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarn(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t count) {
    auto* reader = static_cast<PNGReader*>(png_get_io_ptr(png));
    // Compares with what is left rather than adding offset and count, which could wrap. The offset
    // never passes the size, so the subtraction cannot wrap either.
    if (reader->bytes->size() - reader->offset < count) png_error(png, "read beyond the end of the data");
    std::memcpy(out, reader->bytes->data() + reader->offset, count);
    reader->offset += count;
}

// libpng's own allocations, refused past kPNGWorkingBytes. The chunk limits below
// only warn on a text chunk that claims more (and libpng would then allocate it
// anyway); a refused allocation makes libpng skip the chunk or give up.
struct PNGBlock {
    // libpng's free callback receives only the pointer, so the size is kept in front of the data
    // to let pngFree lower the count. The aligned data member keeps the returned pointer fit for
    // any ordinary type.
    size_t size;
    alignas(std::max_align_t) unsigned char data[1];
};
png_voidp pngAlloc(png_structp png, png_alloc_size_t size) {
    auto* reader = static_cast<PNGReader*>(png_get_mem_ptr(png));
    // liveBytes never exceeds the limit, so the subtraction cannot wrap. With 15 MiB live, a
    // request for 2 MiB is refused and one for 1 MiB still passes.
    if (size > kPNGWorkingBytes - reader->liveBytes) return nullptr;
    auto* block = static_cast<PNGBlock*>(std::malloc(offsetof(PNGBlock, data) + size));
    if (!block) return nullptr;
    block->size = size;
    reader->liveBytes += size;
    return block->data;
}
void pngFree(png_structp png, png_voidp p) {
    if (!p) return;
    // Steps back from the data pointer to the block header, the reverse of what pngAlloc returned.
    // Only pointers from pngAlloc may come here.
    auto* block = reinterpret_cast<PNGBlock*>(static_cast<unsigned char*>(p) - offsetof(PNGBlock, data));
    static_cast<PNGReader*>(png_get_mem_ptr(png))->liveBytes -= block->size;
    std::free(block);
}

// Sets w and h only on success. On failure rgba may already hold partly decoded rows, so callers
// must go by the result. The reader, its allocation counter and the row pointers all live in this
// frame while libpng uses them.
bool decodePNG(const std::string& bytes, int& w, int& h, std::vector<uint8_t>& rgba) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) return false;
    PNGReader reader{&bytes};
    std::vector<png_bytep> rows; // before setjmp: a failure jumps back over nothing to destroy
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn, &reader, pngAlloc,
                                               pngFree);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Any png_error from here on, including the ones raised below and in pngRead, comes back to
    // this branch. It must be armed before the first call that can fail that way.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // The limits have to be in place before png_read_info, which already parses the header and the
    // chunks ahead of the pixels.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(png, 128);
    png_set_chunk_malloc_max(png, kPNGMaxChunkBytes);
    png_set_read_fn(png, &reader, pngRead);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (!withinPictureBounds(width, height)) png_error(png, "picture too large");
    // Whatever the stored kind (palette, grey, 16 bits, transparency chunk): 8-bit RGBA.
    png_set_expand(png);
    // Keeps the high byte of each 16-bit sample, so 0xABCD becomes 0xAB.
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque fourth byte to pixels that have no alpha; pictures with alpha, or with a
    // transparency chunk expanded above, keep their own.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transformations to the info struct, so it comes after all of them and before the
    // row size is asked for.
    png_read_update_info(png, info);
    const size_t stride = size_t(width) * 4;
    // The buffer below is laid out for four bytes a pixel; a longer row would make libpng write
    // past its own row and, at the last one, past the buffer.
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");

    rgba.assign(stride * height, 0);
    rows.resize(height);
    // The row pointers point into rgba, so it must not be resized until png_read_image is done.
    // Having all rows at once lets libpng fill an interlaced picture over several passes.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgba.data() + stride * y;
    png_read_image(png, rows.data());
    // What follows the pixels (text, time, the end chunk) is not read: the picture is whole.
    png_destroy_read_struct(&png, &info, nullptr);
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

// ---- JPEG -------------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: libjpeg knows only the address of mgr, and jpegFail casts that
    // back to the whole struct to reach the jump buffer.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
// Replaces libjpeg's default handler, which would end the process. Both the decoder and the
// encoder use it, so each must have set its jump buffer before calling the library.
void jpegFail(j_common_ptr info) {
    auto* e = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(e->jump, 1);
}
void jpegSilence(j_common_ptr, int) {}
// libjpeg calls this during its work, so a file with too many scans is abandoned midway: scan 1001
// jumps out through jpegFail. The check on is_decompressor guards the cast.
void jpegProgress(j_common_ptr info) {
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kJPEGMaxScans)
        jpegFail(info);
}

// EXIF orientation values 1–8 in the image's terms.
UIImageOrientation orientationFromExif(int value) {
    switch (value) {
    case 2: return UIImageOrientation::UpMirrored;
    case 3: return UIImageOrientation::Down;
    case 4: return UIImageOrientation::DownMirrored;
    case 5: return UIImageOrientation::LeftMirrored;
    case 6: return UIImageOrientation::Right;
    case 7: return UIImageOrientation::RightMirrored;
    case 8: return UIImageOrientation::Left;
    // Zero and values outside 1 to 8 count as upright.
    default: return UIImageOrientation::Up;
    }
}

// The inverse of orientationFromExif for the eight orientations, so an orientation survives
// encoding and decoding: Right is written as 6 and 6 reads back as Right.
int exifFromOrientation(UIImageOrientation orientation) {
    switch (orientation) {
    case UIImageOrientation::Up: return 1;
    case UIImageOrientation::UpMirrored: return 2;
    case UIImageOrientation::Down: return 3;
    case UIImageOrientation::DownMirrored: return 4;
    case UIImageOrientation::LeftMirrored: return 5;
    case UIImageOrientation::Right: return 6;
    case UIImageOrientation::RightMirrored: return 7;
    case UIImageOrientation::Left: return 8;
    }
    // Reached only by a value outside the enum; 1 also makes encodeJPEG leave the EXIF block out.
    return 1;
}

// The header is read and checked first, then the orientation is taken from the saved markers, then
// the rows are decoded. The pixels stay as stored; turning them is left to whoever uses the
// orientation. All exits release the libjpeg struct.
bool decodeJPEG(const std::string& bytes, int& w, int& h, std::vector<uint8_t>& rgba,
                UIImageOrientation& orientation) {
    if (bytes.size() < 3 || static_cast<uint8_t>(bytes[0]) != 0xFF || static_cast<uint8_t>(bytes[1]) != 0xD8) return false;
    jpeg_decompress_struct info{};
    JpegError err{};
    jpeg_progress_mgr progress{};
    progress.progress_monitor = jpegProgress;
    info.err = jpeg_std_error(&err.mgr);
    // jpeg_std_error fills in the whole table of handlers, so the replacements must come after it.
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegSilence;
    // Armed before jpeg_create_decompress because that call can already fail. The struct starts
    // zeroed, so destroying it is valid even then.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kJPEGWorkingBytes;
    // jpeg_create_decompress clears the struct's fields, so the progress hook is attached only
    // afterwards.
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    // Must be asked for before jpeg_read_header, which would otherwise skip the marker. A marker's
    // length has 16 bits, so 0xFFFF keeps the whole of it.
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF); // the EXIF block, kept with its length
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !withinPictureBounds(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    orientation = UIImageOrientation::Up;
    // The same marker type can carry other data, so the search goes on past blocks for which
    // exifOrientation returns 0 and stops at the first usable value.
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1) continue;
        if (const int exif = exifOrientation(m->data, m->data_length)) {
            orientation = orientationFromExif(exif);
            break;
        }
    }
    // Set between reading the header and starting: jpeg_read_header puts its own default here, and
    // jpeg_start_decompress fixes the choice.
    info.out_color_space = JCS_EXT_RGBA; // straight into the bitmap, alpha filled with 255
    jpeg_start_decompress(&info);
    // The buffer is sized from the output dimensions, which are known only after the start, so
    // they are checked in their own right.
    if (!withinPictureBounds(info.output_width, info.output_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const size_t stride = size_t(info.output_width) * 4;
    rgba.assign(stride * info.output_height, 0);
    // jpeg_read_scanlines advances output_scanline itself, which both ends the loop and selects
    // the next row.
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

// ---- WebP -------------------------------------------------------------------------

// Lossy or lossless WebP (the format of every picture the app uploads and caches);
// animated files decode as nothing. The size comes from the header, before decoding.
bool decodeWebP(const std::string& bytes, int& w, int& h, std::vector<uint8_t>& rgba) {
    // Bytes 4 to 7 between the two tags hold the RIFF length and are not compared.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WEBP") != 0) return false;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, bytes.size(), &features) != VP8_STATUS_OK || features.has_animation) return false;
    // The sign is tested before the casts, since a negative int would turn into a huge unsigned
    // value.
    if (features.width <= 0 || features.height <= 0 ||
        !withinPictureBounds(uint64_t(features.width), uint64_t(features.height)))
        return false;
    const size_t stride = size_t(features.width) * 4;
    rgba.assign(stride * size_t(features.height), 0);
    if (!WebPDecodeRGBAInto(data, bytes.size(), rgba.data(), rgba.size(), static_cast<int>(stride))) return false;
    w = features.width;
    h = features.height;
    return true;
}

// Resources/image-sizes.txt: "name WxH [kind key=value…]" per line (points); "#" starts
// a comment. A rounded button ("button … radius=R") stretches between caps of its radius,
// as a sliced picture of an asset catalogue does, so its corners stay round at any size.
const ImageTable& table() {
    auto c = cache();
    if (!c->tableRead) {
        c->tableRead = true;
        std::ifstream in(fs::path(Bundle::resourcePath()) / "image-sizes.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream ls(line);
            std::string n, dims, kind;
            if (!(ls >> n >> dims)) continue;
            double w = 0, h = 0;
            // Both numbers must be present and positive: "40x" yields one number and is skipped.
            // The negated comparisons also turn away NaN.
            if (std::sscanf(dims.c_str(), "%lfx%lf", &w, &h) != 2 || !(w > 0) || !(h > 0)) continue;
            ImageTableEntry& e = c->table[n];
            e.size = CGSize{w, h};
            // The size is stored already, so a line with only a name and a size still makes a
            // complete entry.
            if (!(ls >> kind)) continue;
            // The settings: key=value, a value with spaces in double quotes.
            std::string rest;
            std::getline(ls, rest);
            std::vector<std::string> settings;
            // Quotes are dropped and only toggle whether blanks split: text="Log in" radius=8
            // becomes "text=Log in" and "radius=8". An unclosed quote runs to the end of the line.
            for (size_t i = 0; i < rest.size();) {
                if (rest[i] == ' ' || rest[i] == '\t') {
                    ++i;
                    continue;
                }
                std::string setting;
                bool quoted = false;
                for (; i < rest.size() && (quoted || (rest[i] != ' ' && rest[i] != '\t')); ++i) {
                    if (rest[i] == '"') quoted = !quoted;
                    else setting += rest[i];
                }
                settings.push_back(std::move(setting));
            }
            for (const auto& setting : settings) {
                double radius = 0;
                // Caps are held to half of each side so that opposite ones cannot overlap: radius
                // 20 on a 100x30 button gives caps of 15.
                if (kind == "button" && std::sscanf(setting.c_str(), "radius=%lf", &radius) == 1 && radius > 0)
                    e.caps = std::min({radius, w / 2, h / 2});
                if ((kind == "button" && setting.starts_with("text=")) || (kind == "glyph" && setting.starts_with("caption=")))
                    e.drawnText = setting.substr(setting.find('=') + 1);
            }
        }
    }
    return c->table;
}

// Tries the exact name first and then the name without ".png", so "star.png" finds an entry
// "star". The pointer refers to a map node, which stays put when other entries are added.
const ImageTableEntry* tableEntry(const std::string& name) {
    const ImageTable& t = table();
    auto it = t.find(name);
    if (it == t.end() && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
        it = t.find(name.substr(0, name.size() - 4));
    return it == t.end() ? nullptr : &it->second;
}

CGSize placeholderSize(const std::string& name) {
    const ImageTableEntry* e = tableEntry(name);
    return e ? e->size : CGSize{30, 30};
}
} // namespace

// Empty both when the table lacks the name and when the entry has no text.
std::string textDrawnOnImageNamed(const std::string& name) {
    const ImageTableEntry* e = tableEntry(name);
    return e ? e->drawnText : std::string();
}

// Divides pixels by scale, then swaps the sides for quarter turns: 4032x3024 pixels at scale 1
// with orientation Right report 3024x4032. scale_ must not be 0; the factories replace a scale
// that is not positive with 1.
CGSize UIImage::size() const {
    const CGSize stored{pixelWidth_ / scale_, pixelHeight_ / scale_};
    switch (orientation_) {
    case UIImageOrientation::Left:
    case UIImageOrientation::Right:
    case UIImageOrientation::LeftMirrored:
    case UIImageOrientation::RightMirrored:
        return CGSize{stored.height, stored.width};
    default:
        return stored;
    }
}

// Returns a fresh copy on each call. For a placeholder the loop starts at index 3 and steps by 4,
// so it touches only the alpha bytes.
std::vector<uint8_t> UIImage::rgba() const {
    if (pixels_) return *pixels_;
    std::vector<uint8_t> grey(size_t(pixelWidth_) * pixelHeight_ * 4, 128);
    for (size_t i = 3; i < grey.size(); i += 4) grey[i] = 255;
    return grey;
}

std::shared_ptr<UIImage> UIImage::imageWithBitmap(int width, int height, std::vector<uint8_t> rgba, double scale,
                                                  UIImageOrientation orientation) {
    // The products are taken in size_t to avoid int overflow. Code that later walks the bitmap by
    // width and height relies on this exact match.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
    auto img = std::make_shared<UIImage>();
    img->pixelWidth_ = width;
    img->pixelHeight_ = height;
    img->scale_ = scale > 0 ? scale : 1;
    img->pixels_ = std::make_shared<const std::vector<uint8_t>>(std::move(rgba));
    const int o = static_cast<int>(orientation);
    // An enum can hold a number outside its list after a cast, so anything beyond 0 to 7 falls
    // back to Up.
    img->orientation_ = o >= 0 && o <= 7 ? orientation : UIImageOrientation::Up;
    return img;
}

// The short circuit stops at the first decoder that succeeds. Only JPEG sets the orientation; the
// other formats keep Up.
std::shared_ptr<UIImage> UIImage::imageWithData(const std::string& bytes, double scale) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    UIImageOrientation orientation = UIImageOrientation::Up;
    if (!decodePNG(bytes, w, h, rgba) && !decodeJPEG(bytes, w, h, rgba, orientation) &&
        !decodeWebP(bytes, w, h, rgba))
        return nullptr;
    return imageWithBitmap(w, h, std::move(rgba), scale, orientation);
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
    std::string bytes;
    if (!readFile(path, bytes)) return nullptr;
    auto img = imageWithData(bytes, scaleFromFileName(path));
    if (img) img->name_ = fs::path(path).stem().string();
    return img;
}

// Leaves pixels_ null, which is what marks an image as a placeholder. Negative sides become 0, and
// 30x30 points at scale 2 give 60x60 pixels.
std::shared_ptr<UIImage> UIImage::placeholder(const std::string& name, CGSize size, double scale) {
    auto img = std::make_shared<UIImage>();
    img->name_ = name;
    img->scale_ = scale > 0 ? scale : 1;
    img->pixelWidth_ = static_cast<int>(std::lround(std::max(0.0, size.width) * img->scale_));
    img->pixelHeight_ = static_cast<int>(std::lround(std::max(0.0, size.height) * img->scale_));
    return img;
}

// Builds a new object rather than copying, so cap insets and rendering mode start at their
// defaults. The name is carried over only for a placeholder, which has nothing else to identify
// it.
std::shared_ptr<UIImage> UIImage::imageWithCGImage(const std::shared_ptr<UIImage>& image, double scale,
                                                   UIImageOrientation orientation) {
    if (!image) return nullptr;
    auto img = std::make_shared<UIImage>();
    img->pixelWidth_ = image->pixelWidth_;
    img->pixelHeight_ = image->pixelHeight_;
    img->pixels_ = image->pixels_;
    img->scale_ = scale > 0 && std::isfinite(scale) ? scale : 1;
    const int o = static_cast<int>(orientation);
    img->orientation_ = o >= 0 && o <= 7 ? orientation : UIImageOrientation::Up;
    if (image->isPlaceholder()) img->name_ = image->name_;
    return img;
}

std::shared_ptr<UIImage> UIImage::imageByCroppingToPixelRect(const CGRect& rect) const {
    const double ax = rect.minX(), bx = rect.maxX(), ay = rect.minY(), by = rect.maxY();
    // Must come before the conversions to int below, which are undefined for infinite or NaN
    // values.
    if (!std::isfinite(ax) || !std::isfinite(bx) || !std::isfinite(ay) || !std::isfinite(by)) return nullptr;
    // A rectangle of negative size covers the same pixels as its mirror of positive size.
    const double x0 = std::max(0.0, std::floor(std::min(ax, bx))), y0 = std::max(0.0, std::floor(std::min(ay, by)));
    // Upper edges round up and lower ones down: x from 1.2 to 3.7 covers columns 1 to 3, giving x0
    // = 1, x1 = 4 and a width of 3.
    const double x1 = std::min(double(pixelWidth_), std::ceil(std::max(ax, bx)));
    const double y1 = std::min(double(pixelHeight_), std::ceil(std::max(ay, by)));
    if (!(x1 > x0) || !(y1 > y0)) return nullptr;
    const int left = int(x0), top = int(y0), w = int(x1 - x0), h = int(y1 - y0);
    if (!pixels_) {
        // The scale of 1 makes the pixel size equal w by h exactly; the real scale is set
        // afterwards, since passing it in would multiply the size.
        auto img = placeholder(name_, CGSize{double(w), double(h)}, 1);
        img->scale_ = scale_;
        img->orientation_ = orientation_;
        return img;
    }
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    const size_t rowBytes = size_t(w) * 4, stride = size_t(pixelWidth_) * 4;
    // Starts at the first pixel of the crop. Source rows advance by the full bitmap's stride,
    // destination rows by the narrower crop's.
    const uint8_t* src = pixels_->data() + size_t(top) * stride + size_t(left) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(out.data() + size_t(y) * rowBytes, src + size_t(y) * stride, rowBytes);
    return imageWithBitmap(w, h, std::move(out), scale_, orientation_);
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    auto c = cache();
    // Placeholders are cached as well, so a name without a usable file is searched for only once.
    if (auto it = c->byName.find(name); it != c->byName.end()) return it->second;

    const fs::path base = Bundle::resourcePath();
    std::vector<std::string> candidates;
    const std::string ext = fs::path(name).extension().string();
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
        std::string stem = name.substr(0, name.size() - ext.size());
        // The order is the preference: the @2x file wins, then the plain name, then @3x. A file
        // that exists but gives no image is logged and the next candidate is tried.
        candidates = {stem + "@2x" + ext, name, stem + "@3x" + ext};
    } else {
        candidates = {name + "@2x.png", name + ".png", name + "@3x.png", name + ".jpg", name};
    }
    std::shared_ptr<UIImage> img;
    for (auto& cand : candidates) {
        fs::path p = base / cand;
        std::error_code ec;
        // The error_code overload reports a file system problem as false instead of throwing.
        if (!fs::is_regular_file(p, ec)) continue;
        img = imageWithContentsOfFile(p.string());
        if (img) break;
        log::warning("UIKit", "image file could not be decoded: " + p.string());
    }
    if (!img) {
        img = placeholder(name, placeholderSize(name), 2);
    } else if (const ImageTableEntry* e = tableEntry(name); e && e->caps > 0) {
        // Only images loaded from a file get caps; a placeholder keeps its default insets.
        img->capInsets_ = UIEdgeInsets{e->caps, e->caps, e->caps, e->caps};
    }
    // Loading named the image after its file, such as "star@2x"; callers expect the name they
    // asked for. This happens before the image is cached and handed out.
    img->name_ = name;
    c->byName[name] = img;
    return img;
}

// Copies the object, which shares the pixels through their pointer, so an image held by the cache
// keeps its own mode.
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

// Leaves a band of one point to stretch: an image of 100x40 points with left 10 and top 10 gets a
// right inset of 89 and a bottom one of 29. Caps past the far edge clamp the opposite inset to 0.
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
    // With a null buffer libpng only works out the encoded size; the second call then writes into
    // a string of that size. The row stride of 0 stands for tightly packed rows.
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    out.resize(size);
    return out;
}

namespace {
// RGBX rows (JPEG keeps no alpha) at a quality of 0 to 100, with an EXIF orientation
// block when the orientation (1–8) is not 1.
std::optional<std::string> encodeJPEG(const uint8_t* pixels, int w, int h, int quality, int exif) {
    jpeg_compress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    // mem belongs to this function even though libjpeg allocates it, so it is freed here as well
    // as on the normal path. It starts as null, which free accepts.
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
    // Derives its settings from the input colour space, so in_color_space must be set before it,
    // and the quality after it so as not to be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Markers may be written only after jpeg_start_compress and before the first row.
    if (exif != 1) {
        const std::string app1 = exifOrientationPayload(exif);
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.data()),
                          static_cast<unsigned>(app1.size()));
    }
    while (info.next_scanline < info.image_height) {
        // libjpeg takes rows as writable pointers but only reads them.
        auto* row = const_cast<unsigned char*>(pixels + size_t(info.next_scanline) * size_t(w) * 4);
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the last bytes and brings mem and memSize up to date, so the result can be copied
    // only after this call.
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<char*>(mem), memSize);
    jpeg_destroy_compress(&info);
    std::free(mem);
    return out;
}
} // namespace

std::optional<std::string> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, double quality) {
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return std::nullopt;
    // Maps 0…1 to libjpeg's 0 to 100 with rounding, so 0.854 becomes 85; values outside the range
    // are clamped.
    const int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    const int exif = exifFromOrientation(image->imageOrientation());
    // From the image's own pixels when it has them, without a copy.
    if (const auto& bitmap = image->bitmap())
        return encodeJPEG(bitmap->data(), image->pixelWidth(), image->pixelHeight(), q, exif);
    const std::vector<uint8_t> grey = image->rgba();
    return encodeJPEG(grey.data(), image->pixelWidth(), image->pixelHeight(), q, exif);
}

} // namespace platform::ui
