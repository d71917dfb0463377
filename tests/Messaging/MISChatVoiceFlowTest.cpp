// The chat's hold-to-record voice: the held finger of the driver on the button, the
// recorder and the stand-in microphone on the manual clock, the overlay's states and
// buttons, the preview through the player, and the voice message at the fake server.
#include "Messaging/ChatScreenTestSupport.h"
#include "support/KeptFolder.h"
#include "support/VoiceFinger.h"
#include "support/VoiceSamples.h"

#include "Core/Utils.h"
#include "Media/Audio/QXAudioPlayer.h"
#include "Media/Audio/QXAudioRecorder.h"
#include "Messaging/Chat/MISChatDetailViewController.h"
#include "Messaging/Chat/MISVoiceStatusView.h"
#include "Messaging/Chat/MISVoiceView.h"

#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/media/AVAudioPlayer.h"
#include "Platform/media/AVAudioSession.h"
#include "Platform/media/Microphone.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

using namespace chatscreentest;
using namespace platform::ui;
using platform::media::AVAudioPlayed;
using platform::media::AVAudioPlayer;
using platform::media::AVAudioSession;
using platform::media::AVAudioSessionRecordPermission;

namespace {

namespace fs = std::filesystem;

std::shared_ptr<MISTopic> voiceChatTopic() {
    auto topic = MISTopic::initWithReceiverId(kPresetParent, MISTopicReceiverType::Contact);
    topic->mTopicTilte = "张小雨妈妈";
    return topic;
}

// The fields of a voice message's body after its client message id.
struct SentVoice {
    int8_t receiverType = -1;
    std::vector<int64_t> receivers;
    int32_t contentType = 0;
    std::string suffix;
    int32_t length = -1;
    std::string content;
};

SentVoice readSentVoice(const std::vector<uint8_t>& body) {
    SentVoice v;
    MISMessagePacket p(body);
    v.receiverType = p.readByte();
    const int16_t count = p.readShort();
    for (int16_t i = 0; i < count; ++i) v.receivers.push_back(p.readLong());
    v.contentType = p.readInt();
    v.suffix = p.readUTF8StringOrEmpty();
    v.length = p.readInt();
    const auto bytes = p.readData(p.readInt());
    v.content.assign(bytes.begin(), bytes.end());
    return v;
}

std::string readWholeFile(const std::string& path) {
    return Utils::contentsOfFile(path).value_or(std::string());
}

} // namespace

class ChatVoiceTest : public ChatScreenFixture {
protected:
    void SetUp() override {
        ChatScreenFixture::SetUp();
        // The recorder reads the permission when it is made, with the first chat screen.
        AVAudioSession::sharedInstance()->setRecordPermission(AVAudioSessionRecordPermission::Granted);
    }
    void openVoiceChat(std::shared_ptr<MISTopic> topic = voiceChatTopic()) {
        openTopic(std::move(topic));
        driver.tap(screen->inputBarView()->leftOperButton());
        ASSERT_EQ(screen->editType(), MISChatViewController::kEditVoice);
    }
    std::shared_ptr<UIButton> button() const { return screen->inputBarView()->voiceInputButton(); }
    std::shared_ptr<MISVoiceStatusView> overlay() const { return screen->voiceStatusView(); }
    int64_t state() const { return overlay()->state(); }

    // A finger on the record button; each step settles the recorder and the main loop.
    testsupport::VoiceFinger finger{driver, [this] { return std::static_pointer_cast<platform::ui::UIView>(button()); }};
    void settleVoice() { finger.settle(); }
    void hold() { finger.hold(); }
    void pass(double seconds) { finger.pass(seconds); }
    void release(bool inside = true) { finger.release(inside); }
    // Hold, `seconds` of voice, release on the button: the preview.
    void record(double seconds) { finger.record(seconds); }
    std::vector<std::string> cacheFiles(const std::string& extension) const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(platform::paths::documents() + "/Cache", ec))
            if (e.path().extension() == extension) out.push_back(e.path().filename().string());
        return out;
    }
    bool voicePlaying() const {
        auto player = QXAudioPlayer::sharePlayer()->player();
        return player && player->isPlaying();
    }
    void expectNothingSent() {
        settleIO();
        EXPECT_EQ(server->requestCount(0x2101), 0u);
    }
};

