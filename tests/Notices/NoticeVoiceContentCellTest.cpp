// The notice pages' voice row: its bubble sized by the voice's length (bounded by the
// recorder's longest), fetching through the voice coordinator from a loopback server or
// the media cache, playing through the shared player, and a row let go of stopping only
// its own voice.
#include "support/LoopbackHttpServer.h"
#include "support/UIFixture.h"
#include "support/VoiceSamples.h"

#include "Notices/MISNoticeVoiceContentCell.h"

#include "Core/Utils.h"
#include "Media/Audio/QXAudioPlayer.h"

#include "Platform/media/AVAudioPlayer.h"
#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIViewController.h"

#include <string>

using namespace platform::ui;
using testsupport::LoopbackHttpServer;

// Each test builds rows with row() or create(), waits with answered() for the voice to be found,
// and then plays it by a tap or by playVoice(). Two things outlive a single row and tie the tests
// together: the media cache, where a voice is filed under the last part of its path, and the one
// shared player that all rows play through. So a test that wants no download writes the cache file
// first, and a test about playing can ask the shared player as well as the row.
class NoticeVoiceRowTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // This length matters to the tests that let a voice run out: advancing the clock by 3
        // seconds passes its end. It also agrees with the default length that row() gives.
        voice = testsupport::amrFile(testsupport::tone(16000, 440, 0.5)); // two seconds
    }
    std::string url(const std::string& name) const { return server.baseURL() + "/voices/" + name; }
    // The length is set before the path because setting the path starts the fetch. Whatever the
    // fetch will need, a server answer or a cache file, must therefore be in place before this
    // call. The returned row is on no screen and the caller holds the only reference the fixture
    // makes.
    std::shared_ptr<MISNoticeVoiceContentCell> row(const std::string& path, int64_t length = 2) {
        auto r = MISNoticeVoiceContentCell::create();
        r->setVoiceLength(length);
        r->setFilePath(path);
        return r;
    }
    // A fetch that fails leaves the row in kStateFetching, so this wait would run out on it and
    // return false. Tests of failing fetches wait for fetchFailed() instead.
    bool answered(const std::shared_ptr<MISNoticeVoiceContentCell>& r) {
        return runUntil([&] { return r->state() != MISNoticeVoiceContentCell::kStateFetching; });
    }
    // Puts the row on a screen, for taps on its bubble.
    void showRow(const std::shared_ptr<MISNoticeVoiceContentCell>& r) {
        // Only the origin is changed, to y = 100; the size stays the one the row gave itself. The
        // row is added before show(), so it is already in the hierarchy when the page comes up.
        auto vc = UIViewController::create();
        r->setFrame(CGRect{{0, 100}, r->bounds().size});
        vc->view()->addSubview(r);
        show(vc);
    }
    std::shared_ptr<QXAudioPlayer> player() const { return QXAudioPlayer::sharePlayer(); }
    // The shared player has no inner player until some voice has been started, hence the null
    // check first. False therefore covers both "nothing was ever started" and "started, then
    // stopped".
    bool playing() const { return player()->player() && player()->player()->isPlaying(); }

    // GoogleTest makes a new fixture object for each test, so each test has its own server and its
    // request counts start from zero.
    LoopbackHttpServer server;
    std::string voice;
};

