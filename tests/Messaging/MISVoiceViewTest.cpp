// The voice views of the chat: the recording overlay's states, meters and buttons; the
// bubble's voice icon fetching from a loopback HTTP server and playing through the
// shared player; and the voice rows of the bubble view.
#include "support/LoopbackHttpServer.h"
#include "support/UIFixture.h"
#include "support/VoiceSamples.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Media/Audio/QXAudioPlayer.h"
#include "Media/Audio/QXAudioRecorder.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Messaging/Chat/MISMessageTimeLabel.h"
#include "Messaging/Chat/MISVoiceStatusView.h"
#include "Messaging/Chat/MISVoiceView.h"

#include "Platform/media/AVAudioPlayer.h"
#include "Platform/ui/UIActivityIndicatorView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIViewController.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform::ui;
using testsupport::kStartTime;
using testsupport::LoopbackHttpServer;

namespace {

// A null image reads as "none", so a test table can expect a missing picture with the same string
// comparison as a named one.
std::string imageName(const std::shared_ptr<UIImage>& image) { return image ? image->name() : std::string("none"); }

// What the overlay's delegate was asked, in order.
struct OverlayRequests : MISVoiceStatusViewDelegate {
    // The order is part of what the tests check, so one list holds all four kinds of request.
    std::vector<std::string> asked;
    void doCancel() override { asked.push_back("cancel"); }
    void doSend() override { asked.push_back("send"); }
    void doPlay() override { asked.push_back("play"); }
    void doStopPlay() override { asked.push_back("stop"); }
};

// Someone else playing a voice (the chat's preview, say).
struct OtherListener : QXAudioPlayerDelegate {
    // Stays at zero as long as nobody ends this listener's voice, which is how a test tells that
    // it was left alone.
    int stops = 0;
    void didStopPlay() override { ++stops; }
};

} // namespace

// ---- The overlay -------------------------------------------------------------------------------------

class MISVoiceStatusViewTest : public testsupport::UIFixture {
protected:
    // The base fixture is set up first, then the overlay with a delegate that only records. The
    // 375 by 603 frame is what the expected coordinates of the layout test are worked out from.
    void SetUp() override {
        UIFixture::SetUp();
        overlay = MISVoiceStatusView::initWithFrame(CGRect{{0, 0}, {375, 603}});
        overlay->setDelegate(requests);
    }
    // The subviews shown, by name, and whether the overlay itself is.
    std::string shown() const {
        std::string out;
        auto add = [&](const char* name, const std::shared_ptr<UIView>& v) {
            if (!v->isHidden()) out += std::string(out.empty() ? "" : " ") + name;
        };
        add("time", overlay->timeLabel());
        add("control", overlay->controlButton());
        add("controlLabel", overlay->controlLabel());
        add("cancel", overlay->cancelButton());
        add("send", overlay->sendButton());
        add("model", overlay->modelView());
        add("meters", overlay->metersView());
        add("cancelImage", overlay->cancelView());
        add("status", overlay->statusLabel());
        return (overlay->isHidden() ? "hidden: " : "shown: ") + out;
    }

    std::shared_ptr<MISVoiceStatusView> overlay;
    std::shared_ptr<OverlayRequests> requests = std::make_shared<OverlayRequests>();
};

TEST_F(MISVoiceStatusViewTest, ANewOverlayIsHiddenWithItsPanelInTheMiddle) {
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_TRUE(overlay->isUserInteractionEnabled());
    EXPECT_EQ(overlay->backdropView()->frame(), (CGRect{{0, 0}, {375, 603}}));
    EXPECT_DOUBLE_EQ(overlay->backdropView()->alpha(), 0.7);
    // Centred in the overlay: (375 - 220) / 2 = 77.5 and (603 - 150) / 2 = 226.5. The panel's
    // bottom edge is therefore at 376.5, and the frames below are placed against these edges.
    EXPECT_EQ(overlay->panelView()->frame(), (CGRect{{77.5, 226.5}, {220, 150}}));
    EXPECT_EQ(overlay->panelView()->layer().cornerRadius, 10);
    EXPECT_EQ(overlay->timeLabel()->frame(), (CGRect{{77.5, 231.5}, {220, 15}}));
    // Centred across at 187.5 - 20 = 167.5, and 10 under the time label, which ends at 246.5. The
    // control label follows 10 under the button.
    EXPECT_EQ(overlay->controlButton()->frame(), (CGRect{{167.5, 256.5}, {40, 40}}));
    EXPECT_EQ(overlay->controlLabel()->frame(), (CGRect{{167.5, 306.5}, {40, 20}}));
    // Each of the two buttons takes half of the panel's 220 width and ends on its bottom edge: 338
    // + 38.5 = 376.5.
    EXPECT_EQ(overlay->cancelButton()->frame(), (CGRect{{77.5, 338}, {110, 38.5}}));
    EXPECT_EQ(overlay->sendButton()->frame(), (CGRect{{187.5, 338}, {110, 38.5}}));
    EXPECT_EQ(overlay->modelView()->frame(), (CGRect{{162.5, 251.5}, {36, 99}}));
    EXPECT_EQ(overlay->cancelView()->frame(), (CGRect{{137.5, 251.5}, {100, 100}}));
    // 10 to the right of the model view, which ends at 162.5 + 36 = 198.5, and level with its
    // bottom: 289.5 + 61 and 251.5 + 99 both give 350.5.
    EXPECT_EQ(overlay->metersView()->frame(), (CGRect{{208.5, 289.5}, {18, 61}}));
    EXPECT_EQ(overlay->statusLabel()->frame(), (CGRect{{77.5, 356.5}, {220, 15}}));
    // Besides the overlay itself, each of the nine views listed by shown() starts hidden. With the
    // backdrop and the panel they make up the eleven subviews counted next.
    EXPECT_EQ(shown(), "hidden: ");
    // The backdrop first, the status label last.
    ASSERT_EQ(overlay->subviews().size(), 11u);
    EXPECT_EQ(overlay->subviews().front(), overlay->backdropView());
    EXPECT_EQ(overlay->subviews().back(), overlay->statusLabel());
}

