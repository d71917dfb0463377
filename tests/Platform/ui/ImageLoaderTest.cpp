#include "support/AppFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/Pictures.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"

using namespace platform::ui;
using testsupport::redPNG;

namespace {
struct Result {
    int calls = 0;
    std::shared_ptr<UIImage> image;
    std::string error;
};
ImageLoader::Completion into(Result& r) {
    return [&r](const std::shared_ptr<UIImage>& image, const std::string& error) {
        ++r.calls;
        r.image = image;
        r.error = error;
    };
}
} // namespace

class ImageLoaderTest : public testsupport::AppFixture {};

TEST_F(ImageLoaderTest, AHeldLoadShowsThePictureInItsViewWhenCompleted) {
    ImageLoader::setHoldsLoads(true);
    auto view = UIImageView::create();
    auto placeholder = UIImage::placeholder("wait", {10, 10});
    Result r;
    ImageLoader::setImageWithURL(view, "http://pics.example/a.png", placeholder, into(r));
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{"http://pics.example/a.png"});
    drain();
    EXPECT_EQ(r.calls, 0);

    EXPECT_TRUE(ImageLoader::completeLoad("http://pics.example/a.png", redPNG(6, 4)));
    EXPECT_EQ(r.calls, 1);
    ASSERT_TRUE(r.image);
    EXPECT_EQ(r.image->size(), (CGSize{6, 4}));
    EXPECT_EQ(view->image(), r.image);
    EXPECT_TRUE(ImageLoader::pendingURLs().empty());
    EXPECT_FALSE(ImageLoader::completeLoad("http://pics.example/a.png", redPNG(1, 1))); // nothing waits now
}

TEST_F(ImageLoaderTest, ALoadedPictureComesFromTheCacheOnTheNextTurn) {
    ImageLoader::setHoldsLoads(true);
    Result first, second;
    ImageLoader::loadImageWithURL("https://pics.example/b.png", into(first));
    ImageLoader::completeLoad("https://pics.example/b.png", redPNG(2, 2));
    ImageLoader::loadImageWithURL("https://pics.example/b.png", into(second));
    EXPECT_EQ(second.calls, 0); // never inside the call
    EXPECT_TRUE(ImageLoader::pendingURLs().empty());
    drain();
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.image, first.image);
}

TEST_F(ImageLoaderTest, LoadsOfOneURLAreSharedAndFailTogether) {
    ImageLoader::setHoldsLoads(true);
    Result a, b;
    ImageLoader::loadImageWithURL("http://pics.example/c.png", into(a));
    ImageLoader::loadImageWithURL("http://pics.example/c.png", into(b));
    EXPECT_EQ(ImageLoader::pendingURLs().size(), 1u);
    EXPECT_TRUE(ImageLoader::failLoad("http://pics.example/c.png", "timed out"));
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_FALSE(a.image);
    EXPECT_EQ(b.error, "timed out");
}

TEST_F(ImageLoaderTest, BytesThatAreNoPictureFailTheLoadAndLeaveTheView) {
    ImageLoader::setHoldsLoads(true);
    auto view = UIImageView::create();
    Result r;
    ImageLoader::setImageWithURL(view, "http://pics.example/d.png", nullptr, into(r));
    ImageLoader::completeLoad("http://pics.example/d.png", "<html>not found</html>");
    EXPECT_EQ(r.calls, 1);
    EXPECT_FALSE(r.image);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(view->image());
}

TEST_F(ImageLoaderTest, AViewGivenAnotherURLIgnoresTheEarlierPicture) {
    ImageLoader::setHoldsLoads(true);
    auto view = UIImageView::create();
    Result old, current;
    ImageLoader::setImageWithURL(view, "http://pics.example/old.png", nullptr, into(old));
    ImageLoader::setImageWithURL(view, "http://pics.example/new.png", nullptr, into(current));
    ImageLoader::completeLoad("http://pics.example/old.png", redPNG(3, 3));
    EXPECT_EQ(old.calls, 0);
    EXPECT_FALSE(view->image());
    ImageLoader::completeLoad("http://pics.example/new.png", redPNG(5, 5));
    EXPECT_EQ(current.calls, 1);
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size(), (CGSize{5, 5}));
}

TEST_F(ImageLoaderTest, URLsThatAreNotWebAddressesFailOnTheNextTurn) {
    ImageLoader::setHoldsLoads(true);
    for (const char* url : {"", "pics.example/e.png", "file:///etc/passwd", "ftp://pics.example/e.png",
                            "http://pics example/e.png"}) {
        Result r;
        ImageLoader::loadImageWithURL(url, into(r));
        EXPECT_EQ(r.calls, 0) << url;
        drain();
        EXPECT_EQ(r.calls, 1) << url;
        EXPECT_FALSE(r.image) << url;
        EXPECT_FALSE(r.error.empty()) << url;
    }
    EXPECT_TRUE(ImageLoader::pendingURLs().empty());
}

TEST_F(ImageLoaderTest, PicturesAreFetchedOverHTTP) {
    // The loopback server closes each connection after its reply, so stopping it does
    // not wait for an idle keep-alive connection to time out.
    testsupport::LoopbackHttpServer server;
    server.answer("/ad.png", 200, redPNG(7, 3), "image/png");

    Result found, missing;
    ImageLoader::loadImageWithURL(server.baseURL() + "/ad.png", into(found));
    ImageLoader::loadImageWithURL(server.baseURL() + "/gone.png", into(missing));
    EXPECT_TRUE(runUntil([&] { return found.calls == 1 && missing.calls == 1; }));

    ASSERT_TRUE(found.image);
    EXPECT_EQ(found.image->size(), (CGSize{7, 3}));
    EXPECT_FALSE(missing.image);
    EXPECT_EQ(missing.error, "HTTP status 404");
}

TEST_F(ImageLoaderTest, ACancelledViewKeepsItsPictureWhileTheLoadStillFillsTheCache) {
    ImageLoader::setHoldsLoads(true);
    auto view = UIImageView::create();
    auto placeholder = UIImage::placeholder("wait", {10, 10});
    Result cancelled, other;
    ImageLoader::setImageWithURL(view, "http://pics.example/face.png", placeholder, into(cancelled));
    ImageLoader::loadImageWithURL("http://pics.example/face.png", into(other));
    ImageLoader::cancelImageLoad(view);

    EXPECT_TRUE(ImageLoader::completeLoad("http://pics.example/face.png", redPNG(3, 3)));
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_EQ(other.calls, 1);

    // The view can load again after a cancel, and the cache serves it.
    Result again;
    ImageLoader::setImageWithURL(view, "http://pics.example/face.png", nullptr, into(again));
    drain();
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(view->image(), other.image);
    ImageLoader::cancelImageLoad(nullptr); // nothing to cancel: no effect
}
