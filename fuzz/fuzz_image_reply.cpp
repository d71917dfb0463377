// A picture reply through the image loader, as the app's views ask for it: a load into an
// image view with a placeholder and a plain load sharing it, progress reports of the
// input's sizes, then the reply's bytes decoded, kept in the memory cache and shown; a
// second load of the address then comes from the cache. The first 16 bytes are the two
// sizes a progress report gives (received, expected), the rest the reply's body.
#include "FuzzApp.h"

#include "Platform/RunLoop.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform::ui;
    const std::string url = "http://pics.fuzz.test/reply.png";
    int64_t sizes[2] = {0, -1};
    const size_t head = size < sizeof(sizes) ? size : sizeof(sizes);
    std::memcpy(sizes, data, head);
    const std::string body(reinterpret_cast<const char*>(data) + head, size - head);

    ImageLoader::setHoldsLoads(true);
    auto view = UIImageView::create();
    auto placeholder = UIImage::placeholder("wait", {4, 4});
    int viewCalls = 0, plainCalls = 0;
    std::shared_ptr<UIImage> shown;
    ImageLoader::setImageWithURL(
        view, url, placeholder, ImageLoaderRetryFailed, [](int64_t, int64_t) {},
        [&](const std::shared_ptr<UIImage>& image, const std::string&) {
            ++viewCalls;
            shown = image;
        });
    ImageLoader::loadImageWithURL(url, [&](const std::shared_ptr<UIImage>&, const std::string&) { ++plainCalls; });
    (void)ImageLoader::reportProgress(url, sizes[0], sizes[1]);
    if (!ImageLoader::completeLoad(url, body)) std::abort(); // both loads waited
    if (viewCalls != 1 || plainCalls != 1) std::abort();
    if (view->image() != (shown ? shown : placeholder)) std::abort();
    if (shown && ImageLoader::isCached(url)) {
        int cachedCalls = 0;
        ImageLoader::loadImageWithURL(url, [&](const std::shared_ptr<UIImage>& image, const std::string&) {
            if (image != shown) std::abort();
            ++cachedCalls;
        });
        platform::RunLoop::main().drain();
        if (cachedCalls != 1) std::abort();
    }
    ImageLoader::clearMemory();
    fuzzapp::settle();
    return 0;
}
