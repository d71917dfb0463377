// A forum page's full rebuild: every topic row made and laid out anew, as the feed and
// the homepage do after each change, for 100 topics and for 1,000. Each topic has a
// 13-line or a 10-line text that opens with a mobile number and holds a web address, 9
// pictures and 7 comments (3 of them replies), by authors among 3,000 cached contacts.
// A rebuild grows with the number of topics and no faster: the 1,000-topic run reports
// its time as a multiple of the 100-topic run just before it ("x_100"); the goal is at
// most 12. Short and long runs interleave.
//
// A topic's comments on the main loop: a get-topics reply of one topic is read from its
// packet (BM_TopicReplyRead: it grows with the bytes, as every list is read past to its
// end; the comments kept are the newest, at most MISForumTopic::kMaxComments), stored,
// read back and shown, as its own page does with every comment and as the feed does
// folded (BM_TopicReplyShown). A normal busy topic has 40 comments (one from each family
// of a class, a third of them answers); the largest reply the connection takes is one
// topic of 16 MB of the cheapest comments after three real ones. The goal: the largest
// costs the shown work (storing the kept comments, reading them back, building the row)
// at most 6 times the normal one ("x_normal"), on the page (256 lines instead of 40) and
// in the folded feed row (4 lines, the same 256 stored and read back) alike. The read
// of the largest is about a tenth of a second, of the order of taking the 16 MB frame
// off the connection at all.
//
// Long texts: a comment keeps its first 500 units, so the reply of the longest texts a
// record carries (250 comments of 63 KB, 16 MB) shows 250 lines of 500 units. Against a
// normal topic of 40 comments at the app's own 250-unit limit ("normal_long") the page
// costs at most 12 times (the ratio of the texts laid out), some twenty milliseconds.
#include "Core/MISSetting.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForumTopic.h"
#include "Forum/MISCommentView.h"
#include "Forum/MISTopicListCell.h"
#include "Forum/MISUserPageListCell.h"
#include "Protocol/Forum/MISForumGetTopicProtocol.h"
#include "Protocol/MISFrameCutter.h"
#include "Protocol/MISMessagePacket.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/RunLoop.h"
#include "Platform/ui/ImageLoader.h"

#include "BenchAppRoot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int64_t kForumRowsMe = 42;
constexpr int64_t kForumRowsContacts = 3000;

std::string forumRowsText(int lines, int64_t id) {
    std::string text = "13812345678 请家长查看 http://school.example/topic/" + std::to_string(id);
    for (int i = 1; i < lines; ++i) text += "\n第" + std::to_string(i) + "行：今天的作业是预习第三课";
    return text;
}

std::vector<std::shared_ptr<MISForumTopic>> forumRowsTopics(int count) {
    std::vector<std::shared_ptr<MISForumTopic>> topics;
    for (int64_t i = 0; i < count; ++i) {
        auto t = MISForumTopic::create();
        t->aId = 1000 + i;
        t->type = MISForumTopic::kOrdinary;
        t->author = 100000 + (i * 7) % kForumRowsContacts;
        t->authorName = "作者";
        t->setContent(forumRowsText(i % 2 ? 10 : 13, i));
        std::vector<std::string> thumbs, full;
        for (int k = 0; k < 9; ++k) {
            thumbs.push_back("http://pics.example/t" + std::to_string(i) + "-" + std::to_string(k) + ".jpg");
            full.push_back("http://pics.example/i" + std::to_string(i) + "-" + std::to_string(k) + ".jpg");
        }
        t->thumbUrl = thumbs;
        t->imgUrl = full;
        t->time = platform::Date::now();
        auto comments = std::make_shared<std::vector<std::shared_ptr<MISComment>>>();
        for (int64_t k = 0; k < 7; ++k) {
            auto c = MISComment::create();
            c->author = 100000 + (i + k * 13) % kForumRowsContacts;
            c->authorName = "评论者";
            c->content = k == 0 ? "13912345678 看 http://a.cn/x" : "收到<谢谢>";
            if (k % 2) {
                c->replier = 100000 + (i + k) % kForumRowsContacts;
                c->replyName = "被回复者";
            }
            comments->push_back(c);
        }
        t->setComments(comments);
        topics.push_back(t);
    }
    return topics;
}

