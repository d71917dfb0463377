#include "support/AppFixture.h"
#include "support/LoopbackHttpServer.h"
#include "support/Pictures.h"

#include <filesystem>
#include <fstream>

#include "Platform/Paths.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIApplication.h"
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
// A PNG of noise, which compresses to nothing: about 4 bytes a pixel.
std::string noisePNG(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < px.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        px[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(x);
    }
    return *UIImagePNGRepresentation(UIImage::imageWithBitmap(w, h, px));
}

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

// ---- Progress, options, prefetching, files and the bounded memory cache ----

TEST_F(ImageLoaderTest, AFetchReportsItsBytesAsTheyArriveThenThePicture) {
    testsupport::LoopbackHttpServer server;
    const std::string png = redPNG(40, 30);
    server.answer("/big.png", 200, png, "image/png");
    auto view = UIImageView::create();
    std::vector<std::pair<int64_t, int64_t>> reports;
    Result r;
    ImageLoader::setImageWithURL(
        view, server.baseURL() + "/big.png", nullptr, ImageLoaderLowPriority,
        [&](int64_t received, int64_t expected) { reports.emplace_back(received, expected); }, into(r));
    ASSERT_TRUE(runUntil([&] { return r.calls == 1; }));
    ASSERT_TRUE(r.image);
    EXPECT_EQ(view->image(), r.image);
    ASSERT_GE(reports.size(), 2u);
    const auto size = static_cast<int64_t>(png.size());
    EXPECT_EQ(reports.front(), (std::pair<int64_t, int64_t>{0, size}));
    EXPECT_EQ(reports.back(), (std::pair<int64_t, int64_t>{size, size}));
    EXPECT_EQ(ImageLoader::optionsForURL(server.baseURL() + "/big.png"), ImageLoaderLowPriority);
}

TEST_F(ImageLoaderTest, ProgressReachesOnlyAViewStillWaiting) {
    ImageLoader::setHoldsLoads(true);
    auto waiting = UIImageView::create(), cancelled = UIImageView::create();
    std::vector<int64_t> seenWaiting, seenCancelled;
    ImageLoader::setImageWithURL(waiting, "http://pics.example/r.png", nullptr, ImageLoaderRetryFailed,
                                 [&](int64_t received, int64_t) { seenWaiting.push_back(received); }, nullptr);
    ImageLoader::setImageWithURL(cancelled, "http://pics.example/r.png", nullptr, 0,
                                 [&](int64_t received, int64_t) { seenCancelled.push_back(received); }, nullptr);
    ImageLoader::cancelImageLoad(cancelled);
    EXPECT_TRUE(ImageLoader::reportProgress("http://pics.example/r.png", 50, 100));
    EXPECT_EQ(seenWaiting, std::vector<int64_t>{50});
    EXPECT_TRUE(seenCancelled.empty());
    EXPECT_FALSE(ImageLoader::reportProgress("http://pics.example/none.png", 1, 2));
}

TEST_F(ImageLoaderTest, APrefetchFillsTheCacheWithoutAView) {
    ImageLoader::setHoldsLoads(true);
    ImageLoader::prefetchURL("http://pics.example/next.png", ImageLoaderRetryFailed | ImageLoaderLowPriority);
    EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{"http://pics.example/next.png"});
    EXPECT_EQ(ImageLoader::optionsForURL("http://pics.example/next.png"),
              ImageLoaderRetryFailed | ImageLoaderLowPriority);
    ImageLoader::completeLoad("http://pics.example/next.png", redPNG(4, 4));
    EXPECT_TRUE(ImageLoader::isCached("http://pics.example/next.png"));
}

