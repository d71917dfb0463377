/*
 * Runs the shared voice manager, its cache and its downloader against a loopback HTTP server and
 * checks what the waiting views hear, what lies in the cache folder and how many requests the
 * server got. A view asks for a URL, the cache is looked up in memory and then on disk, and a
 * download starts when both miss. Answers other than those from memory arrive while the main loop
 * turns, so a test starts a request, turns the loop with runUntil, idle or advance, and then
 * asserts. The request count tells an answer from the cache apart from a fetch.
 */
#include "Media/Audio/QXAudioCache.h"
#include "Media/Audio/QXAudioDownloader.h"
#include "Media/Audio/QXAudioManager.h"

#include "support/KeptFolder.h"
#include "support/AppFixture.h"
#include "support/LoopbackHttpServer.h"

#include "Platform/DispatchQueue.h"
#include "Platform/Paths.h"
#include "Platform/ui/UIApplication.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testsupport::AppFixture;
using testsupport::LoopbackHttpServer;

// Binary mode leaves the bytes as they are. A file that cannot be opened gives an empty string and
// no failure, so comparing the result with a non-empty voice also fails when the file is missing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What one voice view heard, and whether the voice's file was in the cache folder then.
struct View : QXAudioManagerDelegate {
    explicit View(std::string file) : file(std::move(file)) {}
    std::string file; // the cache file the naming rule gives for the view's URL
    // One entry per callback, in order. Comparing the whole vector with a single entry therefore
    // also proves that the view was not told twice.
    std::vector<std::string> heard;
    // Where the view writes its name when told, with the other views of a test.
    std::string name;
    // Not owned, and null where the order between views does not matter. The vector has to outlive
    // the last callback that can reach this view.
    std::vector<std::string>* told = nullptr;
    std::string audio;
    std::optional<platform::NSError> error;
    bool filePresentWhenTold = false;

    void didFinishWithAudio(QXAudioManager&, const std::string& data) override {
        audio = data;
        // The file is read inside the callback, because a look after the test's wait could find a
        // file that was written later. With an empty `file` the flag stays false.
        filePresentWhenTold = !file.empty() && readFile(file) == data;
        heard.push_back("audio");
        if (told) told->push_back(name);
    }
    void didFailWithError(QXAudioManager&, const std::optional<platform::NSError>& e) override {
        error = e;
        // The code becomes part of the text, so one comparison covers both the kind of answer and
        // its code: a 404 reads "error 404", and a failure that carries no error reads just
        // "error".
        heard.push_back(e ? "error " + std::to_string(e->code) : "error");
        if (told) told->push_back(name);
    }
};

