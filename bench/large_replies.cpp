// The main loop's work for the largest valid replies the app takes, against a normal
// reply of the same kind. Lists that become views one per entry are cut where the
// reply is read, so what the main loop does with the largest reply is bounded by what
// a screen shows:
//
// - a banner reply: a normal one of 5 banners against the largest the HTTP client takes
//   (16 MB: 5 banners and five million of the cheapest entries). The reply's text is
//   handed from the HTTP engine to its reading (moved, never copied) and read off the
//   main loop (BM_BannerReplyRead); the main loop takes the records in and rebuilds the
//   carousel (BM_BannerReplyOnMainLoop). The goal: the largest at most 8 times the
//   normal one ("x_normal").
// - a news item: a normal one of 8 articles (the most a real account sends) against
//   one of millions. The pushed record is read once, on arrival (BM_NewsRecordRead,
//   which grows with the bytes: the list is read past without being built); every
//   opening of its conversation builds the card (BM_NewsCard), whose goal is at most 4
//   times the normal one.
// - the advert replies of the pop-up ad and the splash page: a normal one against one of
//   12 MB (the advert's fields, then a list of the cheapest entries no page reads). The
//   reply is read off the main loop (BM_AdvertReplyRead: what the main loop spent on it
//   before); the main loop takes the few fields in and starts the picture's load
//   (BM_AdvertReplyOnMainLoop). The goal: the largest within 2 times the normal one.
// - a chat text: a normal one against one of 8 MB (2.8 million "ab "), under the frame
//   cap, as the store keeps it whole. The main loop shows the message tab (its
//   conversations read from the store, the list built and its rows filled) and opens
//   the chat (its bubbles made and measured), then goes back (BM_ChatTextShown). The
//   screens lay out only the start of a text; what remains grows with the bytes is
//   reading them from the store (twice: the list's newest messages, the chat's page)
//   and keeping them, so the goal is at most 6 times the normal one.
// - a text of the largest string field (64 KB) on a label of one line cut at its tail,
//   as a name from a contact list is shown, against a tenth of it (BM_OneLineLabel):
//   the layout and the cut grow with the text (and the memory it takes); the goal is
//   at most 20 times the tenth ("x_tenth"): much more means the cut measures the line
//   again for each character it drops, which for 64 KB takes seconds.
// - the received-notice list opened over ten stored notices, the newest a normal text or
//   one of 8.4 MB (BM_ReceivedNoticesOpened): the list's page read from the store, its
//   rows laid out, the page left. A row shows one line of the text, and the list reads
//   no more of it than that line (the store keeps it whole, "kept_bytes"), so the goal
//   is at most 2 times the normal one.
// - a contact list of 200 parents arriving, each named normally or with 64 KB (12.8 MB
//   of names, BM_ContactListArrived): the body decoded, the stored list replaced in one
//   batch, the contacts rebuilt from the store and the contacts tab laid out again. The
//   store keeps every name whole and the rebuild reads them back, so what remains grows
//   with the bytes (decoding them, appending them to the log, reading them back); the
//   copy of the log into the file, with its waits for the disk, runs off the main loop.
//   The goal is at most 16 times the normal one.
// - the page of received notices that a pull brings, ten items the newest of which is a
//   normal text or one of 8.4 MB (BM_ReceivedNoticesPulled): what the main loop does with
//   the reply, as the session and the list do: the reply named (which request it
//   answers), read, its items stored in one batch (the store keeps the text whole) and
//   the message tab's counts read back. Its push has stored the newest item already, as
//   the message tab does. The reply is named without reading its texts and read once,
//   and the store compares the text with the one the row holds (its length, then its
//   bytes a piece at a time) and writes nothing again; what still grows with the text is
//   decoding it once and that comparison, so the goal is at most 1.5 times the normal one
//   (writing the text again, as an upsert of the whole row does, made it 1.6).
//   In "largest_changed" the push stored another receipt count, of another length: the
//   store still writes only the other columns, but SQLite writes a row whose length
//   changes whole, its text with it (the log's pages), so its goal is at most 10 times.
// - the detail of a notice arriving, its text normal or of 8.4 MB (BM_NoticeDetailArrived):
//   the reply named (which ask it answers, by its ids) and read, as the session does. The
//   naming passes over the texts, so the text is decoded once: the goal for the largest is
//   at most 1.5 times the time of decoding its text alone ("x_decode"; a naming that
//   reads the reply whole decodes it twice, 2 times).
// - a class circle's feed opened over ten stored topics, the newest a normal text or one
//   of 1 MB (BM_ForumFeedOpened): the page's topics read from the store, their rows built
//   and measured, the page laid out and left. A row shows at most twelve lines of a topic
//   (two of a long one, whose tap opens the full text), and the feed reads no more of a
//   text than those lines (the store keeps it whole, "kept_bytes"; the full text and
//   copying read it whole), so the goal is at most 2 times the normal one.
#include "Campus/MISAdScrollView.h"
#include "Contacts/MISContactsViewController.h"
#include "Campus/MISAdViewController.h"
#include "Campus/MISBannerList.h"
#include "Core/MISAdvertReply.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISForumTopic.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Protocol/MISByteField.h"
#include "Protocol/Notices/MISNoticeDetailProtocol.h"
#include "Protocol/Notices/MISNoticeMessageListProtocol.h"
#include "Forum/MISTopicListCell.h"
#include "Forum/MISTopicListViewController.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Messaging/MISMessageViewController.h"
#include "Messaging/Sessions/MISTopicCell.h"
#include "Notices/MISReceivedNotificationMessageListController.h"
#include "Notices/MISReceivedNotificationRecordCell.h"
#include "Protocol/Contacts/MISContactTeacherProtocol.h"
#include "Shell/MISNavigationViewController.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"
#include "Protocol/MISData.h"
#include "Protocol/MISMessagePacket.h"
#include "Shell/MISSplashViewController.h"

