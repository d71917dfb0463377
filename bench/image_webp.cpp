// Every outgoing picture goes through the WebP pipeline; its cost should stay close to
// the libraries' own. A 1-megapixel photo-like picture (gradients, edges and grain) goes
// through Utils::dataInWebPWithImage and, beside it:
//   - straight through libwebp with the same settings (RGBA rows, lossy, quality 75);
//   - through the same two steps called directly: libjpeg at quality 100 and back into
//     RGBA rows, then the same libwebp call. The pipeline's JPEG pass (which flattens
//     every picture into one plain opaque bitmap) is part of its work, so this is the
//     baseline that shows what the pipeline itself adds.
#include "Core/Utils.h"
#include "Platform/ui/UIImage.h"

#include <benchmark/benchmark.h>
#include <webp/encode.h>

#include "BareJPEG.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
constexpr int kSide = 1000;

const std::vector<uint8_t>& picturePixels() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
        uint32_t noise = 12345;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int grain = int(noise >> 28) - 8;
                const bool disc = (x - 600) * (x - 600) + (y - 400) * (y - 400) < 200 * 200;
                uint8_t* p = &px[(size_t(y) * kSide + size_t(x)) * 4];
                const double wave = 127 * std::sin(x * 0.02) * std::cos(y * 0.03);
                p[0] = uint8_t(std::clamp(x * 255 / kSide + grain, 0, 255));
                p[1] = uint8_t(std::clamp(disc ? 200 + grain : y * 255 / kSide + grain, 0, 255));
                p[2] = uint8_t(std::clamp(int(128 + wave) + grain, 0, 255));
                p[3] = 255;
            }
        return px;
    }();
    return pixels;
}

void BM_WebPDirectLibwebp(benchmark::State& state) {
    const auto& px = picturePixels();
    for (auto _ : state) {
        uint8_t* out = nullptr;
        const size_t size = WebPEncodeRGBA(px.data(), kSide, kSide, kSide * 4, 75, &out);
        benchmark::DoNotOptimize(size);
        WebPFree(out);
    }
}
BENCHMARK(BM_WebPDirectLibwebp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JPEGPassThenWebPDirect(benchmark::State& state) {
    const auto& px = picturePixels();
    std::vector<uint8_t> flat(px.size());
    for (auto _ : state) {
        benchjpeg::decode(benchjpeg::encode(px, kSide, kSide, 100), kSide, flat);
        uint8_t* out = nullptr;
        const size_t size = WebPEncodeRGBA(flat.data(), kSide, kSide, kSide * 4, 75, &out);
        benchmark::DoNotOptimize(size);
        WebPFree(out);
    }
}
BENCHMARK(BM_JPEGPassThenWebPDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DataInWebPWithImage(benchmark::State& state) {
    const auto image = platform::ui::UIImage::imageWithBitmap(kSide, kSide, picturePixels());
    for (auto _ : state) benchmark::DoNotOptimize(Utils::dataInWebPWithImage(image));
}
BENCHMARK(BM_DataInWebPWithImage)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