TEST_F(NoticeVoiceRowTest, ANewRowHasItsIconBubbleWaveAndDeleteButton) {
    auto r = MISNoticeVoiceContentCell::create();
    EXPECT_EQ(r->height(), 44);
    EXPECT_EQ(r->state(), 0);
    // The left part is centred in the 44 high row: (44 - 25) / 2 = 9.5 for the icon, and (44 - 27)
    // / 2 = 8.5 for the bubble below. The bubble starts at 10 + 25 + 10 = 45, one gap of 10 after
    // the icon.
    EXPECT_EQ(r->voiceIconImageView()->frame(), (CGRect{{10, 9.5}, {25, 25}}));
    EXPECT_EQ(r->voiceIconImageView()->image()->name(), "MISNotificationVoice.bundle/MISSendNotifactionVoiceIcon");
    EXPECT_EQ(r->voiceBubbleImageView()->frame(), (CGRect{{45, 8.5}, {44, 27}}));
    EXPECT_EQ(r->voiceBubbleImageView()->image()->capInsets(), (UIEdgeInsets{10, 10, 10, 10}));
    // This frame is in the bubble's own coordinates: (27 - 20) / 2 = 3.5 centres the wave in the
    // bubble's height.
    EXPECT_EQ(r->voiceImageView()->frame(), (CGRect{{10, 3.5}, {20, 20}}));
    // At rest the wave shows picture 03, while the animation starts from picture 01.
    EXPECT_EQ(r->voiceImageView()->image()->name(), "MISNotificationVoice.bundle/MISSendNotifactionPlay03T");
    ASSERT_EQ(r->voiceImageView()->animationImages().size(), 3u);
    EXPECT_EQ(r->voiceImageView()->animationImages()[0]->name(), "MISNotificationVoice.bundle/MISSendNotifactionPlay01T");
    EXPECT_EQ(r->voiceImageView()->animationDuration(), 1.0);
    // The spinner takes the wave's place while fetching, so their centres must agree or the symbol
    // would jump when one replaces the other.
    EXPECT_EQ(r->spinView()->center(), r->voiceImageView()->center());
    EXPECT_TRUE(r->spinView()->isHidden());
    EXPECT_EQ(r->deleteBtn()->frame(), (CGRect{{375 - 50, 7}, {30, 30}}));
    // The length label fills what lies between the bubble and the delete button, with 10 free on
    // both sides: from 99 to 315 on a screen 375 wide. A wider bubble therefore pushes its left
    // edge.
    EXPECT_EQ(r->voiceLengthLabel()->frame().minX(), 45 + 44 + 10);
    EXPECT_EQ(r->voiceLengthLabel()->frame().maxX(), 375 - 50 - 10);
}

struct BubbleCase {
    const char* name;
    double screenWidth;
    int64_t length;
    // The expected width runs in a straight line from 44 at 0 seconds to the screen's width less
    // 165 at 60 seconds, and is held at both ends. On a 320 screen the top is 155, so 30 seconds
    // give 44 + (155 - 44) * 30 / 60 = 99.5.
    double width;
    // The text shows the length as given, even where the width is held: 90 seconds have the width
    // of 60 but still read 90.
    const char* text;
};
// GoogleTest finds this overload by argument lookup and prints a failing case by its name; without
// it the parameter would be printed as raw bytes.
void PrintTo(const BubbleCase& c, std::ostream* os) { *os << c.name; }

class BubbleWidthTest : public NoticeVoiceRowTest, public ::testing::WithParamInterface<BubbleCase> {};

TEST_P(BubbleWidthTest, TheBubbleGrowsWithTheVoiceUpToTheLongestRecording) {
    const auto& c = GetParam();
    // The screen is resized before the row is made, so both create() and setVoiceLength() run with
    // the case's width.
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {c.screenWidth, 568}});
    auto r = MISNoticeVoiceContentCell::create();
    r->setVoiceLength(c.length);
    EXPECT_DOUBLE_EQ(r->voiceBubbleImageView()->frame().width(), c.width);
    EXPECT_EQ(r->voiceLengthLabel()->text(), c.text);
    EXPECT_EQ(r->voiceLength(), c.length);
    // The label has to move with the bubble. For the longest voice on a 320 screen it starts at 45
    // + 155 + 10 = 210.
    EXPECT_DOUBLE_EQ(r->voiceLengthLabel()->frame().minX(), r->voiceBubbleImageView()->frame().maxX() + 10);
    // The main screen outlives the test, and other tests here count on 375 by 667. The checks
    // above are EXPECTs, which do not leave the test on failure, so this line is reached after a
    // failed one too.
    UIScreen::mainScreen()->setBounds(CGRect{{0, 0}, {375, 667}});
}