#include "Platform/Clock.h"
#include "Platform/RunLoop.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIFont.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIPageControl.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIWindow.h"

#include "BenchAppRoot.h"
#include "tests/Protocol/ContactWire.h"
#include "tests/support/NewsRecordWire.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

namespace {

void prepareApp() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    benchapp::useFreshAppRoot("mis-bench-large-replies");
    MISSetting::sharedSetting()->userId = 42;
}

// ---- Banners ----

std::string bannerReply(int banners, size_t fillTo) {
    std::string reply = R"({"status":1,"data":[)";
    for (int i = 0; i < banners; ++i)
        reply += (i ? "," : "") + std::string(R"({"atturl":"http://pics.test/banner-)") + std::to_string(i) +
                 R"(.jpg","url":"http://pages.test/banner/)" + std::to_string(i) + "\"}";
    reply.reserve(fillTo);
    while (reply.size() + 5 <= fillTo) reply += ",{}";
    return reply + "]}";
}

const std::string& normalBannerReply() {
    static const std::string reply = bannerReply(5, 0);
    return reply;
}
const std::string& largestBannerReply() {
    static const std::string reply = bannerReply(5, platform::net::HTTPEngine::kMaxReplyBytes);
    return reply;
}

// The carousel's source, as the campus tab is: a page per record, shown from a picture
// at hand (the loads of a picture address are the image loader's, not the reply's).
struct BannerSource : MISAdScrollViewDelegate {
    MISBannerList list;
    std::shared_ptr<platform::ui::UIImage> picture = platform::ui::UIImage::placeholder("banner", {375, 120});
    std::optional<int64_t> numberOfPagesInAdScrollView(MISAdScrollView&) override {
        return static_cast<int64_t>(list.count());
    }
    std::shared_ptr<platform::ui::UIImage> imageAtPageIndex(MISAdScrollView&, int64_t) override { return picture; }
};

std::map<std::string, double>& bannerSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

void BM_BannerReplyOnMainLoop(benchmark::State& state, const char* name, const std::string& (*reply)()) {
    prepareApp();
    auto source = std::make_shared<BannerSource>();
    auto carousel = MISAdScrollView::initWithFrame({{0, 0}, {375, 120}});
    carousel->delegate = source;
    const auto reading = MISBannerList::readReply(reply()); // off the main loop in the app
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        source->list.take(reading);
        carousel->reloadData();
        total += benchapp::secondsSince(start);
    }
    carousel->stopTimer();
    platform::RunLoop::main().drain();
    state.counters["pages"] = static_cast<double>(carousel->pageControl()->numberOfPages());
    const double each = total / static_cast<double>(state.iterations());
    bannerSeconds()[name] = each;
    if (auto normal = bannerSeconds().find("normal"); normal != bannerSeconds().end() && normal->second > 0)
        state.counters["x_normal"] = each / normal->second;
}

void BM_BannerReplyRead(benchmark::State& state, const std::string& (*reply)()) {
    const std::string& text = reply();
    for (auto _ : state) benchmark::DoNotOptimize(MISBannerList::readReply(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(BM_BannerReplyOnMainLoop, normal, "normal", normalBannerReply)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BannerReplyOnMainLoop, largest, "largest", largestBannerReply)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BannerReplyRead, normal, normalBannerReply)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BannerReplyRead, largest, largestBannerReply)->Unit(benchmark::kMillisecond);