TEST_F(MISVoiceStatusViewTest, TheHalfButtonsShowBlackTitlesOverAWhiteShadow) {
    // Both buttons share one set of title and shadow checks; only the title and the background
    // picture differ.
    for (const auto& [button, title, image] :
         {std::tuple{overlay->cancelButton(), "取消", "VoiceRecord.bundle/record_view_left_bt.png"},
          std::tuple{overlay->sendButton(), "发送", "VoiceRecord.bundle/record_view_right_bt.png"}}) {
        EXPECT_EQ(button->titleForState(UIControlStateNormal), title);
        EXPECT_EQ(button->titleColorForState(UIControlStateNormal), UIColor::blackColor());
        EXPECT_EQ(button->titleShadowColorForState(UIControlStateNormal), UIColor::whiteColor());
        EXPECT_EQ(button->titleLabel()->shadowColor(), UIColor::whiteColor());
        EXPECT_EQ(button->titleLabel()->shadowOffset(), (CGSize{1, 1}));
        EXPECT_EQ(imageName(button->backgroundImageForState(UIControlStateNormal)), image);
    }
    EXPECT_EQ(imageName(overlay->cancelButton()->backgroundImageForState(UIControlStateHighlighted)),
              "VoiceRecord.bundle/record_view_left_bt_HL.png");
    EXPECT_EQ(overlay->statusLabel()->shadowColor(), UIColor::whiteColor());
    EXPECT_EQ(overlay->statusLabel()->shadowOffset(), (CGSize{1, 1}));
}