TEST_F(ChatVoiceTest, TheOverlayLiesOverEverythingBelowTheNavigationBar) {
    openVoiceChat();
    auto view = screen->view();
    ASSERT_FALSE(view->subviews().empty());
    EXPECT_EQ(view->subviews().back(), overlay());
    EXPECT_EQ(overlay()->frame(), (CGRect{{0, 0}, {375, 603}}));
    EXPECT_TRUE(overlay()->isHidden());
    EXPECT_EQ(button()->titleForState(UIControlStateNormal), "按住 录音");
}

TEST_F(ChatVoiceTest, HoldingTwoSecondsGivesAPreviewAndSendSendsTheAmrFile) {
    openVoiceChat();
    std::vector<int64_t> states;
    // The recorder's thread is kept busy over the touch, so its start cannot be reported
    // before the state the touch itself set is read.
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    QXAudioRecorder::shareRecorder()->recorderQueue()->async([started] { started.wait(); });
    driver.touchDown(button());
    // Touch down hides the overlay and starts the recorder, which reports its start later.
    states.push_back(state());
    EXPECT_EQ(button()->titleForState(UIControlStateNormal), "松开 试听");
    go.set_value();
    settleVoice();
    states.push_back(state());
    EXPECT_EQ(overlay()->statusLabel()->text(), "手指上滑，取消发送");
    pass(2);
    EXPECT_EQ(overlay()->timeLabel()->text().rfind("正在录音:", 0), 0u);
    release();
    states.push_back(state());
    EXPECT_EQ(overlay()->timeLabel()->text(), "录音时长:2秒");
    EXPECT_EQ(button()->titleForState(UIControlStateNormal), "按住 录音");
    EXPECT_EQ(screen->voiceLength, 2);
    ASSERT_EQ(cacheFiles(".amr"), std::vector<std::string>{screen->voiceFileName});

    driver.tap(Driver::byText("发送"));
    states.push_back(state());
    EXPECT_EQ(states, (std::vector<int64_t>{1, 2, 3, 1}));
    const SentVoice sent = readSentVoice(sentBody());
    EXPECT_EQ(sent.receiverType, 0);
    EXPECT_EQ(sent.receivers, std::vector<int64_t>{kPresetParent});
    EXPECT_EQ(sent.contentType, 4);
    EXPECT_EQ(sent.suffix, "amr");
    EXPECT_EQ(sent.length, 2);
    EXPECT_EQ(sent.content.rfind("#!AMR\n", 0), 0u);
    EXPECT_EQ(sent.content, readWholeFile(Utils::cachePathForMedia(screen->voiceFileName)));
    // The sent voice is the chat's newest row, a sent voice bubble of two seconds.
    ASSERT_FALSE(screen->messageItems().empty());
    auto row = screen->messageItems().back().view;
    EXPECT_EQ(row->styleWithMessage(row->message()), ChatMessageStyle::VoiceOut);
    EXPECT_EQ(row->voiceLengthLabel()->text(), "2\"");
}

TEST_F(ChatVoiceTest, ATakeShorterThanASecondShowsTheToastAndSendsNothing) {
    openVoiceChat();
    hold();
    pass(0.4);
    release();
    EXPECT_TRUE(driver.query(Driver::byText("录音时间太短")));
    EXPECT_EQ(state(), VoiceRecordPanelStateHidden);
    EXPECT_TRUE(overlay()->isHidden());
    EXPECT_TRUE(cacheFiles(".amr").empty());
    expectNothingSent();
}

TEST_F(ChatVoiceTest, SlidingOffAndBackThenReleasingOutsideCancelsWithoutAFile) {
    openVoiceChat();
    hold();
    pass(1.5);
    std::vector<int64_t> states{state()};
    driver.dragExit();
    states.push_back(state());
    EXPECT_EQ(overlay()->statusLabel()->text(), "松开手指，取消发送");
    EXPECT_FALSE(overlay()->cancelView()->isHidden());
    driver.dragEnter();
    states.push_back(state());
    driver.dragExit();
    states.push_back(state());
    release(false);
    states.push_back(state());
    EXPECT_EQ(states, (std::vector<int64_t>{2, 6, 2, 6, 1}));
    EXPECT_EQ(button()->titleForState(UIControlStateNormal), "按住 录音");
    EXPECT_TRUE(cacheFiles(".amr").empty());
    EXPECT_TRUE(screen->voiceFileName.empty());
    expectNothingSent();
}