// ---- News items ----

std::string newsContent(int articles, size_t fillTo) {
    std::string content = R"({"template":4,"articleCount":)" + std::to_string(articles) + R"(,"articles":[)";
    for (int i = 0; i < articles; ++i)
        content += (i ? "," : "") + std::string(R"({"title":"第)") + std::to_string(i + 1) +
                   R"(条：本周五下午家长会","description":"请各位家长准时到校。","picUrl":"","url":"http://news.test/)" +
                   std::to_string(i + 1) + "\"}";
    content.reserve(fillTo);
    while (content.size() + 5 <= fillTo) content += ",{}";
    return content + "]}";
}

const std::string& normalNews() {
    static const std::string content = newsContent(8, 0);
    return content;
}
// The largest a push carries, well under its 16 MB frame: 12 MB.
const std::string& largestNews() {
    static const std::string content = newsContent(8, 12 * 1024 * 1024);
    return content;
}


void BM_NewsRecordRead(benchmark::State& state, const std::string& (*content)()) {
    const auto bytes = testsupport::newsRecord(content(), 5);
    size_t kept = 0;
    for (auto _ : state) {
        MISMessagePacket packet(bytes);
        auto message = MISMessage::messageWithRecord(packet);
        kept = message->mContent.size();
    }
    state.counters["kept_bytes"] = static_cast<double>(kept);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

std::map<std::string, double>& cardSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

// The card of the item as the store keeps it (read from its record, as it arrived).
void BM_NewsCard(benchmark::State& state, const char* name, const std::string& (*content)()) {
    prepareApp();
    const auto bytes = testsupport::newsRecord(content(), 5);
    MISMessagePacket packet(bytes);
    auto message = MISMessage::messageWithRecord(packet);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto view = MISChatMessageView::initWithMessage(message, false, false, 0, nullptr);
        benchmark::DoNotOptimize(view.get());
        view.reset();
        total += benchapp::secondsSince(start);
        platform::RunLoop::main().drain(); // the pictures' failures ("" is no address)
    }
    const double each = total / static_cast<double>(state.iterations());
    cardSeconds()[name] = each;
    if (auto normal = cardSeconds().find("normal"); normal != cardSeconds().end() && normal->second > 0)
        state.counters["x_normal"] = each / normal->second;
}

// ---- A chat text ----

const std::string& normalChatText() {
    static const std::string text = "老师好，孩子今天的作业已经完成了，请您查看 http://school.example/homework 。";
    return text;
}
// 2.8 million "ab ": 8.4 MB.
const std::string& largestChatText() {
    static const std::string text = [] {
        std::string t;
        t.reserve(3 * 2800000);
        for (int i = 0; i < 2800000; ++i) t += "ab ";
        return t;
    }();
    return text;
}

constexpr int64_t kChatParent = 5;

// The user's store, and a window showing the message tab's navigation stack.
struct ChatTextApp {
    std::shared_ptr<platform::ui::UIWindow> window;
    std::shared_ptr<MISNavigationViewController> stack;
};

ChatTextApp& chatTextApp() {
    static ChatTextApp app = [] {
        prepareApp();
        MISSQLiteHandler::handler()->setUserDBWithUserId(42);
        platform::ui::ImageLoader::setHoldsLoads(true);
        ChatTextApp made;
        made.window = platform::ui::UIWindow::create();
        made.stack = MISNavigationViewController::initWithRootViewController(platform::ui::UIViewController::create());
        made.window->setRootViewController(made.stack);
        made.window->makeKeyAndVisible();
        return made;
    }();
    return app;
}

// One conversation with the parent, its newest message the text, received an hour ago.
void storeChatText(const std::string& text) {
    auto db = MISSQLiteHandler::handler()->db();
    db->executeUpdate("delete from topic_table", {});
    db->executeUpdate("delete from message_table", {});
    const double time = platform::Clock::now() - 3600;
    db->executeUpdate("insert into topic_table (topic_name, topic_receiver_id, topic_receiver_type, "
                      "topic_create_time, topic_is_top, topic_unread_count) values (?,?,100,?,0,1)",
                      {std::string("张小雨妈妈"), kChatParent, time});
    db->executeUpdate("insert into message_table (message_originate_id, message_sender_id, message_topic_id, "
                      "message_content, message_content_type, message_receive_time, message_audio_len, "
                      "message_reply_state, message_reply_content, message_uid) values (?,?,?,?,1,?,0,2,'','u')",
                      {int64_t(9001), kChatParent, db->lastInsertRowId(), text, time});
}