// Holds a queue with a task that waits until released (also when the test fails).
class QueueHold {
public:
    explicit QueueHold(const std::shared_ptr<platform::DispatchQueue>& queue) {
        // The task holds its own share of the flag, so it can still read it if this object is
        // destroyed before the task has noticed the release.
        queue->async([released = released_] {
            while (!*released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    // A failed ASSERT leaves the test early. Without a release here the waiting task would never
    // end, and the tasks queued behind it would never run.
    ~QueueHold() { release(); }
    void release() { *released_ = true; }

private:
    // Initialised before the constructor body runs, which the capture there relies on. Atomic
    // because the test writes it while the queue's thread reads it.
    std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
};

class QXAudioManagerTest : public AppFixture {
protected:
    std::string url(const std::string& name) const { return server.baseURL() + "/voices/" + name; }
    // Where the tests expect the voice for a URL ending in `name`: the last part of the URL,
    // directly in the Cache folder. It has to match url() for the same name, or
    // filePresentWhenTold checks the wrong file.
    std::string cacheFile(const std::string& name) const { return platform::paths::documents() + "/Cache/" + name; }
    std::shared_ptr<View> view(const std::string& name) { return std::make_shared<View>(cacheFile(name)); }
    QXAudioManager& manager() { return *QXAudioManager::sharedManager(); }
    std::shared_ptr<QXAudioCache> cache() { return QXAudioCache::sharedAudioCache(); }
    // Lets real time pass for replies that must not come.
    void idle(double seconds = 0.2) {
        // The condition is never true, so runUntil uses up the whole time. Its false result is
        // what is wanted here and is ignored.
        runUntil([] { return false; }, seconds);
    }

    // googletest builds a new fixture for each test, so request counts start from zero and answers
    // set in one test are not there in the next.
    LoopbackHttpServer server;
    // 6 bytes of header and 3200 of body, 3206 in all, which is far below the size limit of one
    // mebibyte tested further down.
    const std::string voice = "#!AMR\n" + std::string(3200, '\x3C');
};

// The second request is made before the loop has turned, while the first is still unanswered, so
// it has to join the first instead of opening a connection of its own. One request at the server
// with two answers shows that it did.
TEST_F(QXAudioManagerTest, TwoViewsShareOneDownloadAndTheFileIsThereWhenTheyAreTold) {
    server.answer("/voices/a.amr", 200, voice, "audio/amr");
    auto first = view("a.amr"), second = view("a.amr");
    manager().downloadWithURL(url("a.amr"), first);
    manager().downloadWithURL(url("a.amr"), second);
    // Waits for both views, since a check after the first answer could run before the second has
    // been given.
    ASSERT_TRUE(runUntil([&] { return !first->heard.empty() && !second->heard.empty(); }));
    EXPECT_EQ(server.requestCount(), 1u);
    for (const auto& v : {first, second}) {
        EXPECT_EQ(v->heard, std::vector<std::string>{"audio"});
        EXPECT_EQ(v->audio, voice);
        EXPECT_TRUE(v->filePresentWhenTold);
    }
    const auto request = server.requestsTo("/voices/a.amr").at(0);
    EXPECT_EQ(request.method, "GET");
    // Answered views are let go.
    EXPECT_EQ(first.use_count(), 1);
}

TEST_F(QXAudioManagerTest, TheViewsWaitingForOneDownloadAreToldLastToFirst) {
    server.answer("/voices/a.amr", 200, voice, "audio/amr");
    server.answer("/voices/gone.amr", 404, "");
    // The same order is expected for a success and for a failure, so each runs through the same
    // steps with a name of its own; the cache and the counts by path of one round do not touch the
    // other.
    for (const std::string name : {"a.amr", "gone.amr"}) {
        SCOPED_TRACE(name);
        // Local to the round while the views point into it, so the round waits for all three
        // entries before it ends.
        std::vector<std::string> told;
        std::vector<std::shared_ptr<View>> views;
        // The reply waits until all three have joined the one download: a quick failure
        // would otherwise end it before the later lookups are answered, and those would
        // start a download of their own.
        server.hold();
        for (const char* viewName : {"first", "second", "third"}) {
            views.push_back(view(name));
            views.back()->name = viewName;
            views.back()->told = &told;
            manager().downloadWithURL(url(name), views.back());
        }
        // Reads run one at a time and report on the main queue in turn: once a marker
        // behind them has come back, every lookup has been answered.
        bool looked = false;
        // The marker takes the same way as a lookup, over the read queue and back to the main
        // queue. It is queued after the three lookups and so comes back after their answers.
        cache()->cacheOutQueue()->async(
            [&looked] { platform::DispatchQueue::main()->async([&looked] { looked = true; }); });
        ASSERT_TRUE(runUntil([&] { return looked; }));
        server.release();
        ASSERT_TRUE(runUntil([&] { return told.size() == 3; }));
        EXPECT_EQ(server.requestCount("/voices/" + name), 1u);
        // The views joined as first, second, third. The comparison is exact, so telling them in
        // joining order would fail here.
        EXPECT_EQ(told, (std::vector<std::string>{"third", "second", "first"}));
    }
}

TEST_F(QXAudioManagerTest, AVoiceWhoseFileCannotBeWrittenIsReportedAsAFailureAndFetchedAgain) {
    server.answer("/voices/b.amr", 200, voice, "audio/amr");
    // A file stands where the media folder should be, kept there (the app would set it
    // aside and make the folder again): nothing can go into it.
    const std::string folder = platform::paths::documents() + "/Cache";
    // The folder has to go before the next line, because a file cannot be opened for writing under
    // a name that a folder holds.
    fs::remove_all(folder);
    std::ofstream(folder) << "a file where the folder should be";
    // An optional, so that the hold can be ended in the middle of the test and not just at its
    // end.
    std::optional<testsupport::KeptFolder> blocked(std::in_place, platform::paths::documents());
    // Without the hold the app could repair the folder and the write would succeed, so the test is
    // skipped with the reason instead of failing.
    if (!blocked->held()) GTEST_SKIP() << blocked->why();
    auto first = view("b.amr");
    manager().downloadWithURL(url("b.amr"), first);
    ASSERT_TRUE(runUntil([&] { return !first->heard.empty(); }));
    // The server answered with 200 and the whole voice, so this failure comes from storing it and
    // not from the download.
    EXPECT_EQ(first->heard, std::vector<std::string>{"error 512"});
    ASSERT_TRUE(first->error);
    EXPECT_FALSE(first->error->localizedDescription.empty());
    // A voice left in memory would answer the next request at once, and the fetch expected below
    // would never happen.
    EXPECT_FALSE(cache()->isInMemory(url("b.amr")));

    // Once the folder is back the next request downloads again and is told the audio.
    blocked.reset();
    // The hold has ended on the line before. The file must be removed first, since
    // create_directories cannot make a folder where a file stands.
    fs::remove(folder);
    fs::create_directories(folder);
    auto second = view("b.amr");
    manager().downloadWithURL(url("b.amr"), second);
    ASSERT_TRUE(runUntil([&] { return !second->heard.empty(); }));
    EXPECT_EQ(second->heard, std::vector<std::string>{"audio"});
    EXPECT_TRUE(second->filePresentWhenTold);
    // One request for the voice that could not be stored and one for the repeat. A count of 1
    // would mean that the failed voice had been kept somewhere.
    EXPECT_EQ(server.requestCount(), 2u);
}

// What stands at the voice's own name but is no file (a folder, a link to a file
// elsewhere, a link to nowhere) is set aside, kept, and the voice downloaded is kept in
// a file of its own: nothing is written through the link, and the next request is
// answered from that file.
TEST_F(QXAudioManagerTest, AnOddEntryAtTheVoicesNameIsSetAsideAndTheVoiceKept) {
    // Beside the fixture's root and not in it, so that a write through the link would land outside
    // the app's folders. For the same reason the test removes it by hand at the end.
    const std::string outside = root() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/file") << "outside";
    // The expected suffix holds the start time of the test clock in whole seconds. It matches as
    // long as the clock still stands there, so this test must not call advance before the entry is
    // set aside.
    const std::string aside = ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));
    // Each function places one kind of entry at the path it is given. The folder gets a child so
    // that it is not empty, and a plain remove or a rename of a file onto it would not get it out
    // of the way.
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> entries = {
        {"folder.amr", [](const std::string& at) { fs::create_directories(at + "/taken"); }},
        {"link.amr", [&](const std::string& at) { fs::create_symlink(outside + "/file", at); }},
        {"nowhere.amr", [&](const std::string& at) { fs::create_symlink(outside + "/missing", at); }},
    };
    for (const auto& entry : entries) {
        const std::string& name = entry.first;
        SCOPED_TRACE(name);
        server.answer("/voices/" + name, 200, voice, "audio/amr");
        fs::create_directories(platform::paths::documents() + "/Cache");
        entry.second(cacheFile(name));
        // symlink_status looks at the entry itself. Plain status would follow the link and call
        // the first one a regular file, and the later comparison could not tell a link that was
        // kept from a copy of its target.
        const auto placed = fs::symlink_status(cacheFile(name)).type();
        auto first = view(name);
        manager().downloadWithURL(url(name), first);
        ASSERT_TRUE(runUntil([&] { return !first->heard.empty(); }));
        EXPECT_EQ(first->heard, std::vector<std::string>{"audio"});
        // The write is queued after the callers are told: it is done once the file is there.
        ASSERT_TRUE(runUntil([&] { return fs::is_regular_file(fs::symlink_status(cacheFile(name))); }));
        EXPECT_EQ(readFile(cacheFile(name)), voice);
        // The same type under the new name shows that the entry was moved as it was: a link is
        // still a link and not a copy of what it points to.
        EXPECT_EQ(fs::symlink_status(cacheFile(name) + aside).type(), placed);
        // With memory emptied, the second view can be answered from the new file or by another
        // download. The request count of 1 below rules out the download.
        cache()->clearMemory();
        auto second = view(name);
        manager().downloadWithURL(url(name), second);
        ASSERT_TRUE(runUntil([&] { return !second->heard.empty(); }));
        EXPECT_EQ(second->heard, std::vector<std::string>{"audio"});
        EXPECT_EQ(server.requestCount("/voices/" + name), 1u);
    }
    EXPECT_EQ(readFile(outside + "/file"), "outside");
    // A write through the dangling link would have created its target, so the target must still
    // not exist.
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "/missing")));
    fs::remove_all(outside);
}