struct MaxTakeCase {
    const char* name;
    bool releasedOnTheButton;
};
inline void PrintTo(const MaxTakeCase& c, std::ostream* os) { *os << c.name; }

class MaxTakeTest : public ChatVoiceTest, public ::testing::WithParamInterface<MaxTakeCase> {};

TEST_P(MaxTakeTest, HoldingPastTheLimitShowsThePreviewWhileHeldAndReleasingKeepsIt) {
    const bool inside = GetParam().releasedOnTheButton;
    openVoiceChat();
    hold();
    pass(61);
    // The recorder stopped by itself at 60 s: the preview shows under the finger.
    EXPECT_EQ(state(), VoiceRecordPanelStateRecordedToMax);
    EXPECT_EQ(overlay()->timeLabel()->text(), "录音时长:60秒");
    EXPECT_EQ(screen->voiceLength, 60);
    // The finger's later moves change nothing.
    driver.dragExit();
    EXPECT_EQ(state(), VoiceRecordPanelStateRecordedToMax);
    if (inside) {
        driver.dragEnter();
        EXPECT_EQ(state(), VoiceRecordPanelStateRecordedToMax);
    }
    EXPECT_EQ(button()->titleForState(UIControlStateNormal), "松开 试听");
    release(inside);
    EXPECT_EQ(state(), VoiceRecordPanelStateRecordedToMax);
    EXPECT_FALSE(overlay()->isHidden());
    if (inside) {
        EXPECT_EQ(button()->titleForState(UIControlStateNormal), "按住 录音");
    }
    ASSERT_EQ(cacheFiles(".amr"), std::vector<std::string>{screen->voiceFileName});
    // A minute passed with the sign-in of the fake server's connection never answered:
    // the session ends such a connection at its deadline and connects again, whenever
    // the clock lets it. The take goes out on a fresh connection.
    session->disconnect();
    ASSERT_NO_FATAL_FAILURE(connect());
    // The kept preview sends the whole take.
    driver.tap(Driver::byText("发送"));
    EXPECT_EQ(readSentVoice(sentBody()).length, 60);
}