std::map<std::string, double>& chatTextSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

void BM_ChatTextShown(benchmark::State& state, const char* name, const std::string& (*text)()) {
    auto& app = chatTextApp();
    storeChatText(text());
    auto chat = MISMessageDataHandler::handler();
    double total = 0, tab = 0;
    size_t preview = 0, bubbles = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The message tab: the conversations from the store, the list and its rows.
        auto page = MISMessageViewController::create();
        app.stack->setViewControllers({page}, false);
        app.window->layoutIfNeeded();
        tab += benchapp::secondsSince(start);
        for (const auto& cell : page->table()->visibleCells())
            if (auto row = std::dynamic_pointer_cast<MISTopicCell>(cell)) preview = row->messageLabel()->text().size();
        // The chat, opened as the row opens it, and left.
        chat->topic = chat->topics().empty() ? nullptr : chat->topics().front();
        auto screen = MISChatViewController::create();
        screen->setHidesBottomBarWhenPushed(true);
        app.stack->pushViewController(screen, false);
        app.window->layoutIfNeeded();
        bubbles = screen->messageItems().size();
        app.stack->popViewControllerAnimated(false);
        app.window->layoutIfNeeded();
        total += benchapp::secondsSince(start);
        platform::RunLoop::main().drain();
    }
    if (preview == 0 || bubbles != 1) {
        state.SkipWithError("the message tab showed no preview or the chat no bubble");
        return;
    }
    state.counters["preview_bytes"] = static_cast<double>(preview);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["tab_ms"] = tab / iterations * 1000;
    const double each = total / iterations;
    chatTextSeconds()[name] = each;
    if (auto normal = chatTextSeconds().find("normal"); normal != chatTextSeconds().end() && normal->second > 0)
        state.counters["x_normal"] = each / normal->second;
}

// ---- A text of the largest string field on one line ----

// "ab " again and again, `bytes` long at most.
std::string oneLineText(size_t bytes) {
    std::string t;
    while (t.size() + 3 <= bytes) t += "ab ";
    return t;
}

std::map<int64_t, double>& lineSeconds() {
    static std::map<int64_t, double> seconds;
    return seconds;
}

void BM_OneLineLabel(benchmark::State& state) {
    const std::string text = oneLineText(static_cast<size_t>(state.range(0)));
    const auto font = platform::ui::UIFont::systemFontOfSize(14);
    size_t shown = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto layout = platform::ui::TextMetrics::layout(text, font, platform::ui::CGSize{200, 20}, 1,
                                                              platform::ui::NSLineBreakMode::ByTruncatingTail);
        total += benchapp::secondsSince(start);
        shown = layout.lines.empty() ? 0 : layout.lines.front().size();
    }
    state.counters["shown_bytes"] = static_cast<double>(shown);
    const double each = total / static_cast<double>(state.iterations());
    lineSeconds()[state.range(0)] = each;
    if (auto tenth = lineSeconds().find(state.range(0) / 10); tenth != lineSeconds().end() && tenth->second > 0)
        state.counters["x_tenth"] = each / tenth->second;
}

BENCHMARK_CAPTURE(BM_NewsRecordRead, normal, normalNews)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NewsRecordRead, largest, largestNews)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NewsCard, normal, "normal", normalNews)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NewsCard, largest, "largest", largestNews)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ChatTextShown, normal, "normal", normalChatText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChatTextShown, largest, "largest", largestChatText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLineLabel)->ArgName("bytes")->Arg(6553)->Arg(65535)->Unit(benchmark::kMicrosecond);

// ---- The pop-up ad and the splash advert ----

std::string advertReply(size_t fillTo) {
    std::string reply = R"({"isOpen":true,"isSid":1,"url":"http://ads.test/page","imageUrl":"http://ads.test/ad.png",)"
                        R"("error_msg":"","list":[{})";
    reply.reserve(fillTo);
    while (reply.size() + 5 <= fillTo) reply += ",{}";
    return reply + "]}";
}

const std::string& normalAdvertReply() {
    static const std::string reply = advertReply(0);
    return reply;
}
// 12 MB, well under the HTTP client's 16 MB.
const std::string& largestAdvertReply() {
    static const std::string reply = advertReply(12 * 1024 * 1024);
    return reply;
}

std::map<std::string, double>& advertSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

