// One chat message stored per commit, as chat stores each message as it comes: the
// rollback journal with full syncing (how SQLite opens a file by default) against
// the write-ahead log with NORMAL syncing that every connection of the store uses.
// Both run on a real file in the temporary folder, one after the other in one run.
#include "Store/MISDatabase.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/Clock.h"
#include "Platform/Paths.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

std::filesystem::path benchRoot() { return std::filesystem::temp_directory_path() / "mis-bench-store-commit"; }

enum Journal : int64_t { kRollbackJournalFull = 0, kWriteAheadNormal = 1 };

void BM_OneMessagePerCommit(benchmark::State& state) {
    std::filesystem::remove_all(benchRoot());
    platform::paths::setRoot(benchRoot().string());
    MISSQLiteHandler store;
    store.setUserDBWithUserId(1);
    auto db = store.db();
    if (state.range(0) == kRollbackJournalFull) {
        db->executeUpdate("pragma journal_mode = delete");
        db->executeUpdate("pragma synchronous = full");
        state.SetLabel("rollback journal, synchronous FULL");
    } else {
        state.SetLabel("write-ahead log, synchronous NORMAL");
    }

    int64_t id = 0;
    for (auto _ : state) {
        ++id;
        bool stored = db->beginTransaction();
        stored = db->executeUpdate("insert into message_table (message_id, message_originate_id, message_sender_id, "
                          "message_topic_id, message_content, message_content_type, message_receive_time, "
                          "message_audio_len, message_reply_state, message_reply_content, message_uid) "
                          "values (?,?,?,?,?,?,?,?,?,?,?)",
                          {id, 900000000 + id, int64_t{2001}, int64_t{7}, "明天上午九点家长会，请准时参加。",
                           int32_t{1}, platform::Date::now(), int32_t{0}, int32_t{0}, "",
                           std::string("e3b0c44298fc1c149afbf4c8996fb924") + std::to_string(id)}) && stored;
        if (!db->commit() || !stored) {
            state.SkipWithError("a message was not stored");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    store.releaseUserDB();
    std::filesystem::remove_all(benchRoot());
}
BENCHMARK(BM_OneMessagePerCommit)
    ->ArgName("writeAheadNormal")
    ->Arg(kRollbackJournalFull)
    ->Arg(kWriteAheadNormal)
    ->UseRealTime() // the time goes to waiting for the disk, not to the CPU
    ->Unit(benchmark::kMicrosecond);

} // namespace