INSTANTIATE_TEST_SUITE_P(Releases, MaxTakeTest,
                         ::testing::Values(MaxTakeCase{"OnTheButton", true}, MaxTakeCase{"OffTheButton", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatVoiceTest, PlayingThePreviewTwiceThenSendingSendsTheSameTake) {
    openVoiceChat();
    record(2);
    const std::string file = screen->voiceFileName;
    std::vector<int64_t> states;
    driver.tap(overlay()->controlButton());
    states.push_back(state());
    EXPECT_TRUE(voicePlaying());
    EXPECT_EQ(overlay()->controlLabel()->text(), "停止");
    pass(1);
    EXPECT_EQ(overlay()->timeLabel()->text(), "正在播放:1秒");
    driver.tap(overlay()->controlButton());
    states.push_back(state());
    EXPECT_FALSE(voicePlaying());
    driver.tap(overlay()->controlButton());
    states.push_back(state());
    // The end of the file stops the preview.
    pass(3);
    states.push_back(state());
    EXPECT_EQ(states, (std::vector<int64_t>{4, 5, 4, 5}));
    EXPECT_EQ(overlay()->controlLabel()->text(), "试听");

    driver.tap(Driver::byText("发送"));
    const SentVoice sent = readSentVoice(sentBody());
    EXPECT_EQ(sent.length, 2);
    EXPECT_EQ(sent.content, readWholeFile(Utils::cachePathForMedia(file)));
}

TEST_F(ChatVoiceTest, ABubblePlayedAfterASentPreviewLeavesTheOverlayHidden) {
    openVoiceChat();
    record(2);
    driver.tap(overlay()->controlButton());
    ASSERT_EQ(state(), VoiceRecordPanelStatePlaying);
    driver.tap(Driver::byText("发送"));
    sentBody();
    driver.settle();
    ASSERT_EQ(state(), VoiceRecordPanelStateHidden);
    // The sent voice's bubble finds its file in the cache and plays it.
    auto icon = screen->messageItems().back().view->contentVoiceView();
    ASSERT_TRUE(runUntil([&] { return icon->state() == VoicePlayStateReady; }));
    icon->togglePlayOrStop();
    EXPECT_EQ(icon->state(), VoicePlayStatePlaying);
    EXPECT_EQ(state(), VoiceRecordPanelStateHidden);
    EXPECT_TRUE(overlay()->isHidden());
    icon->togglePlayOrStop();
    EXPECT_TRUE(overlay()->isHidden());
}

TEST_F(ChatVoiceTest, CancellingWhilePlayingStopsThePreviewAndKeepsTheFile) {
    openVoiceChat();
    record(2);
    driver.tap(overlay()->controlButton());
    ASSERT_EQ(state(), VoiceRecordPanelStatePlaying);
    driver.tap(Driver::byText("取消"));
    EXPECT_EQ(state(), VoiceRecordPanelStateHidden);
    EXPECT_TRUE(overlay()->isHidden());
    EXPECT_FALSE(voicePlaying());
    ASSERT_FALSE(AVAudioPlayer::played().empty());
    EXPECT_EQ(AVAudioPlayer::played().back().ending, AVAudioPlayed::Ending::Stopped);
    EXPECT_EQ(cacheFiles(".amr"), std::vector<std::string>{screen->voiceFileName});
    expectNothingSent();
}

// How a take fails: its file cannot be made, cannot be written when it ends, or the
// microphone's input fails while the finger is still down.
enum class TakeFailure { CannotPrepare, NotWritten, InputFailed };

struct RecorderFailureCase {
    const char* name;
    TakeFailure failure;
};
inline void PrintTo(const RecorderFailureCase& c, std::ostream* os) { *os << c.name; }

class RecorderFailureTest : public ChatVoiceTest, public ::testing::WithParamInterface<RecorderFailureCase> {};

// A failed take hides the overlay and readies the button, so the chat takes touches again.
TEST_P(RecorderFailureTest, AFailedTakeLeavesTheChatUsable) {
    openVoiceChat();
    const std::string temporary = platform::paths::temporary();
    std::unique_ptr<testsupport::KeptFolder> blocked;
    bool held = true;
    switch (GetParam().failure) {
    case TakeFailure::CannotPrepare:
        // A file where the temporary folder was, kept there (the app would set it aside
        // and make the folder again): no take file can be made in it.
        fs::remove_all(temporary);
        ASSERT_TRUE(Utils::writeFileAtomically(temporary, "not a folder"));
        blocked = std::make_unique<testsupport::KeptFolder>(platform::paths::root());
        if (!blocked->held()) GTEST_SKIP() << blocked->why();
        hold();
        break;
    case TakeFailure::NotWritten:
        hold();
        pass(1.5);
        fs::remove_all(temporary);
        release();
        held = false;
        break;
    case TakeFailure::InputFailed:
        platform::media::Microphone::failAfter(1.0);
        hold();
        pass(1.5);
        break;
    }
    EXPECT_EQ(state(), VoiceRecordPanelStateHidden);
    EXPECT_TRUE(overlay()->isHidden());
    EXPECT_EQ(button()->titleForState(UIControlStateNormal), "按住 录音");
    if (held) {
        // The finger still down: its moves bring no overlay back, nor does lifting it.
        driver.dragExit();
        driver.dragEnter();
        EXPECT_TRUE(overlay()->isHidden());
        release();
        EXPECT_TRUE(overlay()->isHidden());
    }
    // The bar is reachable again.
    driver.tap(screen->inputBarView()->leftOperButton());
    EXPECT_EQ(screen->editType(), MISChatViewController::kEditText);
    EXPECT_TRUE(cacheFiles(".amr").empty());
    blocked.reset();
    fs::remove_all(temporary);
    fs::create_directories(temporary);
    expectNothingSent();
}

INSTANTIATE_TEST_SUITE_P(Failures, RecorderFailureTest,
                         ::testing::Values(RecorderFailureCase{"CannotPrepare", TakeFailure::CannotPrepare},
                                           RecorderFailureCase{"NotWritten", TakeFailure::NotWritten},
                                           RecorderFailureCase{"InputFailed", TakeFailure::InputFailed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatVoiceTest, TheBackdropTakesATapAimedAtTheInputBar) {
    openVoiceChat();
    hold();
    ASSERT_FALSE(overlay()->isHidden());
    auto left = screen->inputBarView()->leftOperButton();
    const CGRect f = left->convertRectToView(left->bounds(), nullptr);
    EXPECT_EQ(window->hitTest(CGPoint{f.midX(), f.midY()}), overlay()->backdropView());
    release();
}

TEST_F(ChatVoiceTest, TheDetailsButtonHidesAPreviewWithoutSendingIt) {
    // A conversation with a message, so that the details open.
    openTopic(voiceChatTopic());
    sendText("你好");
    sentBody();
    driver.tap(screen->inputBarView()->leftOperButton());
    record(2);
    ASSERT_EQ(state(), VoiceRecordPanelStateRecorded);
    screen->clickChatDetail();
    driver.settle();
    EXPECT_EQ(state(), VoiceRecordPanelStateHidden);
    EXPECT_TRUE(std::dynamic_pointer_cast<MISChatDetailViewController>(stack->topViewController()));
    settleIO();
    EXPECT_EQ(server->requestCount(0x2101), 1u);
}

TEST_F(ChatVoiceTest, ADeniedMicrophoneShowsTheAlertNamingTheApp) {
    AVAudioSession::sharedInstance()->setRecordPermission(AVAudioSessionRecordPermission::Denied);
    openVoiceChat();
    hold();
    auto alert = driver.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "无法录音");
    EXPECT_EQ(alert->message(), "请在“设置-隐私-麦克风”选项中允许教师版访问你的麦克风");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    EXPECT_TRUE(overlay()->isHidden());
    EXPECT_EQ(button()->titleForState(UIControlStateNormal), "按住 录音");
    release();
    EXPECT_TRUE(overlay()->isHidden());
    EXPECT_TRUE(cacheFiles(".amr").empty());
}

TEST_F(ChatVoiceTest, TheFirstTouchAsksAndRecordsNothingTheNextRecords) {
    AVAudioSession::sharedInstance()->setRecordPermission(AVAudioSessionRecordPermission::Undetermined);
    openVoiceChat();
    auto recorder = QXAudioRecorder::shareRecorder();
    ASSERT_EQ(recorder->recordPermission(), QXAudioRecorder::kPermissionUndetermined);
    hold();
    ASSERT_TRUE(runUntil([&] { return recorder->recordPermission() == QXAudioRecorder::kPermissionGranted; }));
    settleVoice();
    EXPECT_EQ(AVAudioSession::sharedInstance()->recordPermissionRequestCount(), 1);
    EXPECT_TRUE(overlay()->isHidden());
    EXPECT_EQ(button()->titleForState(UIControlStateNormal), "按住 录音");
    release();
    EXPECT_TRUE(overlay()->isHidden());

    hold();
    EXPECT_EQ(state(), VoiceRecordPanelStateRecording);
    release();
}

TEST_F(ChatVoiceTest, ABubbleLetGoDuringThePreviewLeavesThePreviewPlaying) {
    // The chat holds a voice of the parent's, its file in the cache.
    const std::string name = "parent-voice.amr";
    ASSERT_TRUE(Utils::writeFileAtomically(Utils::cachePathForMedia(name),
                                           testsupport::amrFile(testsupport::tone(8000, 440, 0.5))));
    auto topic = voiceChatTopic();
    auto voice = MISMessage::create();
    voice->mType = MISMessageContentType::Voice;
    voice->mContent = name;
    voice->length = 1;
    voice->mSenderId = kPresetParent;
    voice->mRecvTime = platform::Date::now();
    topic->mMsgs.push_back(voice);
    openVoiceChat(topic);
    record(2);
    driver.tap(overlay()->controlButton());
    ASSERT_EQ(state(), VoiceRecordPanelStatePlaying);
    // A refresh (a message arriving) builds every row anew: the old bubble goes.
    platform::NotificationCenter::defaultCenter().postNotificationName(MISChatMessageRefreshNotify);
    driver.settle();
    EXPECT_EQ(state(), VoiceRecordPanelStatePlaying);
    EXPECT_TRUE(voicePlaying());
    EXPECT_EQ(QXAudioPlayer::sharePlayer()->delegate().get(), static_cast<QXAudioPlayerDelegate*>(screen.get()));
}

TEST_F(ChatVoiceTest, ClosingTheChatMidTakeCancelsItAndForgetsTheScreen) {
    openVoiceChat();
    std::weak_ptr<MISChatViewController> weak = screen;
    auto recorder = QXAudioRecorder::shareRecorder();
    hold();
    pass(1.5);
    // The screen goes with the take running.
    stack->popViewControllerAnimated(false);
    screen.reset();
    settleVoice();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(recorder->delegate());
    // The take was cancelled: its file is gone, and the limit that would have ended it
    // makes no voice.
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(platform::paths::temporary(), ec));
    pass(61);
    EXPECT_TRUE(cacheFiles(".amr").empty());
}