// What the main loop does with the reply of `page` ("popup" or "splash") once it is read.
void BM_AdvertReplyOnMainLoop(benchmark::State& state, const char* page, const char* name,
                              const std::string& (*reply)()) {
    prepareApp();
    platform::ui::ImageLoader::setHoldsLoads(true);
    const bool popup = std::string(page) == "popup";
    auto ad = MISAdViewController::sharedInstance();
    if (popup) (void)ad->view();
    auto splash = MISSplashViewController::create();
    const MISAdvertReply reading = MISAdvertReply::read(reply()); // off the main loop in the app
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (popup) ad->takeAdReply(reading);
        else splash->takeSplashReply(reading);
        total += benchapp::secondsSince(start);
        platform::ui::ImageLoader::failLoad(reading.imageUrl, "held");
        platform::RunLoop::main().drain();
    }
    const double each = total / static_cast<double>(state.iterations());
    const std::string key = std::string(page) + "/" + name;
    advertSeconds()[key] = each;
    if (auto normal = advertSeconds().find(std::string(page) + "/normal");
        normal != advertSeconds().end() && normal->second > 0)
        state.counters["x_normal"] = each / normal->second;
}

void BM_AdvertReplyRead(benchmark::State& state, const std::string& (*reply)()) {
    const std::string& text = reply();
    for (auto _ : state) benchmark::DoNotOptimize(MISAdvertReply::read(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK_CAPTURE(BM_AdvertReplyOnMainLoop, popup_normal, "popup", "normal", normalAdvertReply)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AdvertReplyOnMainLoop, popup_largest, "popup", "largest", largestAdvertReply)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AdvertReplyOnMainLoop, splash_normal, "splash", "normal", normalAdvertReply)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AdvertReplyOnMainLoop, splash_largest, "splash", "largest", largestAdvertReply)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AdvertReplyRead, normal, normalAdvertReply)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AdvertReplyRead, largest, largestAdvertReply)->Unit(benchmark::kMillisecond);

} // namespace


namespace {

// ---- The received notices and a contact list, as they come in ----

constexpr int64_t kNoticeIdentity = 900001;

// Ten received notices of the identity, the newest holding the text.
void storeReceivedNotices(const std::string& text) {
    auto identity = MISMutiIdentifyModel::create();
    identity->zuq_userId = MISMutiIdentifyModel::textValue(std::to_string(kNoticeIdentity));
    MISSetting::sharedSetting()->mutiIdentifyModel = identity;
    std::vector<std::shared_ptr<MISNoticeMessage>> notices;
    for (int i = 0; i < 10; ++i) {
        auto notice = MISNoticeMessage::create();
        notice->receiveMessageID = 5000 + i;
        notice->type = 1;
        notice->senderName = "教务处";
        notice->receiverName = "王芳";
        notice->createtime = "2016-03-05 08:09:1" + std::to_string(i);
        notice->contentType = 1;
        notice->content = i == 9 ? text : "请各位家长准时到校。";
        notice->receiverid = kNoticeIdentity;
        notices.push_back(notice);
    }
    MISSQLiteHandler::handler()->insertReceivedMasterMessageWithMessages(notices, kNoticeIdentity);
}

std::map<std::string, double>& noticesSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

void BM_ReceivedNoticesOpened(benchmark::State& state, const char* name, const std::string& (*text)()) {
    auto& app = chatTextApp();
    storeReceivedNotices(text());
    double total = 0;
    size_t line = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto page = MISReceivedNotificationMessageListController::initWithType(1);
        app.stack->pushViewController(page, false);
        app.window->layoutIfNeeded();
        if (auto row = std::dynamic_pointer_cast<MISReceivedNotificationRecordCell>(
                page->table()->cellForRowAtIndexPath({0, 0})))
            line = row->contentLabel()->text().size();
        app.stack->popViewControllerAnimated(false);
        app.window->layoutIfNeeded();
        total += benchapp::secondsSince(start);
        platform::RunLoop::main().drain();
    }
    // The store keeps the text whole.
    auto stored = MISSQLiteHandler::handler()->db()->executeQuery(
        "select length(cast(content as blob)) from master_received_message_table where receiveMessageID = 5009");
    const double kept = stored && stored->next() ? static_cast<double>(stored->longLongIntForColumnIndex(0)) : 0;
    if (line == 0 || kept != static_cast<double>(text().size())) {
        state.SkipWithError("the newest row showed no line, or the store lost part of the text");
        return;
    }
    state.counters["line_bytes"] = static_cast<double>(line);
    state.counters["kept_bytes"] = kept;
    const double each = total / static_cast<double>(state.iterations());
    noticesSeconds()[name] = each;
    if (auto normal = noticesSeconds().find("normal"); normal != noticesSeconds().end() && normal->second > 0)
        state.counters["x_normal"] = each / normal->second;
}