TEST_F(ImageLoaderTest, AFileOfTheAppsFoldersIsReadAndDecodedOffTheMainThread) {
    ImageLoader::setHoldsLoads(true); // files are never held
    const std::string path = platform::paths::documents() + "/own.png";
    std::ofstream(path, std::ios::binary) << redPNG(9, 5);
    Result r;
    ImageLoader::loadImageWithURL("file://" + path, into(r));
    EXPECT_EQ(r.calls, 0);
    ASSERT_TRUE(runUntil([&] { return r.calls == 1; }));
    ASSERT_TRUE(r.image);
    EXPECT_EQ(r.image->size(), (CGSize{9, 5}));

    Result missing, outside, linked;
    ImageLoader::loadImageWithURL("file://" + platform::paths::documents() + "/gone.png", into(missing));
    ImageLoader::loadImageWithURL("file://" + platform::paths::documents() + "/../../outside.png", into(outside));
    // A link at the picture's own name is not followed, even to a picture of the app's.
    std::filesystem::create_symlink(path, platform::paths::documents() + "/linked.png");
    ImageLoader::loadImageWithURL("file://" + platform::paths::documents() + "/linked.png", into(linked));
    ASSERT_TRUE(runUntil([&] { return missing.calls == 1 && outside.calls == 1 && linked.calls == 1; }));
    EXPECT_FALSE(missing.image);
    EXPECT_EQ(missing.error, "the file cannot be read");
    EXPECT_EQ(outside.error, "unsupported URL");
    EXPECT_FALSE(linked.image);
    EXPECT_EQ(linked.error, "the file cannot be read");
}

// A picture is read only through real folders of the app's: a link in the place of a
// folder on its way is refused as a link at its own name is, whether it leads outside
// or to a folder of the app's own, and so is a file with a second name (the same file
// as one elsewhere). The picture by its true way is read.
TEST_F(ImageLoaderTest, AFolderOnTheWayThatIsALinkOrAFileWithASecondNameIsRefused) {
    namespace fs = std::filesystem;
    const std::string documents = platform::paths::documents();
    const std::string outside = root() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/own.png", std::ios::binary) << redPNG(3, 3);
    fs::create_directories(documents + "/Cache");
    std::ofstream(documents + "/Cache/own.png", std::ios::binary) << redPNG(3, 3);
    fs::create_symlink(outside, documents + "/Elsewhere");
    fs::create_symlink(documents + "/Cache", documents + "/Again");
    fs::create_hard_link(outside + "/own.png", documents + "/Cache/second.png");
    Result throughOutside, throughOwn, secondName, own;
    ImageLoader::loadImageWithURL("file://" + documents + "/Elsewhere/own.png", into(throughOutside));
    ImageLoader::loadImageWithURL("file://" + documents + "/Again/own.png", into(throughOwn));
    ImageLoader::loadImageWithURL("file://" + documents + "/Cache/second.png", into(secondName));
    ImageLoader::loadImageWithURL("file://" + documents + "/Cache/own.png", into(own));
    ASSERT_TRUE(runUntil([&] {
        return throughOutside.calls == 1 && throughOwn.calls == 1 && secondName.calls == 1 && own.calls == 1;
    }));
    for (const Result* refused : {&throughOutside, &throughOwn, &secondName}) {
        EXPECT_FALSE(refused->image);
        EXPECT_EQ(refused->error, "the file cannot be read");
    }
    ASSERT_TRUE(own.image) << own.error;
    EXPECT_EQ(own.image->size(), (CGSize{3, 3}));
    fs::remove_all(outside);
}

// A cached picture is read only up to the largest picture the app shows: a file one
// byte larger is not read at all, one of exactly that size is read (a picture followed
// by zeros, which its decoder passes over). Sparse files: their size costs no disk.
TEST_F(ImageLoaderTest, AFileLargerThanAnyPictureIsNotRead) {
    const std::string documents = platform::paths::documents();
    const std::vector<std::pair<uint64_t, std::string>> sizes = {
        {ImageLoader::kMaxPictureBytes + 1, "the file cannot be read"},
        {ImageLoader::kMaxPictureBytes, ""},
    };
    for (const auto& [size, error] : sizes) {
        SCOPED_TRACE(size);
        const std::string path = documents + "/large-" + std::to_string(size) + ".png";
        std::ofstream(path, std::ios::binary) << redPNG(2, 2);
        std::filesystem::resize_file(path, size);
        Result r;
        ImageLoader::loadImageWithURL("file://" + path, into(r));
        ASSERT_TRUE(runUntil([&] { return r.calls == 1; }));
        EXPECT_EQ(r.error, error);
        EXPECT_EQ(r.image != nullptr, error.empty());
        if (r.image) { EXPECT_EQ(r.image->size(), (CGSize{2, 2})); }
        std::filesystem::remove(path);
    }
}

