// Confirming the crop page over a full back-camera photo: 4032 × 3024 pixels stored
// sideways (orientation right), the rectangle spread over the whole shown photo, so the
// confirm cuts the whole bitmap, turns it a quarter back and fits it into the screen's
// 750 × 1334 pixels (750 × 563). It runs through the page's own finishCrop, from the
// dismissal of the presented camera stack to the callback. Beside it, the same work
// written bare: a row copy of the bitmap and one UIGraphicsImageContext::drawImage. The
// two run in alternation, three rounds, each page round after its bare round, and report
// their time as a multiple of that round's ("x_bare"); the goal is at most 1.2.
#include "Media/ImagePicker/MISImagePickerCameraViewController.h"
#include "Media/ImagePicker/MISImagePickerCropPreviewViewController.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/UIGraphicsImageContext.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIWindow.h"

#include "BenchAppRoot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

using platform::ui::CGRect;
using platform::ui::CGSize;
using platform::ui::UIImage;
using platform::ui::UIImageOrientation;

constexpr int kCropPhotoWidth = 4032, kCropPhotoHeight = 3024;
const CGSize kCropResult{750, 563};


struct CropBench {
    std::shared_ptr<UIImage> photo;
    std::shared_ptr<platform::ui::UIWindow> window;
    std::shared_ptr<platform::ui::UIViewController> screen;
};

// The app with its window and the photo, made once: bands of colour with grain, as the
// sensor stores them.
CropBench& cropBench() {
    static CropBench bench = [] {
        CropBench b;
        platform::markMainThread();
        benchapp::useFreshAppRoot("mis-bench-crop-photo");
        std::vector<uint8_t> px(size_t(kCropPhotoWidth) * kCropPhotoHeight * 4);
        uint32_t noise = 1234567u;
        for (size_t i = 0; i < px.size(); i += 4) {
            noise = noise * 1664525u + 1013904223u;
            const size_t x = (i / 4) % kCropPhotoWidth;
            px[i] = uint8_t(x * 255 / kCropPhotoWidth);
            px[i + 1] = uint8_t(noise >> 24);
            px[i + 2] = uint8_t(160);
            px[i + 3] = 255;
        }
        b.photo = UIImage::imageWithBitmap(kCropPhotoWidth, kCropPhotoHeight, std::move(px), 1, UIImageOrientation::Right);
        auto shown = benchapp::showPlainScreen();
        b.window = shown.window;
        b.screen = shown.screen;
        return b;
    }();
    return bench;
}

double cropBareSeconds = 0;

void BM_CropBare(benchmark::State& state) {
    const auto& b = cropBench();
    const auto& src = *b.photo->bitmap();
    const size_t rowBytes = size_t(kCropPhotoWidth) * 4;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<uint8_t> cut(src.size());
        for (int y = 0; y < kCropPhotoHeight; ++y)
            std::memcpy(cut.data() + size_t(y) * rowBytes, src.data() + size_t(y) * rowBytes, rowBytes);
        auto upright = UIImage::imageWithBitmap(kCropPhotoWidth, kCropPhotoHeight, std::move(cut));
        platform::ui::UIGraphicsImageContext context(kCropResult, 1);
        context.drawImage(*upright, CGRect{{0, 0}, kCropResult});
        benchmark::DoNotOptimize(context.image());
    }
    cropBareSeconds = benchapp::secondsSince(start) /
                      double(state.iterations());
}

void BM_CropPage(benchmark::State& state) {
    auto& b = cropBench();
    std::shared_ptr<UIImage> handed;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The camera stack with the crop page over it, its rectangle over the whole photo.
        auto camera = MISImagePickerCameraViewController::create();
        bool done = false;
        camera->cropFinishBlock = [&](const std::shared_ptr<UIImage>& image) {
            handed = image;
            done = true;
        };
        b.screen->presentViewController(platform::ui::UINavigationController::initWithRootViewController(camera), false);
        camera->openCropViewWithImage(b.photo);
        platform::RunLoop::main().drain();
        auto page = std::dynamic_pointer_cast<MISImagePickerCropPreviewViewController>(
            camera->navigationController()->topViewController());
        if (!page) {
            state.SkipWithError("the crop page did not open");
            return;
        }
        page->cropView()->setFrame(page->imageView()->frame());
        camera.reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        page->finishCrop();
        platform::RunLoop::main().runUntil([&done] { return done; }, 120);
        seconds += benchapp::secondsSince(start);
        if (!done || !handed || handed->pixelWidth() != 750 || handed->pixelHeight() != 563 ||
            handed->imageOrientation() != UIImageOrientation::Up) {
            state.SkipWithError("the photo did not come back whole as 750 × 563");
            return;
        }
    }
    seconds /= double(state.iterations());
    if (cropBareSeconds > 0) state.counters["x_bare"] = seconds / cropBareSeconds;
}

BENCHMARK(BM_CropBare)->ArgName("round")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CropPage)->ArgName("round")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CropBare)->ArgName("round")->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CropPage)->ArgName("round")->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CropBare)->ArgName("round")->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CropPage)->ArgName("round")->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