// A 0x6106 reply body (after its command code): a page of ten notices of the identity,
// the newest holding the text, ids from `firstId`.
std::vector<uint8_t> receivedPageReply(const std::string& text, int64_t firstId) {
    MISMessagePacket p;
    p.appendShort(0); // result code
    p.appendByte(MISNoticeMessageListProtocol::kModeNewer);
    p.appendByte(10);
    for (int i = 9; i >= 0; --i) {
        p.appendLong(firstId + i);
        p.appendInt(1);
        p.appendInt(0);
        p.appendUTF8String("教务处");
        p.appendUTF8String("王芳");
        p.appendUTF8String("2016-03-05 08:09:1" + std::to_string(i));
        p.appendInt(1);
        MISByteField::appendText(p, i == 9 ? text : "请各位家长准时到校。");
        p.appendInt(0);
        p.appendLong(kNoticeIdentity);
    }
    p.appendInt(1); // unread
    p.appendInt(1); // kind
    return p.data();
}

std::map<std::string, double>& pulledSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

void BM_ReceivedNoticesPulled(benchmark::State& state, const char* name, const std::string& (*text)(),
                              bool receiptsChanged) {
    chatTextApp();
    storeReceivedNotices("请各位家长准时到校。");
    double total = 0;
    int64_t firstId = 100000;
    std::string named;
    for (auto _ : state) {
        // Each pull brings new items, as the server's page of the newer ones does, the
        // newest of which its push has stored already.
        state.PauseTiming();
        MISMessagePacket packet(receivedPageReply(text(), firstId));
        {
            MISMessagePacket pushed(receivedPageReply(text(), firstId));
            pushed.readShort();
            auto page = MISNoticeMessageListProtocol::create();
            page->unpackFrom(pushed);
            if (receiptsChanged) page->messages.front()->isReceiptNum = 300;
            MISSQLiteHandler::handler()->insertReceivedMasterMessageWithMessages({page->messages.front()},
                                                                                kNoticeIdentity);
        }
        firstId += 10;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // Named as the session's road names it, at the packet's cursor, which it puts back.
        const int32_t at = packet.currentPostion();
        packet.readShort();
        const auto names = MISNoticeMessageListProtocol::readReplyAnswerNames(packet);
        named = names.empty() ? "" : names.front();
        packet.rewindTo(at);
        packet.readShort();
        auto reply = MISNoticeMessageListProtocol::create();
        reply->unpackFrom(packet);
        MISSQLiteHandler::handler()->insertReceivedMasterMessageWithMessages(reply->messages, kNoticeIdentity);
        MISMasterNoticeHandler::handler()->loadNHEDMessagesFromDB();
        total += benchapp::secondsSince(start);
        state.PauseTiming();
        reply.reset();
        platform::RunLoop::main().drain();
        state.ResumeTiming();
    }
    auto stored = MISSQLiteHandler::handler()->db()->executeQuery(
        "select length(cast(content as blob)) from master_received_message_table where receiveMessageID = ?",
        {firstId - 1});
    const double kept = stored && stored->next() ? static_cast<double>(stored->longLongIntForColumnIndex(0)) : 0;
    if (named != "1/1" || kept != static_cast<double>(text().size())) {
        state.SkipWithError("the reply was not named, or the store lost part of the text");
        return;
    }
    state.counters["kept_bytes"] = kept;
    const double each = total / static_cast<double>(state.iterations());
    pulledSeconds()[name] = each;
    if (auto normal = pulledSeconds().find("normal"); normal != pulledSeconds().end() && normal->second > 0)
        state.counters["x_normal"] = each / normal->second;
}

// A 0x6112 reply body (after its command code): the detail of a received notice holding
// the text, with a receipt and a picture.
std::vector<uint8_t> noticeDetailReply(const std::string& text) {
    MISMessagePacket p;
    p.appendShort(0); // result code
    p.appendLong(3001);
    p.appendLong(5009);
    p.appendByte(1);
    p.appendLong(5009);
    p.appendLong(kNoticeIdentity);
    p.appendUTF8String("王芳");
    p.appendUTF8String("/avatars/900001.webp");
    p.appendLong(3001);
    p.appendLong(1457136600000);
    p.appendLong(1457136560000);
    p.appendLong(1457136550000);
    p.appendLong(1457136550000);
    MISByteField::appendText(p, text);
    p.appendUTF8String("王芳");
    p.appendInt(1);
    p.appendInt(1);
    p.appendUTF8String("教务处");
    p.appendByte(1);
    p.appendUTF8String("/notices/3001-1.webp");
    p.appendUTF8String("/notices/3001-1-full.webp");
    p.appendUTF8String("");
    p.appendInt(0);
    p.appendInt(0);
    p.appendLong(0);
    p.appendInt(0);
    return p.data();
}

