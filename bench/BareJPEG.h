#pragma once
// libjpeg called directly, for the benchmarks that compare the app's picture pipeline
// with the bare libraries: RGBA rows (alpha ignored) into JPEG bytes, and JPEG bytes back
// into RGBA rows (alpha 255).
#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace benchjpeg {

inline std::string encode(const std::vector<uint8_t>& rgba, int w, int h, int quality) {
    jpeg_error_mgr errors;
    jpeg_compress_struct c{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* jpeg = nullptr;
    unsigned long jpegSize = 0;
    jpeg_mem_dest(&c, &jpeg, &jpegSize);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 4;
    c.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        auto* row = const_cast<unsigned char*>(rgba.data() + size_t(c.next_scanline) * size_t(w) * 4);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<const char*>(jpeg), jpegSize);
    std::free(jpeg);
    return out;
}

// Into `rgba`, which holds w × h × 4 bytes.
inline void decode(const std::string& jpeg, int w, std::vector<uint8_t>& rgba) {
    jpeg_error_mgr errors;
    jpeg_decompress_struct d{};
    d.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&d);
    while (d.output_scanline < d.output_height) {
        unsigned char* row = rgba.data() + size_t(d.output_scanline) * size_t(w) * 4;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
}

} // namespace benchjpeg
