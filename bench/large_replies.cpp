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
#include "Campus/MISAdScrollView.h"
#include "Campus/MISAdViewController.h"
#include "Campus/MISBannerList.h"
#include "Core/MISAdvertReply.h"
#include "Core/MISSetting.h"
#include "Data/Chat/MISMessage.h"
#include "Messaging/Chat/MISChatMessageView.h"
#include "Protocol/MISMessagePacket.h"
#include "Shell/MISSplashViewController.h"

#include "Platform/RunLoop.h"
#include "Platform/net/HTTPEngine.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIPageControl.h"

#include "BenchAppRoot.h"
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

BENCHMARK_CAPTURE(BM_NewsRecordRead, normal, normalNews)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NewsRecordRead, largest, largestNews)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NewsCard, normal, "normal", normalNews)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NewsCard, largest, "largest", largestNews)->Unit(benchmark::kMicrosecond);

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