void BM_NoticeDetailArrived(benchmark::State& state, const std::string& (*text)()) {
    MISMessagePacket packet(noticeDetailReply(text()));
    std::vector<std::string> names;
    size_t read = 0;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Named as the session's road names it, at the packet's cursor, which it puts back.
        packet.rewindTo(0);
        packet.readShort();
        names = MISNoticeDetailProtocol::readReplyAnswerNames(packet);
        packet.rewindTo(0);
        packet.readShort();
        auto reply = MISNoticeDetailProtocol::create();
        reply->unpackFrom(packet);
        read = reply->content ? reply->content->size() : 0;
        total += benchapp::secondsSince(start);
        state.PauseTiming();
        reply.reset();
        state.ResumeTiming();
    }
    if (names != std::vector<std::string>{"received 5009", "sent 3001"} || read != text().size()) {
        state.SkipWithError("the detail was not named, or its text not read whole");
        return;
    }
    // The text decoded alone, as the reading decodes it.
    constexpr int kDecodes = 5;
    double decode = 0;
    for (int i = 0; i < kDecodes; ++i) {
        const auto start = std::chrono::steady_clock::now();
        auto decoded = MISData::decodeUTF8(text());
        decode += benchapp::secondsSince(start);
        benchmark::DoNotOptimize(decoded);
    }
    state.counters["x_decode"] = (total / static_cast<double>(state.iterations())) / (decode / kDecodes);
}

// 200 parents of a class, each named with `nameBytes` bytes: a normal name, or 64 KB.
std::vector<uint8_t> parentsList(size_t nameBytes) {
    contactwire::ContactList list;
    contactwire::Group school;
    school.id = 8000000001;
    school.name = "三年级二班";
    for (int i = 0; i < 200; ++i) {
        contactwire::Parent parent;
        parent.relaId = 200000 + i;
        parent.userId = 6000000000 + i;
        parent.name = "家长" + std::to_string(i);
        while (parent.name.size() + 3 <= nameBytes) parent.name += "张";
        parent.pinyin = "jiazhang" + std::to_string(i);
        parent.phone = "139" + std::to_string(10000000 + i);
        parent.preset = 1;
        school.members.push_back(parent.userId);
        list.parents.push_back(parent);
    }
    list.classes.push_back(school);
    return list.teacherBody();
}

std::map<std::string, double>& contactListSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

void BM_ContactListArrived(benchmark::State& state, const char* name, size_t nameBytes) {
    auto& app = chatTextApp();
    const auto body = parentsList(nameBytes);
    auto tab = MISContactsViewController::create();
    app.stack->setViewControllers({tab}, false);
    app.window->layoutIfNeeded();
    auto contacts = MISContactDataHandler::handler();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // What the session does with a whole list that replaces the stored one.
        auto decoded = MISContactTeacherProtocol::create();
        auto packet = MISMessagePacket::initWithData(body);
        if (!decoded->unpackFrom(*packet)) {
            state.SkipWithError("the list did not decode");
            return;
        }
        contacts->saveContactToDBTeacherWithServerContactData(*decoded);
        contacts->reloadContact();
        app.window->layoutIfNeeded();
        total += benchapp::secondsSince(start);
        platform::RunLoop::main().drain();
    }
    if (contacts->contacts.size() != 200) {
        state.SkipWithError("the contacts tab did not take the 200 parents");
        return;
    }
    const double each = total / static_cast<double>(state.iterations());
    contactListSeconds()[name] = each;
    if (auto normal = contactListSeconds().find("normal"); normal != contactListSeconds().end() && normal->second > 0)
        state.counters["x_normal"] = each / normal->second;
    app.stack->setViewControllers({platform::ui::UIViewController::create()}, false);
}

// ---- A class circle's feed ----

constexpr int64_t kFeedForum = 30;

// 1 MB: a sentence with a number and an address, then "ab " again and again.
const std::string& megabyteTopicText() {
    static const std::string text = [] {
        std::string t = "13912345678 春游安排见 http://school.example/trip ：";
        t.reserve(1024 * 1024 + 3);
        while (t.size() < 1024 * 1024) t += "ab ";
        t.resize(1024 * 1024);
        return t;
    }();
    return text;
}