TEST_F(QXAudioManagerTest, TheDownloadIgnoresLocalDataTimesOutAfter15sAndKeepsGoingWhileScrolling) {
    // Made without the manager and with an empty delegate, since just the request's settings are
    // looked at here. They can be read as soon as the downloader exists, before the loop turns.
    auto downloader = QXAudioDownloader::downloaderWithURL(url("a.amr"), {});
    ASSERT_TRUE(downloader->connection());
    const auto& request = downloader->connection()->originalRequest();
    EXPECT_EQ(request.url, url("a.amr"));
    EXPECT_EQ(request.cachePolicy, platform::net::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(request.timeoutInterval, 15);
    // Sources in the common modes are also served while the run loop tracks a touch; in the
    // default mode alone the download would stall during a scroll.
    EXPECT_EQ(downloader->connection()->scheduledMode(), platform::RunLoopMode::Common);
    // The server has no answer set for this voice, so the connection is ended here and not left
    // open past the test.
    downloader->cancel();
}

// The file is put into the cache by hand and no server answer is set, so both answers have to come
// from the cache. The first goes over the disk and the main loop and leaves the voice in memory.
// The second is given from there before downloadWithURL returns, so a caller must be ready for its
// callback during that call.
TEST_F(QXAudioManagerTest, AVoiceOnDiskIsReadThenKeptInMemoryForASynchronousAnswer) {
    fs::create_directories(platform::paths::documents() + "/Cache");
    std::ofstream(cacheFile("b.amr"), std::ios::binary) << voice;
    auto first = view("b.amr");
    manager().downloadWithURL(url("b.amr"), first);
    EXPECT_TRUE(first->heard.empty()); // read off the main thread
    ASSERT_TRUE(runUntil([&] { return !first->heard.empty(); }));
    EXPECT_EQ(first->audio, voice);

    // The loop is not turned between this request and its check, so an answer that went over a
    // queue would be missed.
    auto second = view("b.amr");
    manager().downloadWithURL(url("b.amr"), second);
    EXPECT_EQ(second->heard, std::vector<std::string>{"audio"}); // inside the call
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(QXAudioManagerTest, AViewThatCancelsBeforeTheAnswerIsToldNothing) {
    fs::create_directories(platform::paths::documents() + "/Cache");
    std::ofstream(cacheFile("c.amr"), std::ios::binary) << voice;
    auto gone = view("c.amr"), staying = view("c.amr");
    manager().downloadWithURL(url("c.amr"), gone);
    manager().downloadWithURL(url("c.amr"), staying);
    // Both views wait for the same URL at this point. The cancel must take out this view alone and
    // leave the lookup running for the other.
    manager().cancelForDelegate(gone);
    ASSERT_TRUE(runUntil([&] { return !staying->heard.empty(); }));
    // The other view has its answer by now. The extra time lets a late callback for the cancelled
    // view show itself.
    idle();
    EXPECT_TRUE(gone->heard.empty());
    EXPECT_EQ(gone.use_count(), 1); // let go once the lookup it left is answered
}

TEST_F(QXAudioManagerTest, TheSecondViewsCancelLeavesTheDownloadForTheFirstAndTheLastCancelEndsIt) {
    // Held before the first request, so the reply cannot arrive before the cancel.
    server.hold();
    server.answer("/voices/d.amr", 200, voice, "audio/amr");
    auto first = view("d.amr"), second = view("d.amr");
    manager().downloadWithURL(url("d.amr"), first);
    manager().downloadWithURL(url("d.amr"), second);
    // Once the request is at the server, the lookup on disk is over and the cancel meets a running
    // download, unlike the test above, where it meets the lookup.
    ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));
    manager().cancelForDelegate(second);
    server.release();
    ASSERT_TRUE(runUntil([&] { return !first->heard.empty(); }));
    EXPECT_EQ(first->heard, std::vector<std::string>{"audio"});
    EXPECT_TRUE(second->heard.empty());

    server.hold();
    server.answer("/voices/e.amr", 200, voice, "audio/amr");
    auto only = view("e.amr");
    manager().downloadWithURL(url("e.amr"), only);
    // Counted by path, because the total already includes the request for d.amr.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/voices/e.amr") == 1; }));
    manager().cancelForDelegate(only);
    server.release();
    idle(0.3);
    // idle passes real time, for the released reply; advance moves the test clock 30 seconds, past
    // the 15 second timeout. A download that was still alive would have reported by one way or the
    // other.
    advance(30);
    EXPECT_TRUE(only->heard.empty());
    EXPECT_FALSE(fs::exists(cacheFile("e.amr")));
    // Asked again, it is fetched again.
    auto again = view("e.amr");
    manager().downloadWithURL(url("e.amr"), again);
    ASSERT_TRUE(runUntil([&] { return !again->heard.empty(); }));
    // The cancelled request counts as the first, this one as the second: nothing of the cancelled
    // download was reused.
    EXPECT_EQ(server.requestCount("/voices/e.amr"), 2u);
}

