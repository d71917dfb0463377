// A pick of nine photo-like 1280 × 960 pictures sent from the chat: each goes through the
// chat screen's send job (MISChatViewController::encodePictureForSending: the JPEG form
// at quality 1.0 written to a new file of the media cache, and the WebP form at quality
// 75 made from the same JPEG bytes). Beside it, the same steps on the bare libraries:
// libjpeg at quality 100 into memory, the bytes written to a file, libjpeg back into RGBA
// rows and libwebp at quality 75. The two run interleaved, picture by picture, in one
// benchmark each, so that the machine's load falls on both alike; the goal is that the
// send job takes at most 1.15 times the bare steps ("x_bare" of BM_SendPictures).
#include "Messaging/Chat/MISChatViewController.h"
#include "BareJPEG.h"

#include "Platform/Paths.h"
#include "Platform/ui/UIImage.h"

#include <benchmark/benchmark.h>
#include <webp/encode.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int kPictureWidth = 1280, kPictureHeight = 960, kPictures = 9;

std::filesystem::path picturesBenchRoot() {
    return std::filesystem::temp_directory_path() / "mis-bench-chat-picture-send";
}

// A photo-like picture: gradients, a disc, waves and grain, different for each seed.
std::vector<uint8_t> photoPixels(int seed) {
    std::vector<uint8_t> px(size_t(kPictureWidth) * kPictureHeight * 4);
    uint32_t noise = 12345u + uint32_t(seed) * 7919u;
    const int cx = 300 + seed * 80, cy = 250 + seed * 50;
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28) - 8;
            const bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) < 180 * 180;
            uint8_t* p = &px[(size_t(y) * kPictureWidth + size_t(x)) * 4];
            const double wave = 127 * std::sin(x * 0.017 + seed) * std::cos(y * 0.023);
            p[0] = uint8_t(std::clamp(x * 255 / kPictureWidth + grain, 0, 255));
            p[1] = uint8_t(std::clamp(disc ? 190 + grain : y * 255 / kPictureHeight + grain, 0, 255));
            p[2] = uint8_t(std::clamp(int(128 + wave) + grain, 0, 255));
            p[3] = 255;
        }
    return px;
}

struct BenchPictures {
    std::vector<std::vector<uint8_t>> pixels;
    std::vector<std::shared_ptr<platform::ui::UIImage>> images;
};

const BenchPictures& benchPictures() {
    static const BenchPictures pictures = [] {
        BenchPictures p;
        for (int i = 0; i < kPictures; ++i) {
            p.pixels.push_back(photoPixels(i));
            p.images.push_back(platform::ui::UIImage::imageWithBitmap(kPictureWidth, kPictureHeight, p.pixels.back()));
        }
        return p;
    }();
    return pictures;
}

// The same steps on the bare libraries; the file is written to `path`.
size_t bareSend(const std::vector<uint8_t>& px, const std::filesystem::path& path) {
    const std::string jpeg = benchjpeg::encode(px, kPictureWidth, kPictureHeight, 100);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(jpeg.data(), std::streamsize(jpeg.size()));
    }
    std::vector<uint8_t> flat(px.size());
    benchjpeg::decode(jpeg, kPictureWidth, flat);
    uint8_t* webp = nullptr;
    const size_t size = WebPEncodeRGBA(flat.data(), kPictureWidth, kPictureHeight, kPictureWidth * 4, 75, &webp);
    WebPFree(webp);
    return size;
}

// Both benchmarks run the pair picture by picture and time their own half, so that both
// see the same conditions.
struct PictureTimes {
    double job = 0, bare = 0;
};

PictureTimes sendPick() {
    using Clock = std::chrono::steady_clock;
    const auto& pictures = benchPictures();
    PictureTimes t;
    for (int i = 0; i < kPictures; ++i) {
        // Each goes first on every other picture, so that neither always finds the
        // caches as the other left them.
        auto job = [&] {
            const auto a = Clock::now();
            auto encoded = MISChatViewController::encodePictureForSending(pictures.images[size_t(i)]);
            t.job += std::chrono::duration<double>(Clock::now() - a).count();
            benchmark::DoNotOptimize(encoded.webp);
            std::error_code ec;
            std::filesystem::remove(encoded.path, ec);
        };
        auto bare = [&] {
            const auto a = Clock::now();
            const size_t size = bareSend(pictures.pixels[size_t(i)], picturesBenchRoot() / "bare.jpg");
            t.bare += std::chrono::duration<double>(Clock::now() - a).count();
            benchmark::DoNotOptimize(size);
        };
        if (i % 2 == 0) job(), bare();
        else bare(), job();
    }
    return t;
}

void preparePictureBench() {
    std::error_code ec;
    std::filesystem::remove_all(picturesBenchRoot(), ec);
    std::filesystem::create_directories(picturesBenchRoot(), ec);
    platform::paths::setRoot(picturesBenchRoot().string());
    benchPictures();
}

void BM_SendPictures(benchmark::State& state) {
    preparePictureBench();
    double job = 0, bare = 0;
    for (auto _ : state) {
        const auto t = sendPick();
        job += t.job;
        bare += t.bare;
        state.SetIterationTime(t.job);
    }
    state.counters["x_bare"] = bare > 0 ? job / bare : 0;
}
BENCHMARK(BM_SendPictures)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_BareLibraries(benchmark::State& state) {
    preparePictureBench();
    for (auto _ : state) state.SetIterationTime(sendPick().bare);
}
BENCHMARK(BM_BareLibraries)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