// The forum and its ten topics, the newest holding the text, each with three comments.
void storeFeedTopics(const std::string& text) {
    auto store = MISSQLiteHandler::handler();
    auto forum = MISForum::create();
    forum->forumId = kFeedForum;
    forum->forumName = "三年级二班";
    forum->role = 1;
    store->insertIntoForumWithForums({forum});
    for (int64_t i = 0; i < 10; ++i) {
        auto topic = MISForumTopic::create();
        topic->aId = 7000 + i;
        topic->forumId = kFeedForum;
        topic->type = MISForumTopic::kOrdinary;
        topic->author = 6000 + i;
        topic->authorName = "家长" + std::to_string(i);
        topic->setContent(i == 9 ? text : "今天的升旗仪式孩子们表现得很好，请家长查看 http://school.example/flag 。");
        topic->time = platform::Date{platform::Clock::now() - 3600.0 * double(10 - i)};
        auto comments = std::make_shared<std::vector<std::shared_ptr<MISComment>>>();
        for (int64_t k = 0; k < 3; ++k) {
            auto c = MISComment::create();
            c->aId = 90000 + i * 10 + k;
            c->topicId = topic->aId;
            c->author = 6100 + k;
            c->authorName = "评论者";
            c->content = "收到，谢谢老师。";
            comments->push_back(c);
        }
        topic->setComments(comments);
        store->insertIntoTopicWithTopic(topic);
    }
}

std::map<std::string, double>& feedSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

void BM_ForumFeedOpened(benchmark::State& state, const char* name, const std::string& (*text)()) {
    auto& app = chatTextApp();
    storeFeedTopics(text());
    auto forum = MISForum::create();
    forum->forumId = kFeedForum;
    forum->forumName = "三年级二班";
    forum->role = 1;
    double total = 0;
    size_t shown = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto page = MISTopicListViewController::initWithForum(forum);
        page->setHidesBottomBarWhenPushed(true);
        app.stack->pushViewController(page, false);
        app.window->layoutIfNeeded();
        if (auto row = std::dynamic_pointer_cast<MISTopicListCell>(page->table()->cellForRowAtIndexPath({0, 0})))
            shown = row->contentLabel()->label()->plainText().size();
        app.stack->popViewControllerAnimated(false);
        app.window->layoutIfNeeded();
        total += benchapp::secondsSince(start);
        state.PauseTiming();
        for (const auto& url : platform::ui::ImageLoader::pendingURLs()) platform::ui::ImageLoader::failLoad(url, "held");
        platform::RunLoop::main().drain();
        state.ResumeTiming();
    }
    // The store keeps the text whole.
    auto stored = MISSQLiteHandler::handler()->db()->executeQuery(
        "select length(cast(content as blob)) from topic where topicId = 7009");
    const double kept = stored && stored->next() ? static_cast<double>(stored->longLongIntForColumnIndex(0)) : 0;
    if (shown == 0 || kept != static_cast<double>(text().size())) {
        state.SkipWithError("the newest row showed no text, or the store lost part of it");
        return;
    }
    state.counters["shown_bytes"] = static_cast<double>(shown);
    state.counters["kept_bytes"] = kept;
    const double each = total / static_cast<double>(state.iterations());
    feedSeconds()[name] = each;
    if (auto normal = feedSeconds().find("normal"); normal != feedSeconds().end() && normal->second > 0)
        state.counters["x_normal"] = each / normal->second;
}

const std::string& normalTopicText() {
    static const std::string text = "13912345678 是春游当天的联系电话，详细安排见 http://school.example/trip 。";
    return text;
}

BENCHMARK_CAPTURE(BM_ForumFeedOpened, normal, "normal", normalTopicText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ForumFeedOpened, largest, "largest", megabyteTopicText)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(BM_ReceivedNoticesOpened, normal, "normal", normalChatText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReceivedNoticesOpened, largest, "largest", largestChatText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReceivedNoticesPulled, normal, "normal", normalChatText, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReceivedNoticesPulled, largest, "largest", largestChatText, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ReceivedNoticesPulled, largest_changed, "largest_changed", largestChatText, true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NoticeDetailArrived, normal, normalChatText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NoticeDetailArrived, largest, largestChatText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ContactListArrived, normal, "normal", size_t{12})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ContactListArrived, largest, "largest", size_t{65535})->Unit(benchmark::kMillisecond);

} // namespace
