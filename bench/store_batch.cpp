// The store's write paths at the sizes a teacher's data reaches: opening a user
// database (45 tables created if missing) and replacing a table with a batch of
// a few hundred rows in one transaction.
#include "Store/MISSQLiteHandler.h"

#include "Data/Contacts/MISTeachInfo.h"
#include "Platform/Paths.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

std::filesystem::path benchRoot() { return std::filesystem::temp_directory_path() / "mis-bench-store"; }

void freshRoot() {
    std::filesystem::remove_all(benchRoot());
    platform::paths::setRoot(benchRoot().string());
}

void BM_OpenUserDatabase(benchmark::State& state) {
    freshRoot();
    MISSQLiteHandler store;
    for (auto _ : state) store.setUserDBWithUserId(1);
    store.releaseUserDB();
    std::filesystem::remove_all(benchRoot());
}
BENCHMARK(BM_OpenUserDatabase)->Unit(benchmark::kMillisecond);

void BM_ReplaceTeachingInformation(benchmark::State& state) {
    freshRoot();
    MISSQLiteHandler store;
    store.setUserDBWithUserId(1);
    std::vector<std::shared_ptr<MISTeachInfo>> rows;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto row = MISTeachInfo::create();
        row->leadClassName = "一年级" + std::to_string(i) + "班";
        row->teachClassName = row->leadClassName;
        row->subjectName = "语文";
        row->schoolName = "实验小学";
        rows.push_back(row);
    }
    for (auto _ : state) store.insertTeacherInfos(rows);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    store.releaseUserDB();
    std::filesystem::remove_all(benchRoot());
}
BENCHMARK(BM_ReplaceTeachingInformation)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
