// A forum page's full rebuild: every topic row made and laid out anew, as the feed and
// the homepage do after each change, for 100 topics and for 1,000. Each topic has a
// 13-line or a 10-line text that opens with a mobile number and holds a web address, 9
// pictures and 7 comments (3 of them replies), by authors among 3,000 cached contacts.
// A rebuild grows with the number of topics and no faster: the 1,000-topic run reports
// its time as a multiple of the 100-topic run just before it ("x_100"); the goal is at
// most 12. Short and long runs interleave.
#include "Core/MISSetting.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Data/Forum/MISComment.h"
#include "Data/Forum/MISForumTopic.h"
#include "Forum/MISTopicListCell.h"
#include "Forum/MISUserPageListCell.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/RunLoop.h"
#include "Platform/ui/ImageLoader.h"

#include "BenchAppRoot.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

} // namespace