struct FailureCase {
    const char* name;
    int status;
    size_t bodySize;
    // The single entry expected in View::heard. "audio" marks a case that succeeds, and the test
    // picks its checks by it.
    std::string heard;
};

// googletest finds this by argument lookup and prints the case's name in its messages instead of
// the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class QXAudioManagerSizeTest : public QXAudioManagerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(QXAudioManagerSizeTest, ErrorStatusesAndOversizedBodiesFailAndLeaveNothing) {
    const auto& c = GetParam();
    // The server sends bodySize bytes, so the size rule is met through a real reply here; the test
    // further down feeds the pieces by hand.
    server.answer("/voices/f.amr", c.status, std::string(c.bodySize, 'v'), "audio/amr");
    auto v = view("f.amr");
    manager().downloadWithURL(url("f.amr"), v);
    ASSERT_TRUE(runUntil([&] { return !v->heard.empty(); }));
    EXPECT_EQ(v->heard, std::vector<std::string>{c.heard});
    if (c.heard != "audio") {
        // `error` holds a value in this branch, because each failing case expects a code and View
        // adds one just when an error was passed. HTTP statuses are reported in the same domain as
        // connection errors.
        EXPECT_EQ(v->error->domain, "NSURLErrorDomain");
        EXPECT_FALSE(fs::exists(cacheFile("f.amr")));
        // Nothing was kept: the next request fetches again.
        auto again = view("f.amr");
        manager().downloadWithURL(url("f.amr"), again);
        ASSERT_TRUE(runUntil([&] { return !again->heard.empty(); }));
        EXPECT_EQ(server.requestCount(), 2u);
    } else {
        EXPECT_EQ(v->audio.size(), c.bodySize);
        EXPECT_TRUE(v->filePresentWhenTold);
    }
}

