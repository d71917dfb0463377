// Pages of a conversation's history as the chat screen asks for them: the newest page
// (loadTopicMsgs, ten messages each with its receivers) and the next older one
// (loadMoreMsg), from two user databases side by side in one run, one whose
// conversation holds 100 of the user's own messages and one whose conversation holds
// 100,000, each with its delivery-state row. A page never reads the whole history, so
// the large conversation's pages report their time as a multiple of the small one's
// ("x_small"); the goal is at most 1.2. The page query's plan is checked first: a
// scan of the message table or a temporary sort fails the benchmark.
#include "Data/Chat/MISMessageDataHandler.h"

#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactParent.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "BenchAppRoot.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr int64_t kSmall = 100;
constexpr int64_t kLarge = 100000;
constexpr int64_t kReceiver = 5;
// Other conversations' messages around the measured one, as a real database has them.
constexpr int64_t kOtherMessages = 1000;


// The user whose database holds a conversation of `messages` messages.
int64_t userFor(int64_t messages) { return messages; }

// Fills the user's database once: the conversation (topic id 1) with its messages,
// the newest last, and other conversations' messages.
void fillDatabase(MISSQLiteHandler& store, int64_t messages) {
    auto db = store.db();
    db->beginTransaction();
    db->executeUpdate("insert into topic_table (topic_id, topic_name, topic_receiver_id, topic_receiver_type, "
                      "topic_create_time, topic_is_top, topic_unread_count) values (1, '王妈妈', ?, 100, 0, 0, 0)",
                      {kReceiver});
    for (int64_t i = 0; i < messages + kOtherMessages; ++i) {
        const int64_t topicId = i < messages ? 1 : 2 + i % 7;
        db->executeUpdate("insert into message_table (message_originate_id, message_sender_id, message_topic_id, "
                          "message_content, message_content_type, message_receive_time, message_audio_len, "
                          "message_reply_state, message_reply_content, message_uid) values (?,?,?,?,1,?,0,2,'',?)",
                          {900000000 + i, userFor(messages), topicId, "明天上午九点家长会，请准时参加。",
                           1600000000.0 + static_cast<double>(i), "uid" + std::to_string(i)});
        const int64_t msgId = db->lastInsertRowId();
        db->executeUpdate("insert into message_state_table (message_id, message_terminate_id, "
                          "message_receiver_user_id, message_state) values (?,?,?,3)",
                          {msgId, 800000000 + i, kReceiver});
    }
    db->commit();
}

// Opens (and fills, the first time) the database of the conversation's size.
std::shared_ptr<MISSQLiteHandler> openDatabase(int64_t messages) {
    // Made before the first shared instance, so that it is still there when they go at
    // exit (the chat data handler stops observing then).
    platform::NotificationCenter::defaultCenter();
    // Both databases are made once and kept for the whole run (a benchmark runs its
    // function more than once); the folder goes at exit.
    static bool made = false;
    if (!made) {
        benchapp::useFreshAppRoot("mis-bench-chat-history");
        made = true;
    }
    static std::map<int64_t, bool> filled;
    auto store = MISSQLiteHandler::handler();
    store->setUserDBWithUserId(userFor(messages));
    if (!filled[messages]) {
        fillDatabase(*store, messages);
        filled[messages] = true;
    }
    // The receiver is a known contact, so every message is loaded with its receiver.
    auto contacts = MISContactDataHandler::handler();
    if (!contacts->getContact(kReceiver)) {
        auto parent = MISContactParent::create();
        parent->contactID = kReceiver;
        contacts->contactCache[kReceiver] = parent;
    }
    return store;
}

// An empty text when the page query reads through an index and sorts nothing; else
// the plan's offending line.
std::string pagePlanFault(MISSQLiteHandler& store) {
    auto rs = store.db()->executeQuery("explain query plan select * from message_table where message_topic_id = ? "
                                       "order by message_receive_time desc limit ? , 10",
                                       {int64_t{1}, int32_t{10}});
    while (rs && rs->next()) {
        const std::string detail = rs->stringForColumn("detail").value_or("");
        if (detail.rfind("SCAN", 0) == 0 || detail.find("TEMP B-TREE") != std::string::npos) return detail;
    }
    return {};
}

std::shared_ptr<MISTopic> conversation() {
    auto topic = MISTopic::initWithReceiverId(kReceiver, MISTopicReceiverType::Contact);
    topic->mTopicId = 1;
    return topic;
}

// The small conversation's time per page, for the large one to compare with.
std::map<std::string, double> smallSecondsPerPage;

void report(benchmark::State& state, const std::string& page, double seconds) {
    if (state.range(0) == kSmall)
        smallSecondsPerPage[page] = seconds;
    else if (smallSecondsPerPage.count(page) && smallSecondsPerPage[page] > 0)
        state.counters["x_small"] = seconds / smallSecondsPerPage[page];
    state.SetItemsProcessed(state.iterations() * MISMessageDataHandler::kHistoryPageSize);
}

void BM_NewestPage(benchmark::State& state) {
    auto store = openDatabase(state.range(0));
    if (const auto fault = pagePlanFault(*store); !fault.empty()) {
        state.SkipWithError(("the page query " + fault).c_str());
        return;
    }
    auto chat = MISMessageDataHandler::handler();
    auto topic = conversation();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        topic->mMsgs.clear();
        chat->loadTopicMsgs(topic);
        if (topic->mMsgs.size() != 10 || topic->mMsgs.back()->mReceivers.size() != 1) {
            state.SkipWithError("the page did not hold ten messages with their receivers");
            break;
        }
    }
    report(state, "newest",
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               double(state.iterations()));
}
BENCHMARK(BM_NewestPage)->ArgName("messages")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

void BM_NextPage(benchmark::State& state) {
    auto store = openDatabase(state.range(0));
    auto chat = MISMessageDataHandler::handler();
    auto topic = conversation();
    chat->loadTopicMsgs(topic);
    if (topic->mMsgs.size() != 10) {
        state.SkipWithError("the newest page did not hold ten messages");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Back to the newest page alone, then the page before it.
        topic->mMsgs.resize(10);
        if (chat->loadMoreMsg(topic) != 10 || topic->mMsgs.back()->mReceivers.size() != 1) {
            state.SkipWithError("the page did not hold ten messages with their receivers");
            break;
        }
    }
    report(state, "next",
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
               double(state.iterations()));
}
BENCHMARK(BM_NextPage)->ArgName("messages")->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

} // namespace
