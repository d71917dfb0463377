// Finishing a pick of nine photos in the picker's grid: finishSelect scales the checked
// pictures for sending off the main thread and hands them over once the picker has
// closed. Nine 10-megapixel camera photos (3648 × 2736 JPEG stored turned, EXIF 6) from
// the fake photo library go through it into 1280 × 1280 (each comes back 960 × 1280).
// Beside it, the bare work on the same bytes: libjpeg's decode and the platform's
// upright draw into 960 × 1280, nine times. The two run in alternation, three rounds,
// each finish after its bare round, and report their time as a multiple of that round's
// ("x_bare"); the goal is at most 1.2.
#include "Media/ImagePicker/MISImagePickerAlbum.h"
#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Media/ImagePicker/MISImagePickerThumbController.h"
#include "Platform/Bundle.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/RunLoop.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/UIGraphicsImageContext.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIWindow.h"

#include "BenchAppRoot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::ui::CGRect;
using platform::ui::CGSize;
using platform::ui::UIImage;

constexpr int kPhotoWidth = 3648, kPhotoHeight = 2736;
constexpr int kPhotos = 9;


// A camera photo as the sensor stores it, sideways: gradients, a disc and grain, turned
// upright by its EXIF orientation 6. Each photo's tint differs a little.
std::string cameraPhoto(int index) {
    std::vector<uint8_t> px(size_t(kPhotoWidth) * kPhotoHeight * 4);
    uint32_t noise = 977u + uint32_t(index);
    for (int y = 0; y < kPhotoHeight; ++y)
        for (int x = 0; x < kPhotoWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28) - 8;
            const bool disc = (x - 1800) * (x - 1800) + (y - 1300) * (y - 1300) < 700 * 700;
            uint8_t* p = &px[(size_t(y) * kPhotoWidth + size_t(x)) * 4];
            p[0] = uint8_t(std::clamp(x * 255 / kPhotoWidth + grain + index * 7, 0, 255));
            p[1] = uint8_t(std::clamp(disc ? 190 + grain : y * 255 / kPhotoHeight + grain, 0, 255));
            p[2] = uint8_t(std::clamp(120 + grain - index * 5, 0, 255));
            p[3] = 255;
        }
    auto turned = UIImage::imageWithBitmap(kPhotoWidth, kPhotoHeight, std::move(px), 1,
                                           platform::ui::UIImageOrientation::Right);
    return platform::ui::UIImageJPEGRepresentation(turned, 0.9).value_or("");
}

struct PickerBench {
    std::vector<std::string> jpegs;
    std::vector<std::any> assets;
    std::shared_ptr<platform::ui::UIWindow> window;
    std::shared_ptr<platform::ui::UIViewController> screen;
};

// The app with its window, a library of the nine photos and their assets, made once.
PickerBench& pickerBench() {
    static PickerBench bench = [] {
        PickerBench b;
        platform::markMainThread();
        benchapp::useFreshAppRoot("mis-bench-picker-finish");
        platform::Device::setSystemVersion("9.3");
        auto library = platform::media::PhotoLibrary::shared();
        library->setAuthorizationStatus(3);
        const auto roll = library->addAlbum("相机胶卷", 2, 209);
        for (int i = 0; i < kPhotos; ++i) {
            b.jpegs.push_back(cameraPhoto(i));
            library->addPhoto(roll, b.jpegs.back(), 1600000000 + i);
        }
        auto manager = MISImagePickerManager::defaultManager();
        bool loaded = false;
        manager->fetchAlbumsWithCompletion([&loaded] { loaded = true; });
        platform::RunLoop::main().runUntil([&loaded] { return loaded; }, 120);
        if (!manager->albums.empty()) b.assets = manager->albums.front()->assets;
        auto shown = benchapp::showPlainScreen();
        b.window = shown.window;
        b.screen = shown.screen;
        return b;
    }();
    return bench;
}

double bareSeconds = 0;

void BareDecodeAndDrawNinePhotos(benchmark::State& state) {
    const auto& b = pickerBench();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (const auto& jpeg : b.jpegs) {
            auto photo = UIImage::imageWithData(jpeg);
            platform::ui::UIGraphicsImageContext context(CGSize{960, 1280}, 1);
            context.drawImage(*photo, CGRect{{0, 0}, {960, 1280}});
            benchmark::DoNotOptimize(context.image());
        }
    }
    bareSeconds = benchapp::secondsSince(start) /
                  double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kPhotos);
}

void FinishSelectNinePhotos(benchmark::State& state) {
    auto& b = pickerBench();
    if (b.assets.size() != size_t(kPhotos)) {
        state.SkipWithError("the library's album did not load");
        return;
    }
    std::vector<std::shared_ptr<UIImage>> handed;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The grid as the album page opens it, over a fresh presented stack.
        auto grid = MISImagePickerThumbController::initWithAlbum(MISImagePickerManager::defaultManager()->albums.front());
        grid->maxImageCount = kPhotos;
        grid->scaleAspectFitSize = CGSize{1280, 1280};
        *grid->selectedAssets = b.assets;
        bool done = false;
        grid->selectedFinishBlock = [&](const std::vector<std::shared_ptr<UIImage>>& images) {
            handed = images;
            done = true;
        };
        b.screen->presentViewController(platform::ui::UINavigationController::initWithRootViewController(grid), false);
        platform::RunLoop::main().drain();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        grid->finishSelect();
        platform::RunLoop::main().runUntil([&done] { return done; }, 120);
        seconds += benchapp::secondsSince(start);
        if (!done || handed.size() != size_t(kPhotos) || handed.front()->size() != CGSize{960, 1280}) {
            state.SkipWithError("the photos did not come back as 960 × 1280");
            return;
        }
    }
    seconds /= double(state.iterations());
    if (bareSeconds > 0) state.counters["x_bare"] = seconds / bareSeconds;
    state.SetItemsProcessed(state.iterations() * kPhotos);
}

BENCHMARK(BareDecodeAndDrawNinePhotos)->ArgName("round")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FinishSelectNinePhotos)->ArgName("round")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareDecodeAndDrawNinePhotos)->ArgName("round")->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FinishSelectNinePhotos)->ArgName("round")->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareDecodeAndDrawNinePhotos)->ArgName("round")->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FinishSelectNinePhotos)->ArgName("round")->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