TEST_F(ImageLoaderTest, TheMemoryCacheKeepsTheRecentlyUsedWithinItsBoundAndEmptiesOnAWarning) {
    ImageLoader::setHoldsLoads(true);
    // 10 × 10 pixels: 400 bytes each; room for two.
    ImageLoader::setMemoryCacheLimit(800);
    auto load = [](const std::string& url) {
        Result r;
        ImageLoader::loadImageWithURL(url, into(r));
        ImageLoader::completeLoad(url, redPNG(10, 10));
        drain();
        return r.calls;
    };
    load("http://pics.example/1.png");
    load("http://pics.example/2.png");
    EXPECT_EQ(ImageLoader::memoryCacheCost(), 800u);
    // A use of the first makes the second the oldest.
    Result again;
    ImageLoader::loadImageWithURL("http://pics.example/1.png", into(again));
    drain();
    EXPECT_EQ(again.calls, 1);
    load("http://pics.example/3.png");
    EXPECT_TRUE(ImageLoader::isCached("http://pics.example/1.png"));
    EXPECT_FALSE(ImageLoader::isCached("http://pics.example/2.png"));
    EXPECT_TRUE(ImageLoader::isCached("http://pics.example/3.png"));
    EXPECT_EQ(ImageLoader::memoryCacheCost(), 800u);

    // Larger than the whole bound: handed over, never kept.
    Result big;
    ImageLoader::loadImageWithURL("http://pics.example/big.png", into(big));
    ImageLoader::completeLoad("http://pics.example/big.png", redPNG(20, 20));
    EXPECT_TRUE(big.image);
    EXPECT_FALSE(ImageLoader::isCached("http://pics.example/big.png"));

    UIApplication::sharedApplication()->receiveMemoryWarning();
    EXPECT_EQ(ImageLoader::memoryCacheCost(), 0u);
    EXPECT_FALSE(ImageLoader::isCached("http://pics.example/1.png"));
}

// ---- Fetches that stall ----

TEST_F(ImageLoaderTest, AFetchWhoseServerSendsNothingFailsAfterAMinuteAndTheNextLoadAsksAgain) {
    testsupport::LoopbackHttpServer server;
    const std::string png = redPNG(8, 8);
    server.trickle("/stall.png", png.size(), "image/png"); // the headers, then nothing
    const std::string url = server.baseURL() + "/stall.png";
    auto view = UIImageView::create();
    auto placeholder = UIImage::placeholder("wait", {10, 10});
    Result first, joined;
    ImageLoader::setImageWithURL(view, url, placeholder, into(first));
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/stall.png") == 1; }));
    ImageLoader::loadImageWithURL(url, into(joined)); // joins the load running
    advance(59);
    EXPECT_EQ(first.calls + joined.calls, 0);

    advance(1);
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(first.image);
    EXPECT_EQ(first.error, "The request timed out.");
    EXPECT_EQ(joined.calls, 1);
    EXPECT_EQ(joined.error, "The request timed out.");
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_TRUE(ImageLoader::pendingURLs().empty());

    // A later load asks the server again, and this time the picture comes.
    Result again;
    ImageLoader::setImageWithURL(view, url, placeholder, into(again));
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/stall.png") == 2; }));
    server.feed("/stall.png", png);
    ASSERT_TRUE(runUntil([&] { return again.calls == 1; }));
    ASSERT_TRUE(again.image);
    EXPECT_EQ(again.image->size(), (CGSize{8, 8}));
    EXPECT_EQ(view->image(), again.image);
}

// A reply that announces more than a picture may hold is refused by its headers, before
// any of it comes and with the clock standing still: dripped at the slowest rate a fetch
// may go (a kilobyte a second) it would hold the load for eighteen hours before the cap
// cut it off. One that announces the cap itself is read.
TEST_F(ImageLoaderTest, AReplyAnnouncingMoreThanAPictureHoldsIsRefusedAtItsHeaders) {
    testsupport::LoopbackHttpServer server;
    struct Case {
        const char* path;
        size_t announced;
        bool refused;
    };
    for (const Case c : {Case{"/huge.png", ImageLoader::kMaxPictureBytes + 1, true},
                         Case{"/cap.png", ImageLoader::kMaxPictureBytes, false}}) {
        SCOPED_TRACE(c.path);
        server.trickle(c.path, c.announced, "image/png"); // the headers, then nothing yet
        const std::string url = server.baseURL() + c.path;
        Result r;
        std::vector<std::pair<int64_t, int64_t>> progress;
        ImageLoader::loadImageWithURL(
            url, 0, [&](int64_t received, int64_t expected) { progress.emplace_back(received, expected); }, into(r));
        ASSERT_TRUE(runUntil([&] { return r.calls == 1 || !progress.empty(); }, 10));
        if (c.refused) {
            EXPECT_EQ(r.calls, 1);
            EXPECT_FALSE(r.image);
            EXPECT_EQ(r.error, "the picture is too large");
            EXPECT_TRUE(progress.empty());
            EXPECT_TRUE(ImageLoader::pendingURLs().empty());
        } else {
            EXPECT_EQ(r.calls, 0);
            EXPECT_EQ(progress.front(), (std::pair<int64_t, int64_t>{0, static_cast<int64_t>(c.announced)}));
            EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{url});
        }
    }
    server.endTrickles();
}