// The cases sit on both ends of the range, in its middle and outside it on either side. A negative
// length has the width of a silent voice, so the bubble never gets narrower than 44.
INSTANTIATE_TEST_SUITE_P(Lengths, BubbleWidthTest,
                         ::testing::Values(BubbleCase{"Silent", 320, 0, 44, "0 \""},
                                           BubbleCase{"HalfTheLongest", 320, 30, 99.5, "30 \""},
                                           BubbleCase{"TheLongest", 320, 60, 320 - 165, "60 \""},
                                           BubbleCase{"PastTheLongest", 320, 90, 320 - 165, "90 \""},
                                           BubbleCase{"Negative", 375, -5, 44, "-5 \""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoticeVoiceRowTest, ARemoteVoiceIsFetchedWithTheSpinnerTurningThenReady) {
    // The answer is registered before row(), which starts the fetch as soon as it sets the path.
    server.answer("/voices/a.amr", 200, voice, "audio/amr");
    auto r = row(url("a.amr"));
    // The state is read before the loop is run again, so it shows the row as setFilePath() left
    // it, with the spinner in place of the wave.
    EXPECT_EQ(r->state(), MISNoticeVoiceContentCell::kStateFetching);
    EXPECT_FALSE(r->spinView()->isHidden());
    EXPECT_TRUE(r->spinView()->isAnimating());
    EXPECT_TRUE(r->voiceImageView()->isHidden());
    ASSERT_TRUE(answered(r));
    EXPECT_EQ(r->state(), MISNoticeVoiceContentCell::kStateReady);
    EXPECT_TRUE(r->spinView()->isHidden());
    EXPECT_FALSE(r->voiceImageView()->isHidden());
    // The cache holds the bytes exactly as the server sent them, still in AMR form, under the last
    // part of the URL.
    EXPECT_EQ(Utils::contentsOfFile(Utils::cachePathForMedia("a.amr")), voice);
}

TEST_F(NoticeVoiceRowTest, AFreshRecordingIsFoundInTheCacheAndATapPlaysAndTheNextStops) {
    ASSERT_TRUE(Utils::writeFileAtomically(Utils::cachePathForMedia("1700000000.amr"), voice));
    // The path here is a local file and not a URL, which is what a recording just made on the
    // device looks like. It takes the same way through the fetching state, so the test waits for
    // it like for a download.
    auto r = row(Utils::cachePathForMedia("1700000000.amr"));
    ASSERT_TRUE(answered(r));
    showRow(r);
    driver.tap(r->voiceBubbleImageView());
    EXPECT_EQ(r->state(), MISNoticeVoiceContentCell::kStatePlaying);
    EXPECT_TRUE(r->voiceImageView()->isAnimating());
    EXPECT_TRUE(playing());
    // The same tap target starts and stops: what a tap does depends on the row's state at that
    // moment.
    driver.tap(r->voiceBubbleImageView());
    EXPECT_EQ(r->state(), MISNoticeVoiceContentCell::kStateReady);
    EXPECT_FALSE(r->voiceImageView()->isAnimating());
    EXPECT_FALSE(playing());
    // The next tap plays from the start, until the voice ends.
    driver.tap(r->voiceBubbleImageView());
    // An ASSERT, because the Ready state checked after the voice has run out would prove nothing
    // if the voice had not started.
    ASSERT_EQ(r->state(), MISNoticeVoiceContentCell::kStatePlaying);
    // Three seconds pass the end of the two second voice, so the row goes back to Ready by the
    // player's report and without a tap.
    driver.advance(3);
    EXPECT_EQ(r->state(), MISNoticeVoiceContentCell::kStateReady);
}

TEST_F(NoticeVoiceRowTest, TwoURLsEndingInOneNamePlayTheSameCacheFile) {
    // The file is in the cache before either row path is set, so neither of the two hosts has to
    // answer.
    ASSERT_TRUE(Utils::writeFileAtomically(Utils::cachePathForMedia("same.amr"), voice));
    auto r = row("http://one.example/a/same.amr");
    ASSERT_TRUE(answered(r));
    r->playVoice();
    ASSERT_EQ(r->state(), MISNoticeVoiceContentCell::kStatePlaying);
    // The second call stops the voice, which returns the row to Ready before the path changes.
    r->playVoice();
    r->setFilePath("http://two.example/b/same.amr");
    ASSERT_TRUE(answered(r));
    r->playVoice();
    EXPECT_EQ(r->state(), MISNoticeVoiceContentCell::kStatePlaying);
    // Two starts are recorded, one for each URL; the call that stopped the first voice is not
    // among them.
    EXPECT_EQ(platform::media::AVAudioPlayer::played().size(), 2u);
}

TEST_F(NoticeVoiceRowTest, ATapWhileFetchingIsIgnored) {
    // Holding the server keeps the answer back, so the row is certain to be still fetching when
    // playVoice() is called.
    server.hold();
    server.answer("/voices/b.amr", 200, voice, "audio/amr");
    auto r = row(url("b.amr"));
    r->playVoice();
    EXPECT_EQ(r->state(), MISNoticeVoiceContentCell::kStateFetching);
    EXPECT_FALSE(player()->player());
    server.release();
    // Waiting for the released answer lets the fetch finish inside the test, while the row and the
    // server still exist.
    ASSERT_TRUE(answered(r));
}

TEST_F(NoticeVoiceRowTest, StartingAnotherRowsVoiceReturnsTheFirstRowToReady) {
    ASSERT_TRUE(Utils::writeFileAtomically(Utils::cachePathForMedia("c.amr"), voice));
    ASSERT_TRUE(Utils::writeFileAtomically(Utils::cachePathForMedia("d.amr"), voice));
    auto a = row("http://x.example/c.amr");
    auto b = row("http://x.example/d.amr");
    ASSERT_TRUE(answered(a));
    ASSERT_TRUE(answered(b));
    a->playVoice();
    ASSERT_EQ(a->state(), MISNoticeVoiceContentCell::kStatePlaying);
    b->playVoice();
    EXPECT_EQ(b->state(), MISNoticeVoiceContentCell::kStatePlaying);
    // Nothing was called on the first row: it learns from the shared player that its voice was
    // replaced, and sets itself back.
    EXPECT_EQ(a->state(), MISNoticeVoiceContentCell::kStateReady);
}

TEST_F(NoticeVoiceRowTest, ReleasingARowLeavesAnotherRowsVoicePlaying) {
    ASSERT_TRUE(Utils::writeFileAtomically(Utils::cachePathForMedia("e.amr"), voice));
    auto a = row("http://x.example/e.amr");
    // Both rows name the same file on purpose. A row that recognised its voice by the path alone
    // would take the other row's voice for its own and stop it on release.
    auto b = row("http://x.example/e.amr");
    ASSERT_TRUE(answered(a));
    ASSERT_TRUE(answered(b));
    b->playVoice();
    ASSERT_TRUE(playing());
    // The row was put into no view, so this drops the last reference and its destructor runs here,
    // before the next check.
    a.reset();
    EXPECT_TRUE(playing());
    EXPECT_EQ(b->state(), MISNoticeVoiceContentCell::kStatePlaying);
    // Its own voice stops with it, without a report to anyone.
    b.reset();
    EXPECT_FALSE(playing());
}

TEST_F(NoticeVoiceRowTest, ReleasingAFetchingRowDropsItsFetch) {
    server.hold();
    server.answer("/voices/f.amr", 200, voice, "audio/amr");
    auto r = row(url("f.amr"));
    std::weak_ptr<MISNoticeVoiceContentCell> weak = r;
    r.reset();
    // The fetch is still open at this point, so an expired pointer shows that the fetch does not
    // keep the row alive.
    EXPECT_TRUE(weak.expired());
    server.release();
    // Nobody waits for the voice any more: the download is cancelled and nothing is cached.
    drain();
    EXPECT_FALSE(Utils::contentsOfFile(Utils::cachePathForMedia("f.amr")).has_value());
}

// A new path while the last one is still being looked up: the old voice is not the row's
// any more and is not fetched. Here the new voice cannot be fetched, so the row keeps
// waiting with its spinner and a tap plays nothing.
TEST_F(NoticeVoiceRowTest, ANewPathDropsTheLookupOfTheOldOne) {
    server.hold();
    // The old voice could be fetched successfully. That gives the checks for no request and no
    // cache file their force: had the old lookup gone on, both would show it.
    server.answer("/voices/old.amr", 200, voice, "audio/amr");
    server.answer("/voices/new.amr", 404, "", "text/plain");
    auto r = MISNoticeVoiceContentCell::create();
    showRow(r);
    r->setVoiceLength(2);
    r->setFilePath(url("old.amr"));
    r->setFilePath(url("new.amr"));
    // A request is counted when it arrives, even while the server holds the answer. Waiting for it
    // makes sure that the new lookup has got as far as the network before the answers are
    // released.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/voices/new.amr") == 1; }));
    server.release();
    // The state cannot be waited for here, since it stays kStateFetching after a failure;
    // fetchFailed() is what tells a failed fetch from a running one.
    ASSERT_TRUE(runUntil([&] { return r->fetchFailed(); }));
    // Running out whatever is left gives a late request for the old voice the chance to show up
    // before it is counted.
    drain();
    EXPECT_EQ(server.requestCount("/voices/old.amr"), 0u);
    EXPECT_EQ(r->state(), MISNoticeVoiceContentCell::kStateFetching);
    EXPECT_FALSE(r->spinView()->isHidden());
    EXPECT_TRUE(r->voiceImageView()->isHidden());
    driver.tap(r->voiceBubbleImageView());
    EXPECT_FALSE(player()->player());
    EXPECT_FALSE(Utils::contentsOfFile(Utils::cachePathForMedia("old.amr")).has_value());
}

TEST_F(NoticeVoiceRowTest, AnEqualPathFetchesNothingMoreUnlessTheLastFetchFailed) {
    server.answer("/voices/g.amr", 200, voice, "audio/amr");
    auto r = row(url("g.amr"));
    ASSERT_TRUE(answered(r));
    // Setting the same path on a row that has its voice does not even pass through the fetching
    // state: it is Ready right after the call.
    r->setFilePath(url("g.amr"));
    EXPECT_EQ(r->state(), MISNoticeVoiceContentCell::kStateReady);
    EXPECT_EQ(server.requestCount(), 1u);

    server.answer("/voices/h.amr", 404, "", "text/plain");
    auto failing = row(url("h.amr"));
    ASSERT_TRUE(runUntil([&] { return failing->fetchFailed(); }));
    // Called without a path the count covers the whole server: one request for the first voice and
    // one for the failing one.
    EXPECT_EQ(server.requestCount(), 2u);
    // A failed fetch leaves the row waiting; taps do nothing.
    EXPECT_EQ(failing->state(), MISNoticeVoiceContentCell::kStateFetching);
    failing->playVoice();
    EXPECT_FALSE(player()->player());
    server.answer("/voices/h.amr", 200, voice, "audio/amr");
    // The path is equal to the last one, but this time the last fetch failed, so it is asked for
    // again. That makes three requests in all, two of them for this voice.
    failing->setFilePath(url("h.amr"));
    ASSERT_TRUE(answered(failing));
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(NoticeVoiceRowTest, ResetWaitsWithNoVoiceAndDisableEditHidesTheDeleteButton) {
    ASSERT_TRUE(Utils::writeFileAtomically(Utils::cachePathForMedia("i.amr"), voice));
    // Twenty seconds make the bubble wider than its minimum, about 99 on this screen, so the width
    // of 44 after reset() is a real change.
    auto r = row("http://x.example/i.amr", 20);
    ASSERT_TRUE(answered(r));
    r->reset();
    EXPECT_EQ(r->filePath(), "");
    EXPECT_EQ(r->voiceLength(), 0);
    EXPECT_EQ(r->voiceBubbleImageView()->frame().width(), 44);
    EXPECT_EQ(r->state(), MISNoticeVoiceContentCell::kStateFetching);
    // reset() leaves the delete button alone; hiding it takes disableEdit().
    EXPECT_FALSE(r->deleteBtn()->isHidden());
    r->disableEdit();
    EXPECT_TRUE(r->deleteBtn()->isHidden());
}

TEST_F(NoticeVoiceRowTest, TheDeleteButtonCallsTheBlockAndTheRowStaysAsItIs) {
    auto r = MISNoticeVoiceContentCell::create();
    showRow(r);
    // Calling an empty std::function throws, so the row has to check the block before it calls it.
    driver.tap(r->deleteBtn()); // no block: nothing
    int deletes = 0;
    r->deleteBlock = [&] { ++deletes; };
    driver.tap(r->deleteBtn());
    EXPECT_EQ(deletes, 1);
    // The row does not take itself out of its superview. Removing it is left to whoever set the
    // block.
    EXPECT_EQ(r->superview(), driver.topController()->view());
}

TEST_F(NoticeVoiceRowTest, StatesOutsideTheThreeChangeNoView) {
    auto r = MISNoticeVoiceContentCell::create();
    r->setState(MISNoticeVoiceContentCell::kStatePlaying);
    // The number is stored as given, but the views keep what the last known state set up, here the
    // running wave of kStatePlaying.
    r->setState(7);
    EXPECT_EQ(r->state(), 7);
    EXPECT_TRUE(r->voiceImageView()->isAnimating());
}