// One row of the state table: the state to enter and everything the overlay should then show. The
// texts are checked for hidden labels too, so they also record what a state leaves behind from the
// one before.
struct OverlayStateCase {
    const char* name;
    int64_t state;
    std::string shown;
    std::string time, control, status, controlImage;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. Without it a failure would print the raw bytes of the parameter.
inline void PrintTo(const OverlayStateCase& c, std::ostream* os) { *os << c.name; }

class OverlayStateTest : public MISVoiceStatusViewTest, public ::testing::WithParamInterface<OverlayStateCase> {};

TEST_P(OverlayStateTest, ShowsTheSubviewsAndTextsOfItsState) {
    const auto& c = GetParam();
    // The length of the finished recording, kept apart from the running length set below. States
    // 3, 5 and 7 show this 12, while the running 5 appears in the others.
    overlay->setVoiceLength(12);
    // Recording comes first because setLength writes the time label in this state; from a new
    // overlay the 5 would leave no text to be kept.
    overlay->setState(2);
    overlay->setLength(5); // "正在录音:5秒", kept by state 4
    // Each case enters its state from a running recording, so the expectations cover the leftovers
    // as well. State 1, for example, clears the status text but keeps the time text.
    overlay->setState(c.state);
    EXPECT_EQ(overlay->state(), c.state);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(overlay->timeLabel()->text(), c.time);
    EXPECT_EQ(overlay->controlLabel()->text(), c.control);
    EXPECT_EQ(overlay->statusLabel()->text(), c.status);
    EXPECT_EQ(imageName(overlay->controlButton()->imageForState(UIControlStateNormal)), c.controlImage);
}

// States 3, 4, 5 and 7 show the same set of views and differ in their texts and the control
// button's picture.
const std::string kPreviewShown = "shown: time control controlLabel cancel send";
const std::string kPlay = "VoiceRecord.bundle/record_view_play_bt.png";

INSTANTIATE_TEST_SUITE_P(
    States, OverlayStateTest,
    ::testing::Values(
        OverlayStateCase{"Hidden", 1, "hidden: ", "正在录音:5秒", "", "", "none"},
        OverlayStateCase{"Recording", 2, "shown: time model meters status", "正在录音:5秒", "", "手指上滑，取消发送", "none"},
        OverlayStateCase{"Recorded", 3, kPreviewShown, "录音时长:12秒", "试听", "手指上滑，取消发送", kPlay},
        OverlayStateCase{"Playing", 4, kPreviewShown, "正在录音:5秒", "停止", "手指上滑，取消发送",
                         "VoiceRecord.bundle/record_view_stop_bt.png"},
        OverlayStateCase{"PlayStopped", 5, kPreviewShown, "录音时长:12秒", "试听", "手指上滑，取消发送", kPlay},
        OverlayStateCase{"ReleaseToCancel", 6, "shown: cancelImage status", "正在录音:5秒", "", "松开手指，取消发送",
                         "none"},
        OverlayStateCase{"RecordedToMax", 7, kPreviewShown, "录音时长:12秒", "试听", "手指上滑，取消发送", kPlay},
        // Any other value is kept and changes nothing: still recording.
        OverlayStateCase{"OtherValue", 9, "shown: time model meters status", "正在录音:5秒", "", "手指上滑，取消发送",
                         "none"}),
    [](const auto& info) { return std::string(info.param.name); });

// The highlighted pictures have to change together with the normal ones, or a pressed button would
// show the picture of the other action.
TEST_F(MISVoiceStatusViewTest, TheControlButtonShowsTheHighlightedPlayAndStopImages) {
    overlay->setState(3);
    EXPECT_EQ(imageName(overlay->controlButton()->imageForState(UIControlStateHighlighted)),
              "VoiceRecord.bundle/record_view_play_bt_HL.png");
    overlay->setState(4);
    EXPECT_EQ(imageName(overlay->controlButton()->imageForState(UIControlStateHighlighted)),
              "VoiceRecord.bundle/record_view_stop_bt_HL.png");
}

// An empty time means that the label must keep whatever text it had before the length was set.
struct LengthShownCase {
    const char* name;
    int64_t state;
    std::string time;
};
inline void PrintTo(const LengthShownCase& c, std::ostream* os) { *os << c.name; }

class OverlayLengthTest : public MISVoiceStatusViewTest, public ::testing::WithParamInterface<LengthShownCase> {};

TEST_P(OverlayLengthTest, TheLengthShowsOnlyWhileRecordingOrPlaying) {
    // Differs from the 7 set below, so a label that wrongly took the running length would be
    // noticed. In state 3 it reads 3 seconds before and after.
    overlay->setVoiceLength(3);
    overlay->setState(GetParam().state);
    // Read after the state change, because entering a state may itself rewrite the label.
    const std::string before = overlay->timeLabel()->text();
    overlay->setLength(7);
    // The length is stored in each of these states, even where the label does not show it.
    EXPECT_EQ(overlay->length(), 7);
    EXPECT_EQ(overlay->timeLabel()->text(), GetParam().time.empty() ? before : GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(States, OverlayLengthTest,
                         ::testing::Values(LengthShownCase{"Recording", 2, "正在录音:7秒"},
                                           LengthShownCase{"Playing", 4, "正在播放:7秒"},
                                           LengthShownCase{"RecordedShowsNothing", 3, ""},
                                           LengthShownCase{"ReleaseToCancelShowsNothing", 6, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MeterCase {
    const char* name;
    // The pictures cover levels from 0 to 1; the table also goes outside that range and to a value
    // that is not a number.
    float meters;
    std::string image;
};
inline void PrintTo(const MeterCase& c, std::ostream* os) { *os << c.name; }

class OverlayMeterTest : public MISVoiceStatusViewTest, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(OverlayMeterTest, TheLevelPicksOneOfSevenPictures) {
    overlay->setMeters(GetParam().meters);
    EXPECT_EQ(imageName(overlay->metersView()->image()), GetParam().image);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, OverlayMeterTest,
    ::testing::Values(MeterCase{"Silence", 0.0f, "VoiceRecord.bundle/RecordingSignal001.png"},
                      MeterCase{"Half", 0.5f, "VoiceRecord.bundle/RecordingSignal003.png"},
                      MeterCase{"Full", 1.0f, "VoiceRecord.bundle/RecordingSignal007.png"},
                      MeterCase{"JustUnderFull", 0.99f, "VoiceRecord.bundle/RecordingSignal006.png"},
                      MeterCase{"AboveFull", 3.0f, "VoiceRecord.bundle/RecordingSignal007.png"},
                      MeterCase{"Negative", -1.0f, "VoiceRecord.bundle/RecordingSignal001.png"},
                      MeterCase{"NotANumber", std::nanf(""), "VoiceRecord.bundle/RecordingSignal001.png"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISVoiceStatusViewTest, TheButtonsAskTheDelegateByState) {
    // The overlay has to be in a shown view controller for the driver's taps to reach its buttons.
    auto host = UIViewController::create();
    host->view()->addSubview(overlay);
    show(host);
    // One button serves both directions: it asks to stop in state 4 and to play in 3, 5 and 7.
    for (int64_t state : {3, 4, 5, 7}) {
        overlay->setState(state);
        driver.tap(overlay->controlButton());
    }
    EXPECT_EQ(requests->asked, (std::vector<std::string>{"play", "stop", "play", "play"}));
    requests->asked.clear();
    // In the other states the control button asks for nothing.
    for (int64_t state : {1, 2, 6}) {
        overlay->setState(state);
        // Called directly, because the control button is hidden in these three states and could
        // not be tapped.
        overlay->toggleAction();
    }
    EXPECT_TRUE(requests->asked.empty());
    // Back to a state that shows the cancel and send buttons, so that they can be tapped.
    overlay->setState(3);
    driver.tap(overlay->cancelButton());
    driver.tap(overlay->sendButton());
    EXPECT_EQ(requests->asked, (std::vector<std::string>{"cancel", "send"}));
}

TEST_F(MISVoiceStatusViewTest, WithoutADelegateTheButtonsDoNothing) {
    // Each action has to check for a missing delegate before asking it, and must leave the state
    // as it was.
    overlay->setDelegate(nullptr);
    overlay->setState(3);
    overlay->toggleAction();
    overlay->toggleCancel();
    overlay->toggleSend();
    EXPECT_EQ(overlay->state(), 3);
}

// ---- The voice icon ----------------------------------------------------------------------------------

class MISVoiceViewTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        voice = testsupport::amrFile(testsupport::tone(16000, 440, 0.5)); // two seconds
    }
    // The last part of the address also names the cached file, as the a.amr test shows. Each test
    // has its own letter, so a file cached by one cannot answer the fetch of another.
    std::string url(const std::string& name) const { return server.baseURL() + "/voices/" + name; }
    // Setting the address starts the fetch, so the icon comes back already downloading. The
    // server's answer, or its hold, has to be set up before this is called.
    std::shared_ptr<MISVoiceView> icon(const std::string& name) {
        auto v = MISVoiceView::create();
        v->setSoundURL(url(name));
        return v;
    }
    // Waits until the icon has its answer.
    bool answered(const std::shared_ptr<MISVoiceView>& v) {
        // True for a failed fetch as well as a good one, since both leave the downloading state.
        // False means that the wait ran out.
        return runUntil([&] { return v->state() != VoicePlayStateDownloading; });
    }
    std::shared_ptr<QXAudioPlayer> player() const { return QXAudioPlayer::sharePlayer(); }
    // The inner player is null until something has been played, so it is checked before it is
    // asked.
    bool playing() const { return player()->player() && player()->player()->isPlaying(); }

    // GoogleTest builds a new fixture for each test, so the request counts start from zero every
    // time.
    LoopbackHttpServer server;
    std::string voice;
};

TEST_F(MISVoiceViewTest, ANewIconIsASmallUntouchableImageWithItsSpinnerOnTop) {
    auto v = MISVoiceView::create();
    EXPECT_EQ(v->frame(), (CGRect{{0, 0}, {21, 21}}));
    EXPECT_FALSE(v->isUserInteractionEnabled());
    EXPECT_EQ(v->state(), 0);
    ASSERT_EQ(v->subviews().size(), 2u);
    // Later subviews are drawn over earlier ones, so the spinner has to come second to lie on top
    // of the icon.
    EXPECT_EQ(v->subviews()[0], v->contentImageView());
    EXPECT_EQ(v->subviews()[1], v->spinView());
    EXPECT_EQ(v->contentImageView()->frame(), (CGRect{{0, 0}, {21, 21}}));
    // The duration is for one pass through all the frames. The voice rows give the icon three, so
    // each shows for a third of a second.
    EXPECT_DOUBLE_EQ(v->contentImageView()->animationDuration(), 1.0);
    EXPECT_EQ(v->spinView()->center(), (CGPoint{10.5, 10.5}));
    EXPECT_TRUE(v->spinView()->isHidden());
    EXPECT_FALSE(v->spinView()->isAnimating());
    auto frame = UIImage::imageNamed("Message.Bundle/MessageVoiceInPlayFrame03.png");
    v->setNormalImage(frame);
    v->setAnimationImages({frame});
    EXPECT_EQ(v->contentImageView()->image(), frame);
    EXPECT_EQ(v->contentImageView()->animationImages().size(), 1u);
}

TEST_F(MISVoiceViewTest, OneAddressSetTwiceIsFetchedOnceWithTheSpinnerTurning) {
    server.answer("/voices/a.amr", 200, voice, "audio/amr");
    auto v = icon("a.amr");
    // The same address again, while the first fetch is still running, must not start a second
    // request; the count of 1 at the end proves it.
    v->setSoundURL(url("a.amr"));
    // Checked before waiting, so the change to downloading and the spinner must happen inside
    // setSoundURL itself.
    EXPECT_EQ(v->state(), VoicePlayStateDownloading);
    EXPECT_FALSE(v->spinView()->isHidden());
    EXPECT_TRUE(v->spinView()->isAnimating());
    EXPECT_TRUE(v->contentImageView()->isHidden());
    ASSERT_TRUE(answered(v));
    EXPECT_EQ(v->state(), VoicePlayStateReady);
    EXPECT_TRUE(v->spinView()->isHidden());
    EXPECT_FALSE(v->spinView()->isAnimating());
    EXPECT_FALSE(v->contentImageView()->isHidden());
    EXPECT_EQ(server.requestCount(), 1u);
    // The file is kept byte for byte under the last part of its address, which is where later
    // tests look for it.
    EXPECT_EQ(Utils::contentsOfFile(Utils::cachePathForMedia("a.amr")), voice);
}

TEST_F(MISVoiceViewTest, ATapWhileFetchingDoesNothing) {
    // The held answer keeps the fetch unfinished, so the tap is certain to fall within it.
    server.hold();
    server.answer("/voices/b.amr", 200, voice, "audio/amr");
    auto v = icon("b.amr");
    v->togglePlayOrStop();
    EXPECT_EQ(v->state(), VoicePlayStateDownloading);
    EXPECT_FALSE(player()->player());
    server.release();
    // The ignored tap must not have disturbed the fetch, which still comes to its end once the
    // server answers.
    ASSERT_TRUE(answered(v));
}

TEST_F(MISVoiceViewTest, ATapPlaysAndAnimatesTheNextStopsAndTheEndShowsTheIcon) {
    server.answer("/voices/c.amr", 200, voice, "audio/amr");
    auto v = icon("c.amr");
    ASSERT_TRUE(answered(v));
    v->togglePlayOrStop();
    EXPECT_EQ(v->state(), VoicePlayStatePlaying);
    EXPECT_TRUE(v->contentImageView()->isAnimating());
    EXPECT_TRUE(playing());
    v->togglePlayOrStop();
    EXPECT_EQ(v->state(), VoicePlayStateReady);
    EXPECT_FALSE(v->contentImageView()->isAnimating());
    EXPECT_FALSE(playing());
    // Started anew after a stop by hand, this time to let the voice run out.
    v->togglePlayOrStop();
    ASSERT_EQ(v->state(), VoicePlayStatePlaying);
    // The voice lasts two seconds, so three take it past its end and no tap is involved in the
    // change back to ready.
    driver.advance(3);
    EXPECT_EQ(v->state(), VoicePlayStateReady);
    // The ready state looks the same after a stop and after the end. The record of the latest play
    // tells them apart.
    EXPECT_EQ(platform::media::AVAudioPlayer::played().back().ending, platform::media::AVAudioPlayed::Ending::Finished);
}

TEST_F(MISVoiceViewTest, ASecondVoiceStopsTheFirst) {
    server.answer("/voices/d.amr", 200, voice, "audio/amr");
    server.answer("/voices/e.amr", 200, voice, "audio/amr");
    auto first = icon("d.amr");
    auto second = icon("e.amr");
    // Both files are fetched before the first tap, as a tap during a fetch is ignored.
    ASSERT_TRUE(answered(first));
    ASSERT_TRUE(answered(second));
    first->togglePlayOrStop();
    second->togglePlayOrStop();
    // Both icons share one player, which holds one voice at a time. Nobody tapped the first icon
    // again, so it can only return to ready by learning that its voice was ended.
    EXPECT_EQ(first->state(), VoicePlayStateReady);
    EXPECT_FALSE(first->contentImageView()->isAnimating());
    EXPECT_EQ(second->state(), VoicePlayStatePlaying);
}

TEST_F(MISVoiceViewTest, AFailedFetchShowsTheIconAndATapFetchesAgain) {
    server.answer("/voices/f.amr", 404, "");
    auto v = icon("f.amr");
    ASSERT_TRUE(answered(v));
    // A failed fetch ends in the same state as a good one, so the state alone does not tell
    // whether there is a file to play. The next tap decides that: without a file it fetches.
    EXPECT_EQ(v->state(), VoicePlayStateReady);
    EXPECT_TRUE(v->spinView()->isHidden());
    EXPECT_FALSE(v->spinView()->isAnimating());
    EXPECT_FALSE(v->contentImageView()->isHidden());
    EXPECT_EQ(server.requestCount("/voices/f.amr"), 1u);
    // The file is there now: the tap asks again, and the next tap plays it.
    server.answer("/voices/f.amr", 200, voice, "audio/amr");
    v->togglePlayOrStop();
    EXPECT_EQ(v->state(), VoicePlayStateDownloading);
    ASSERT_TRUE(answered(v));
    EXPECT_EQ(server.requestCount("/voices/f.amr"), 2u);
    // A fetch started by a tap ends in ready and does not play by itself; it takes another tap to
    // hear the voice.
    EXPECT_FALSE(player()->player());
    v->togglePlayOrStop();
    EXPECT_EQ(v->state(), VoicePlayStatePlaying);
}

TEST_F(MISVoiceViewTest, AnIdleIconLetGoLeavesAnotherVoicePlaying) {
    server.answer("/voices/g.amr", 200, voice, "audio/amr");
    auto idle = icon("g.amr");
    ASSERT_TRUE(answered(idle));
    // The chat's preview plays a voice of its own.
    auto preview = std::make_shared<OtherListener>();
    // This is the very file the idle icon has fetched, so the path cannot tell the two apart. What
    // counts is who is listening to the player.
    player()->startPlayAudioWithPath(Utils::cachePathForMedia("g.amr"), preview);
    ASSERT_TRUE(playing());
    // The icon's destruction may stop the shared player only if the icon's own voice is playing,
    // otherwise scrolling a row away would cut off the preview.
    idle.reset();
    EXPECT_TRUE(playing());
    EXPECT_EQ(preview->stops, 0);
    EXPECT_EQ(player()->delegate(), preview);
}

TEST_F(MISVoiceViewTest, APlayingIconLetGoStopsItsVoice) {
    server.answer("/voices/h.amr", 200, voice, "audio/amr");
    auto v = icon("h.amr");
    ASSERT_TRUE(answered(v));
    v->togglePlayOrStop();
    ASSERT_TRUE(playing());
    // This has to be the last reference: if the player owned its delegate, the icon would live on
    // and the voice would keep playing.
    v.reset();
    EXPECT_FALSE(playing());
    // The player must not keep a listener that is gone.
    EXPECT_FALSE(player()->delegate());
}

TEST_F(MISVoiceViewTest, AnIconLetGoWhileFetchingIsFreedAtOnceAndItsDownloadCancelled) {
    server.hold();
    server.answer("/voices/i.amr", 200, voice, "audio/amr");
    auto v = icon("i.amr");
    // Waits for the request to reach the server, so the icon is let go with its download really
    // under way and not before it began.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("/voices/i.amr") == 1; }));
    std::weak_ptr<MISVoiceView> weak = v;
    v.reset();
    // Expired at once, while the server still holds its answer, so the pending download does not
    // keep the icon alive.
    EXPECT_TRUE(weak.expired());
    server.release();
    // The condition is never met, so this simply runs the loop for 0.3 seconds. That gives a
    // download that was not cancelled the time to finish and write its file.
    runUntil([] { return false; }, 0.3);
    EXPECT_FALSE(Utils::contentsOfFile(Utils::cachePathForMedia("i.amr")));
}

TEST_F(MISVoiceViewTest, AnOwnVoiceNamedByItsFileIsFoundInTheCacheWithoutTheNetwork) {
    // The file is put in the cache beforehand under the bare name the icon is then given, so no
    // fetch is needed to make it playable.
    ASSERT_TRUE(Utils::writeFileAtomically(Utils::cachePathForMedia("1700000000.amr"), voice));
    auto own = MISVoiceView::create();
    own->setSoundURL("1700000000.amr");
    ASSERT_TRUE(answered(own));
    EXPECT_EQ(own->state(), VoicePlayStateReady);
    own->togglePlayOrStop();
    EXPECT_EQ(own->state(), VoicePlayStatePlaying);
    // A name with no file is a failed fetch, not a request to anyone.
    auto missing = MISVoiceView::create();
    missing->setSoundURL("1700000001.amr");
    ASSERT_TRUE(answered(missing));
    EXPECT_EQ(missing->state(), VoicePlayStateReady);
    // Covers both icons: neither the cached name nor the missing one led to a request.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(MISVoiceViewTest, AStateOutsideTheThreeIsOnlyStored) {
    auto v = MISVoiceView::create();
    // Setting the state alone drives the pictures, so the icon animates although it has no address
    // and plays nothing.
    v->setState(VoicePlayStatePlaying);
    v->setState(7);
    EXPECT_EQ(v->state(), 7);
    // Still animating from the playing state, which shows that the unknown value left the views
    // untouched.
    EXPECT_TRUE(v->contentImageView()->isAnimating());
    EXPECT_FALSE(v->contentImageView()->isHidden());
}

// ---- Voice rows ----------------------------------------------------------------------------------------

namespace {
// The first is set as the user's own id, so its messages make sent rows; the second stands for
// another sender and makes received rows.
constexpr int64_t kVoiceMe = 1000, kVoiceParent = 2001;

std::shared_ptr<MISMessage> voiceMessage(int64_t sender, int64_t length, const std::string& content) {
    auto m = MISMessage::create();
    m->mType = MISMessageContentType::Voice;
    m->mContent = content;
    m->length = length;
    m->mSenderId = sender;
    // A fixed time, so that the rows do not depend on the real clock.
    m->mRecvTime = platform::Date{kStartTime};
    return m;
}
} // namespace

class VoiceRowTest : public testsupport::UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // Has to be set before a row is built, because the row compares the sender with it to
        // choose between the sent and the received layout.
        MISSetting::sharedSetting()->userId = kVoiceMe;
    }
    std::shared_ptr<MISChatMessageView> row(int64_t sender, int64_t length, bool showTime = false) {
        // The invalid top-level domain is reserved and does not resolve, so the fetch started by
        // the icon cannot reach a real host. The layout does not wait for it.
        return MISChatMessageView::initWithMessage(voiceMessage(sender, length, "http://voices.invalid/x.amr"), false,
                                                   showTime, 0, nullptr);
    }
};

struct ReceivedWidthCase {
    const char* name;
    int64_t length;
    double width;
    std::string label;
};
inline void PrintTo(const ReceivedWidthCase& c, std::ostream* os) { *os << c.name; }

// The width grows by (204 - 45) / 60 = 2.65 a second: 30 seconds give 45 + 79.5 = 124.5. Beyond 60
// seconds it stays at 204, and a negative length counts as zero. The label is not limited in this
// way and shows the number as it came, 600 or -5.
class ReceivedVoiceWidthTest : public VoiceRowTest, public ::testing::WithParamInterface<ReceivedWidthCase> {};

TEST_P(ReceivedVoiceWidthTest, TheBubbleGrowsWithTheLengthUpToTheRecordingLimit) {
    const auto& c = GetParam();
    auto r = row(kVoiceParent, c.length);
    const CGRect bubble = r->bgBubbleImageView()->frame();
    EXPECT_EQ(bubble, (CGRect{{52, 16}, {c.width, 37}}));
    // The button must cover the bubble exactly, or parts of the bubble would not react to a tap.
    EXPECT_EQ(r->bgBubbleButton()->frame(), bubble);
    EXPECT_EQ(r->voiceLengthLabel()->text(), c.label);
    const CGRect label = r->voiceLengthLabel()->frame();
    EXPECT_DOUBLE_EQ(label.minX(), bubble.maxX() + 4);
    EXPECT_DOUBLE_EQ(label.midY(), bubble.midY());
    // The icon sits 16 inside the bubble's left edge, 52 + 16 = 68, and is centred in its height:
    // 16 + (37 - 21) / 2 = 24.
    EXPECT_EQ(r->contentVoiceView()->frame(), (CGRect{{68, 24}, {21, 21}}));
    EXPECT_DOUBLE_EQ(r->quickReplyButton()->frame().minX(), label.maxX());
    // The bubble's 37 with 16 above and 16 below.
    EXPECT_DOUBLE_EQ(r->bounds().height(), 69);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ReceivedVoiceWidthTest,
                         ::testing::Values(ReceivedWidthCase{"NoSeconds", 0, 45, "0\""},
                                           ReceivedWidthCase{"HalfMinute", 30, 124.5, "30\""},
                                           ReceivedWidthCase{"OneMinute", 60, 204, "60\""},
                                           ReceivedWidthCase{"TenMinutesAsTheLimit", 600, 204, "600\""},
                                           ReceivedWidthCase{"NegativeAsNone", -5, 45, "-5\""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceRowTest, ASentVoiceKeepsItsLabelInsideTheBubble) {
    auto r = row(kVoiceMe, 12);
    EXPECT_EQ(r->voiceLengthLabel()->text(), "12\"");
    const CGRect bubble = r->bgBubbleImageView()->frame();
    // The right edge is fixed at 375 - 12 = 363, so a longer voice moves the left edge: 363 - 91.2
    // = 271.8. The width fits a start of 63, the received 45 plus 18 for the label, growing by 141
    // / 60 = 2.35 a second: 63 + 12 * 2.35 = 91.2. Such products are not exact in binary, hence
    // the small tolerance.
    EXPECT_NEAR(bubble.minX(), 271.8, 1e-9);
    EXPECT_NEAR(bubble.width(), 91.2, 1e-9);
    EXPECT_EQ(bubble.minY(), 16);
    EXPECT_EQ(bubble.height(), 37);
    const CGRect icon = r->contentVoiceView()->frame();
    // 16 from the bubble's right edge.
    EXPECT_NEAR(icon.minX(), 326, 1e-9);
    EXPECT_NEAR(bubble.maxX() - icon.maxX(), 16, 1e-9);
    EXPECT_EQ(icon.minY(), 24);
    const CGRect label = r->voiceLengthLabel()->frame();
    EXPECT_EQ(label.width(), 18);
    // The label ends where the icon begins, at 326, so it takes up 308 to 326 inside the bubble.
    EXPECT_NEAR(label.maxX(), icon.minX(), 1e-9);
    EXPECT_DOUBLE_EQ(label.midY(), bubble.midY());
    // The status button lies outside the bubble, 4 to its left, and so moves with the bubble's
    // width.
    EXPECT_NEAR(r->msgStatusButton()->frame().maxX(), bubble.minX() - 4, 1e-9);
    EXPECT_DOUBLE_EQ(r->bounds().height(), 69);
    // A sent voice too long for a recording stays within the screen.
    auto tooLong = row(kVoiceMe, 600);
    EXPECT_NEAR(tooLong->bgBubbleImageView()->frame().maxX(), 375 - 12, 1e-9);
    // The same greatest width as for a received voice, although the label is inside, which puts
    // the left edge at 363 - 204 = 159.
    EXPECT_NEAR(tooLong->bgBubbleImageView()->frame().width(), 204, 1e-9);
}

TEST_F(VoiceRowTest, TheTimeTagPutsTheBubbleLowerAndTheRowAt97) {
    auto r = row(kVoiceParent, 5, true);
    // The time tag moves everything down by 28: the bubble from 16 to 44, the icon from 24 to 52
    // and the row's height from 69 to 97.
    EXPECT_EQ(r->bgBubbleImageView()->frame().minY(), 44);
    EXPECT_EQ(r->contentVoiceView()->frame().minY(), 52);
    EXPECT_DOUBLE_EQ(r->bounds().height(), 97);
    EXPECT_DOUBLE_EQ(row(kVoiceMe, 5, true)->bounds().height(), 97);
}

TEST_F(VoiceRowTest, TheIconGetsItsFramesAndTheAddress) {
    // The sender decides the picture set, one for incoming and one for outgoing voices.
    for (const auto& [sender, prefix] : {std::pair{kVoiceParent, "Message.Bundle/MessageVoiceInPlayFrame0"},
                                         std::pair{kVoiceMe, "Message.Bundle/MessageVoiceOutPlayFrame0"}}) {
        auto r = row(sender, 3);
        auto icon = r->contentVoiceView();
        EXPECT_EQ(icon->soundURL(), "http://voices.invalid/x.amr");
        ASSERT_EQ(icon->animationImages().size(), 3u);
        // The picture names count from 1, the vector from 0.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(icon->animationImages()[static_cast<size_t>(i)]->name(),
                      std::string(prefix) + std::to_string(i + 1) + ".png");
        // The icon at rest is the last frame of the animation, so stopping does not need a picture
        // of its own.
        EXPECT_EQ(imageName(icon->normalImage()), std::string(prefix) + "3.png");
        EXPECT_EQ(icon->backgroundColor(), UIColor::clearColor());
    }
}

TEST_F(VoiceRowTest, TheRowsStackTheirViewsInOrder) {
    auto received = row(kVoiceParent, 3);
    const std::vector<std::shared_ptr<UIView>> in{received->timeLabel(),        received->avatarImageView(),
                                                  received->replyStatusImageView(), received->avatarImageButton(),
                                                  received->bgBubbleImageView(), received->bgBubbleButton(),
                                                  received->contentVoiceView(),  received->voiceLengthLabel(),
                                                  received->quickReplyButton()};
    // Compares the very objects and their drawing order. The button lies over the bubble's
    // picture, and the voice icon above it takes no touches, so a tap on the icon still reaches
    // the button.
    EXPECT_EQ(received->subviews(), in);
    auto sent = row(kVoiceMe, 3);
    // A sent row has neither an avatar nor a quick reply button, and ends with the status button
    // instead.
    const std::vector<std::shared_ptr<UIView>> out{sent->timeLabel(),        sent->bgBubbleImageView(),
                                                   sent->bgBubbleButton(),   sent->contentVoiceView(),
                                                   sent->voiceLengthLabel(), sent->msgStatusButton()};
    EXPECT_EQ(sent->subviews(), out);
}

TEST_F(VoiceRowTest, ATapOnTheBubblePlaysItsVoiceAndTheNextStopsItWithoutADelegate) {
    // The file has to be cached before the row is built, because the row hands the address to its
    // icon at once and the icon then looks for the file.
    ASSERT_TRUE(Utils::writeFileAtomically(Utils::cachePathForMedia("1700000002.amr"),
                                           testsupport::amrFile(testsupport::tone(16000, 440, 0.5))));
    // Built without the row helper, whose fixed address could not be fetched.
    auto r = MISChatMessageView::initWithMessage(voiceMessage(kVoiceParent, 2, "1700000002.amr"), false, false, 0,
                                                 nullptr);
    auto icon = r->contentVoiceView();
    ASSERT_TRUE(runUntil([&] { return icon->state() == VoicePlayStateReady; }));
    // The event is sent to the button directly, so the row needs no window. With no delegate
    // given, the row itself has to pass the tap on to its icon.
    r->bgBubbleButton()->sendActionsForControlEvents(platform::ui::UIControlEventTouchUpInside);
    EXPECT_EQ(icon->state(), VoicePlayStatePlaying);
    r->bgBubbleButton()->sendActionsForControlEvents(platform::ui::UIControlEventTouchUpInside);
    EXPECT_EQ(icon->state(), VoicePlayStateReady);
}