void forumRowsPrepare() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    benchapp::useFreshAppRoot("mis-bench-forum-rows");
    MISSetting::sharedSetting()->userId = kForumRowsMe;
    MISSQLiteHandler::handler()->setUserDBWithUserId(kForumRowsMe);
    auto contacts = MISContactDataHandler::handler();
    for (int64_t i = 0; i < kForumRowsContacts; ++i) {
        auto c = MISContactUser::create();
        c->contactID = 100000 + i;
        c->contactName = "联系人" + std::to_string(i);
        if (i % 2) c->alias = "备注" + std::to_string(i);
        contacts->contactCache[c->contactID] = c;
    }
    platform::ui::ImageLoader::setHoldsLoads(true);
}

double forumRowsShortSeconds[2] = {0, 0};

template <class Build>
void forumRowsRun(benchmark::State& state, int page, Build build) {
    forumRowsPrepare();
    const int count = int(state.range(0));
    const auto topics = forumRowsTopics(count);
    double height = 0, built = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        height = 0;
        for (size_t i = 0; i < topics.size(); ++i) height += build(topics[i], int64_t(i));
        benchmark::DoNotOptimize(height);
        built += benchapp::secondsSince(start);
        // The pictures the rows asked for fail between rebuilds, so that every rebuild
        // starts with no load waiting, as after the pages' pictures have come.
        state.PauseTiming();
        for (const auto& url : platform::ui::ImageLoader::pendingURLs()) platform::ui::ImageLoader::failLoad(url, "held");
        platform::RunLoop::main().drain();
        state.ResumeTiming();
    }
    const double seconds = built / double(state.iterations());
    state.counters["rows"] = double(count);
    state.counters["height"] = height;
    if (count == 100) forumRowsShortSeconds[page] = seconds;
    else if (forumRowsShortSeconds[page] > 0) state.counters["x_100"] = seconds / forumRowsShortSeconds[page];
    platform::ui::ImageLoader::clearMemory();
}

void BM_FeedRows(benchmark::State& state) {
    forumRowsRun(state, 0, [](const std::shared_ptr<MISForumTopic>& topic, int64_t index) {
        return MISTopicListCell::initWithTopic(topic, 0, index, false, nullptr)->height();
    });
}

void BM_HomepageRows(benchmark::State& state) {
    forumRowsRun(state, 1, [](const std::shared_ptr<MISForumTopic>& topic, int64_t index) {
        return MISUserPageListCell::initWithTopic(topic, index, nullptr)->height();
    });
}

BENCHMARK(BM_FeedRows)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomepageRows)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeedRows)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomepageRows)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// ---- One topic's comments ----

constexpr int64_t kReplyTopic = 777;

void writeComment(MISMessagePacket& p, int64_t id, int64_t author, const std::string& name, int64_t replier,
                  const std::string& replyName, const std::string& content, const std::string& time) {
    p.appendLong(id);
    p.appendLong(author);
    p.appendUTF8String(name);
    p.appendLong(replier ? id - 1 : 0);
    p.appendLong(replier);
    p.appendUTF8String(replyName);
    p.appendUTF8String(content);
    p.appendUTF8String(time);
}

// A get-topics reply body of one topic: `real` comments of a class's parents (a third
// answers), then as many of the cheapest as fill `fillTo` bytes, their ids below them.
std::vector<uint8_t> topicReply(int real, size_t fillTo, const std::string& text = {}) {
    MISMessagePacket probe;
    writeComment(probe, 1, 0, "", 0, "", "", "");
    const size_t each = probe.data().size();
    const size_t cheap = fillTo > 4096 ? (fillTo - 4096 - size_t(real) * 200) / each : 0;
    MISMessagePacket p;
    p.appendByte(1);
    p.appendByte(0);
    p.appendLong(kReplyTopic);
    p.appendByte(1);
    p.appendLong(100000);
    p.appendUTF8String("王老师");
    p.appendUTF8String("http://a/9.jpg");
    p.appendUTF8String("明天春游，请家长给孩子带好午饭和水 http://school.example/trip");
    p.appendByte(0);
    p.appendUTF8String("2015-03-01 08:30:00");
    p.appendInt(static_cast<int32_t>(cheap + size_t(real)));
    for (size_t i = 0; i < cheap; ++i) writeComment(p, int64_t(i) + 1, 0, "", 0, "", "", "");
    for (int i = 0; i < real; ++i) {
        const int64_t author = 100000 + (i * 13) % kForumRowsContacts;
        const bool answer = i % 3 == 2;
        writeComment(p, 10000000 + i, author, "家长" + std::to_string(i), answer ? 100000 : 0, answer ? "王老师" : "",
                     !text.empty() ? text
                     : i == 0      ? "13912345678 收到 http://a.cn/x"
                                   : "收到，谢谢老师！<孩子会准时到>",
                     "2015-03-01 09:00:00");
    }
    p.appendLong(5001);
    return p.data();
}