// The two large cases stand on either side of the limit: 1024 * 1024 = 1048576 bytes are accepted,
// and 1048577 fail with -1103. The names become parts of test names, where googletest takes
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(QXAudioManager, QXAudioManagerSizeTest,
                         ::testing::Values(FailureCase{"NotFound", 404, 10, "error 404"},
                                           FailureCase{"ServerError", 500, 10, "error 500"},
                                           FailureCase{"OneMebibyte", 200, 1024 * 1024, "audio"},
                                           FailureCase{"OneMebibyteAndOneByte", 200, 1024 * 1024 + 1, "error -1103"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QXAudioManagerTest, ADownloadTimesOutAfterFifteenSeconds) {
    server.hold();
    server.answer("/voices/g.amr", 200, voice, "audio/amr");
    auto v = view("g.amr");
    manager().downloadWithURL(url("g.amr"), v);
    // The request has reached the server, so the connection is open before the test clock is
    // moved.
    ASSERT_TRUE(runUntil([&] { return server.requestCount() == 1; }));
    // 14.9 and 0.1 seconds add up to the 15 of the request's timeout. The stop just before it
    // catches a timeout that is too short, and the exact answer after it one that is too long.
    advance(14.9);
    EXPECT_TRUE(v->heard.empty());
    advance(0.1);
    EXPECT_EQ(v->heard, std::vector<std::string>{"error -1001"});
    // The timeout has been reported by now; this lets go of the reply that the server still holds.
    server.release();
}

TEST_F(QXAudioManagerTest, AnUnreachableServerIsReportedWithTheConnectionsError) {
    auto v = std::make_shared<View>("");
    manager().downloadWithURL(std::string(testsupport::kClosedServerURL) + "/voices/h.amr", v);
    ASSERT_TRUE(runUntil([&] { return !v->heard.empty(); }));
    // -1004 is the URL loading system's code for a host that cannot be connected to. It reaches
    // the view as it is, not as a general failure of the manager.
    EXPECT_EQ(v->heard, std::vector<std::string>{"error -1004"});
}

// After the last slash there is no text to name a file with, so the voice can live in memory
// alone. The views are therefore made without a file, and their flag for it is not checked.
TEST_F(QXAudioManagerTest, AUrlEndingWithASlashIsKeptInMemoryOnly) {
    server.answer("/voices/", 200, voice, "audio/amr");
    auto first = std::make_shared<View>("");
    manager().downloadWithURL(server.baseURL() + "/voices/", first);
    ASSERT_TRUE(runUntil([&] { return !first->heard.empty(); }));
    EXPECT_EQ(first->audio, voice);
    // Both checks are needed: the folder is there, so its emptiness means that nothing was written
    // and not that there was nowhere to write.
    EXPECT_TRUE(fs::is_directory(platform::paths::documents() + "/Cache"));
    EXPECT_TRUE(fs::is_empty(platform::paths::documents() + "/Cache"));
    auto second = std::make_shared<View>("");
    manager().downloadWithURL(server.baseURL() + "/voices/", second);
    EXPECT_EQ(second->heard, std::vector<std::string>{"audio"});
    // Gone from memory, it is fetched again.
    platform::ui::UIApplication::sharedApplication()->receiveMemoryWarning();
    auto third = std::make_shared<View>("");
    manager().downloadWithURL(server.baseURL() + "/voices/", third);
    ASSERT_TRUE(runUntil([&] { return !third->heard.empty(); }));
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(QXAudioManagerTest, AMemoryWarningBeforeTheWriteLosesNothingAndALookupWaitsForTheFile) {
    server.answer("/voices/i.amr", 200, voice, "audio/amr");
    // Placed before the download starts, so the write is stuck behind it whenever it is queued.
    // That opens the gap between the voice being in memory and being on disk.
    QueueHold writes(cache()->cacheInQueue());
    auto first = view("i.amr");
    manager().downloadWithURL(url("i.amr"), first);
    // The voice enters memory before it is written, which is the moment this test needs for the
    // warning.
    ASSERT_TRUE(runUntil([&] { return cache()->isInMemory(url("i.amr")); }));
    idle(0.05);
    EXPECT_TRUE(first->heard.empty()); // not before the file is written

    platform::ui::UIApplication::sharedApplication()->receiveMemoryWarning();
    EXPECT_FALSE(cache()->isInMemory(url("i.amr")));
    // The voice is now neither in memory nor on disk, just in the pending write. A plain miss
    // would start a second download, and the count of 1 at the end rules that out.
    auto second = view("i.amr");
    manager().downloadWithURL(url("i.amr"), second);
    idle(0.05);
    EXPECT_TRUE(second->heard.empty()); // waits for the write rather than fetching again

    writes.release();
    ASSERT_TRUE(runUntil([&] { return !first->heard.empty() && !second->heard.empty(); }));
    EXPECT_TRUE(first->filePresentWhenTold);
    EXPECT_TRUE(second->filePresentWhenTold);
    EXPECT_EQ(second->audio, voice);
    EXPECT_EQ(server.requestCount(), 1u);
}

// Three requests that lack something: a delegate, a well-formed URL, and a URL at all. The use
// count of 1 at the end shows that the manager did not keep the view for a request it never
// started.
TEST_F(QXAudioManagerTest, NoDelegateOrNoUrlDoesNothing) {
    manager().downloadWithURL(url("j.amr"), nullptr);
    auto v = view("j.amr");
    manager().downloadWithURL("not a url", v);
    manager().downloadWithURL("", v);
    idle();
    EXPECT_TRUE(v->heard.empty());
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(v.use_count(), 1);
}

TEST_F(QXAudioManagerTest, ADownloaderWithoutAConnectionFailsWithoutAnErrorOnTheNextTurn) {
    struct Failures : QXAudioDownloaderDelegate {
        int count = 0;
        // Starts as true, so that false at the end can only come from a callback without an error
        // and not from a callback that never came.
        bool withError = true;
        void didFailWithError(QXAudioDownloader&, const std::optional<platform::NSError>& e) override {
            ++count;
            withError = e.has_value();
        }
    };
    auto failures = std::make_shared<Failures>();
    auto downloader = QXAudioDownloader::downloaderWithURL("", failures);
    // The factory has returned and nothing has been reported yet, so a caller can store the
    // downloader before its delegate hears of the failure. drain then runs the waiting turn.
    EXPECT_EQ(failures->count, 0);
    drain();
    EXPECT_EQ(failures->count, 1);
    EXPECT_FALSE(failures->withError);
}

TEST_F(QXAudioManagerTest, ABodyOfUnannouncedLengthIsCutOffPastOneMebibyte) {
    struct Outcome : QXAudioDownloaderDelegate {
        std::optional<platform::NSError> error;
        int finishes = 0;
        void audioDownloaderDidFinish(QXAudioDownloader&) override { ++finishes; }
        void didFailWithError(QXAudioDownloader&, const std::optional<platform::NSError>& e) override { error = e; }
    };
    // The real reply is held back, so that it does not mix with the pieces handed to the
    // downloader below.
    server.hold();
    auto outcome = std::make_shared<Outcome>();
    auto downloader = QXAudioDownloader::downloaderWithURL(url("k.amr"), outcome);
    // Kept in a local, because the calls below pass it on and the downloader gives up its own
    // connection at the limit.
    auto connection = downloader->connection();
    ASSERT_TRUE(connection);
    // A server that gives no length sends the body in pieces.
    downloader->didReceiveResponse(*connection, platform::net::URLResponse{url("k.amr"), 200, -1, "audio/amr"});
    // Two pieces of 512 * 1024 bytes make 1048576, exactly the limit, and are still accepted. The
    // single byte after them is the one that fails, so the limit applies to the sum and not to a
    // piece.
    downloader->didReceiveData(*connection, std::string(512 * 1024, 'a'));
    downloader->didReceiveData(*connection, std::string(512 * 1024, 'b'));
    EXPECT_EQ(downloader->audioData()->size(), 1024u * 1024);
    EXPECT_FALSE(outcome->error);
    downloader->didReceiveData(*connection, "c");
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->code, platform::NSURLErrorDataLengthExceedsMaximum);
    // What had arrived is dropped together with the connection, so no cut-off voice can be taken
    // for a whole one.
    EXPECT_FALSE(downloader->audioData());
    EXPECT_FALSE(downloader->connection());
    server.release();
    idle();
    EXPECT_EQ(outcome->finishes, 0); // the connection was cancelled
}

TEST_F(QXAudioManagerTest, TheCacheStoresFindsAndRemovesByTheTextAfterTheLastSlash) {
    auto c = cache();
    EXPECT_EQ(c->diskCachePath(), platform::paths::documents() + "/Cache");
    // The folders /a/b/ of the URL leave no trace in the path, so two URLs with the same last part
    // share one file.
    EXPECT_EQ(QXAudioCache::cachePathForKey("http://host/a/b/k.amr"), c->diskCachePath() + "/k.amr");
    bool written = false;
    // The callback comes once the write is done. Waiting for a true result means that a failed
    // write ends in a timeout here and not in a misleading comparison below.
    c->storeAudio(voice, "http://host/a/k.amr", true, [&](bool ok) { written = ok; });
    ASSERT_TRUE(runUntil([&] { return written; }));
    EXPECT_EQ(readFile(c->diskCachePath() + "/k.amr"), voice);
    c->clearMemory();
    // The false keeps the lookup to memory. The file is there, yet the answer is empty; the next
    // call leaves the argument out and finds it.
    EXPECT_EQ(c->audioFromKey("http://host/a/k.amr", false), std::nullopt);
    EXPECT_EQ(c->audioFromKey("http://host/a/k.amr"), voice); // from the file, kept in memory again
    EXPECT_TRUE(c->isInMemory("http://host/a/k.amr"));
    // Storing no audio takes the voice out of memory.
    c->storeAudio(std::nullopt, "http://host/a/k.amr", false);
    EXPECT_FALSE(c->isInMemory("http://host/a/k.amr"));
    c->removeAudioForKey("http://host/a/k.amr");
    // Removing the file is work for the write queue. An empty task run with sync returns after the
    // tasks queued before it, so the check below cannot come too early.
    c->cacheInQueue()->sync([] {});
    EXPECT_FALSE(fs::exists(c->diskCachePath() + "/k.amr"));
}

} // namespace

// The loop does not turn between the request and the store, so the lookup's answer, a miss,
// reaches the manager when the voice is already in memory. The manager has to look there again
// before it starts a download, or the voice would be fetched a second time.
TEST_F(QXAudioManagerTest, ALookupThatMissedTheFileWhileTheVoiceWasStoredTakesTheStoredVoice) {
    server.answer("/voices/late.amr", 200, voice, "audio/amr");
    auto v = view("late.amr");
    // The disk lookup is under way (its answer waits for the main loop) when the voice
    // is stored, as a download ending meanwhile stores it.
    manager().downloadWithURL(url("late.amr"), v);
    // Stored under the key the manager itself derives from the URL; under another key the manager
    // would not find it.
    QXAudioCache::sharedAudioCache()->storeAudio(voice, QXAudioManager::cacheKeyForURL(url("late.amr")), false,
                                                nullptr);
    ASSERT_TRUE(runUntil([&] { return !v->heard.empty(); }));
    EXPECT_EQ(v->heard, std::vector<std::string>{"audio"});
    EXPECT_EQ(v->audio, voice);
    EXPECT_EQ(server.requestCount(), 0u); // not fetched again
}