TEST_F(ImageLoaderTest, AFetchUnderAKilobyteASecondOverAMinuteHasStalledButASteadyOneGoesOn) {
    testsupport::LoopbackHttpServer server;
    const std::string png = noisePNG(320, 320);
    ASSERT_GT(png.size(), 200000u); // more than three minutes' worth at the slowest rate
    struct Stream {
        std::string path;
        size_t piece; // bytes fed every five seconds
        size_t sent = 0;
        std::vector<int64_t> seen;
        Result result;
    };
    // A byte every five seconds; a kilobyte every five seconds (200 bytes a second, each
    // kilobyte news); eight kilobytes every five seconds (1.6 KB a second).
    Stream streams[] = {{"/drip.png", 1, 0, {}, {}}, {"/trickle.png", 1024, 0, {}, {}}, {"/steady.png", 8192, 0, {}, {}}};
    for (auto& st : streams) {
        server.trickle(st.path, png.size(), "image/png");
        ImageLoader::loadImageWithURL(
            server.baseURL() + st.path, 0, [&st](int64_t received, int64_t) { st.seen.push_back(received); },
            into(st.result));
    }
    ASSERT_TRUE(runUntil([&] {
        for (auto& st : streams)
            if (server.requestCount(st.path) != 1) return false;
        return true;
    }));
    Result joined; // a load of the trickling picture joins the one running
    ImageLoader::loadImageWithURL(server.baseURL() + "/trickle.png", into(joined));

    for (int tick = 1; tick <= 36 && streams[2].result.calls == 0; ++tick) { // three minutes
        for (auto& st : streams) {
            if (st.result.calls || st.sent >= png.size()) continue;
            const std::string piece = png.substr(st.sent, st.piece);
            st.sent += piece.size();
            server.feed(st.path, piece);
            ASSERT_TRUE(runUntil([&] { return !st.seen.empty() && st.seen.back() == static_cast<int64_t>(st.sent); }))
                << st.path << " tick " << tick;
        }
        advance(5);
        if (tick == 12) { // a minute: the two slow ones have stalled, the steady one goes on
            for (auto* st : {&streams[0], &streams[1]}) {
                EXPECT_EQ(st->result.calls, 1) << st->path;
                EXPECT_FALSE(st->result.image) << st->path;
                EXPECT_EQ(st->result.error, "The request timed out.") << st->path;
            }
            EXPECT_EQ(joined.calls, 1);
            EXPECT_EQ(joined.error, "The request timed out.");
            EXPECT_EQ(streams[2].result.calls, 0);
            EXPECT_EQ(ImageLoader::pendingURLs(), std::vector<std::string>{server.baseURL() + "/steady.png"});
        }
    }
    EXPECT_EQ(streams[0].result.calls, 1);
    EXPECT_EQ(streams[1].result.calls, 1);
    EXPECT_EQ(streams[2].result.calls, 0) << "the steady fetch stopped after " << streams[2].sent << " bytes";
    server.feed("/steady.png", png.substr(streams[2].sent));
    ASSERT_TRUE(runUntil([&] { return streams[2].result.calls == 1; }));
    ASSERT_TRUE(streams[2].result.image);
    EXPECT_EQ(streams[2].result.image->size(), (CGSize{320, 320}));

    // A later load of a stalled picture asks the server again rather than joining the dead fetch.
    Result again;
    ImageLoader::loadImageWithURL(server.baseURL() + "/trickle.png", into(again));
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/trickle.png") == 2; }));
    server.feed("/trickle.png", png);
    ASSERT_TRUE(runUntil([&] { return again.calls == 1; }));
    ASSERT_TRUE(again.image);
    EXPECT_EQ(again.image->size(), (CGSize{320, 320}));
}
