// The current user's store paths: the save on every move to the background (one
// statement per column, no transaction) and the read at launch (open the user
// database and copy both single-row tables).
#include "Core/MISSetting.h"

#include "Data/Contacts/MISTeachInfo.h"
#include "Platform/Clock.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/Singletons.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/SignIn/MISUserActiveProtocol.h"
#include "Store/MISSQLiteHandler.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

std::filesystem::path benchRoot() { return std::filesystem::temp_directory_path() / "mis-bench-setting"; }

// A fresh app with one activated teacher who taught `classes` classes.
std::shared_ptr<MISSetting> activatedTeacher(int classes) {
    platform::Singletons::resetAll();
    platform::NotificationCenter::defaultCenter().reset();
    std::filesystem::remove_all(benchRoot());
    platform::paths::setRoot(benchRoot().string());
    auto setting = MISSetting::sharedSetting();
    auto reply = std::make_shared<MISUserActiveProtocol>();
    reply->userId = 42;
    reply->role = 1;
    reply->userName = "王老师";
    for (int i = 0; i < classes; ++i) {
        auto t = MISTeachInfo::create();
        t->teachClassName = "一年级" + std::to_string(i) + "班";
        t->subjectName = "语文";
        reply->teachInfos.push_back(t);
    }
    setting->phoneNumber = "13800000001";
    setting->password = "pa55word";
    setting->loginDate = platform::Date::now();
    platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyUserActive, reply);
    setting->loginSucess();
    return setting;
}

void BM_SaveToDB(benchmark::State& state) {
    auto setting = activatedTeacher(static_cast<int>(state.range(0)));
    for (auto _ : state) setting->saveToDB();
    platform::Singletons::resetAll();
    std::filesystem::remove_all(benchRoot());
}
BENCHMARK(BM_SaveToDB)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ReadAtLaunch(benchmark::State& state) {
    activatedTeacher(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        platform::Singletons::resetAll();
        platform::NotificationCenter::defaultCenter().reset();
        benchmark::DoNotOptimize(MISSetting::sharedSetting());
    }
    platform::Singletons::resetAll();
    std::filesystem::remove_all(benchRoot());
}
BENCHMARK(BM_ReadAtLaunch)->Arg(10)->Unit(benchmark::kMillisecond);

} // namespace