const std::vector<uint8_t>& normalTopicReply() {
    static const auto body = topicReply(40, 0);
    return body;
}
const std::vector<uint8_t>& largestTopicReply() {
    static const auto body = topicReply(3, MISFrameCutter::kMaxFrameLength - 64 * 1024);
    return body;
}

std::string repeated(const std::string& unit, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += unit;
    return text;
}
// 40 comments of the longest text the app sends (250 units), against the reply of the
// longest texts a record carries: 250 comments of 21,000 units each (63 KB, 16 MB in all).
const std::vector<uint8_t>& normalLongTopicReply() {
    static const auto body = topicReply(40, 0, repeated("长", 250));
    return body;
}
const std::vector<uint8_t>& longestTextsTopicReply() {
    static const auto body = topicReply(250, 0, repeated("长", 21000));
    return body;
}

std::shared_ptr<MISForumTopic> readTopicReply(const std::vector<uint8_t>& body) {
    MISMessagePacket packet(body);
    auto reply = MISForumGetTopicProtocol::create();
    reply->unpackFrom(packet);
    return reply->topics && !reply->topics->empty() ? reply->topics->front() : nullptr;
}

void BM_TopicReplyRead(benchmark::State& state, const std::vector<uint8_t>& (*body)()) {
    forumRowsPrepare();
    const auto& bytes = body();
    size_t kept = 0;
    for (auto _ : state) {
        auto topic = readTopicReply(bytes);
        kept = topic && topic->comments() ? topic->comments()->size() : 0;
        benchmark::DoNotOptimize(topic);
    }
    state.counters["comments"] = double(kept);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

std::map<std::string, double>& topicShownSeconds() {
    static std::map<std::string, double> seconds;
    return seconds;
}

// The reply's topic stored and read back as the pages read it, and its row built:
// unfolded as the topic's own page shows it, or folded as the feed does.
void BM_TopicReplyShown(benchmark::State& state, const char* name, const std::vector<uint8_t>& (*body)(),
                        bool unfolded) {
    forumRowsPrepare();
    const auto topic = readTopicReply(body());
    auto store = MISSQLiteHandler::handler();
    double total = 0, lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store->deleteForumTopicWithId(kReplyTopic);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        store->insertIntoTopicWithTopic(topic);
        auto shown = store->queryTopicWithId(kReplyTopic);
        auto row = MISTopicListCell::initWithTopic(shown, 1, 0, unfolded, nullptr);
        total += benchapp::secondsSince(start);
        lines = double(row->commentView()->commentLabels().size());
        state.PauseTiming();
        for (const auto& url : platform::ui::ImageLoader::pendingURLs()) platform::ui::ImageLoader::failLoad(url, "held");
        platform::RunLoop::main().drain();
        state.ResumeTiming();
    }
    const double each = total / double(state.iterations());
    state.counters["lines"] = lines;
    const std::string key = std::string(unfolded ? "page-" : "feed-") + name;
    topicShownSeconds()[key] = each;
    // The long texts against a normal topic of long texts, the others against a normal one.
    const std::string normalName = std::string(name).find("long") != std::string::npos ? "normal_long" : "normal";
    const auto normal = topicShownSeconds().find(std::string(unfolded ? "page-" : "feed-") + normalName);
    if (normal != topicShownSeconds().end() && normal->second > 0) state.counters["x_normal"] = each / normal->second;
}

BENCHMARK_CAPTURE(BM_TopicReplyRead, normal, normalTopicReply)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TopicReplyRead, largest, largestTopicReply)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicReplyShown, page_normal, "normal", normalTopicReply, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicReplyShown, page_largest, "largest", largestTopicReply, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicReplyRead, longest_texts, longestTextsTopicReply)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicReplyShown, page_normal_long, "normal_long", normalLongTopicReply, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicReplyShown, page_longest_texts, "longest_texts", longestTextsTopicReply, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicReplyShown, feed_normal, "normal", normalTopicReply, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TopicReplyShown, feed_largest, "largest", largestTopicReply, false)
    ->Unit(benchmark::kMillisecond);

} // namespace
