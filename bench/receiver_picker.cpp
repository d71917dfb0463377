// The person picker of the message tab over 500 contacts in 10 classes and over 5,000 in
// 100 classes (50 a class; pinyin names spread over the letters, "#" and others), side by
// side: opening the page in a window (pushed, the sections built, the list laid out and
// drawn), one keystroke of a search (the folded search over the filter and the results
// redrawn), and one tick with its count over every contact and the row redrawn. The work
// grows with the contacts and no faster: each 5,000 run reports its time as a multiple of
// the 500 one's ("x_500"); the goal is at most 12.
#include "Pickers/MISMessageMultiSelectContactUserViewController.h"

#include "Core/MISSetting.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactParent.h"
#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Paths.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIWindow.h"
#include "Shell/MISNavigationViewController.h"
#include "Shell/MISViewController.h"
#include "Store/MISSQLiteHandler.h"

#include "BenchSearch.h"
#include "BenchUserStack.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

using Picker = MISMessageMultiSelectContactUserViewController;


using ReceiverBench = benchapp::UserStack;

ReceiverBench& receiverBench() {
    static ReceiverBench bench = benchapp::signedInUserStack("mis-bench-receiver-picker");
    return bench;
}

// `count` parents, 50 a class, with pinyin names over "a"…"z", "#" and digits, and
// Chinese shown names; every tenth with a signature of two classes.
void setReceiverContacts(int64_t count) {
    auto handler = MISContactDataHandler::handler();
    handler->contacts.clear();
    handler->classes.clear();
    static const char* kSyllables[] = {"zhang", "wang", "li", "zhao", "chen", "liu", "yang", "huang", "zhou", "wu",
                                       "xu", "sun", "ma", "zhu", "hu", "guo", "he", "lin", "luo", "gao"};
    std::shared_ptr<MISContactGroupClass> cls;
    for (int64_t i = 0; i < count; ++i) {
        if (i % 50 == 0) {
            cls = MISContactGroupClass::create();
            cls->groupId = 1000 + i / 50;
            cls->groupName = "三年级" + std::to_string(i / 50) + "班";
            handler->classes.push_back(cls);
        }
        auto parent = MISContactParent::create();
        parent->contactID = 10000 + i;
        parent->contactType = 2;
        parent->contactName = "家长" + std::to_string(i);
        const std::string syllable = kSyllables[i % 20];
        parent->pinyinName = i % 97 == 0 ? "#" + std::to_string(i) : i % 89 == 0 ? std::to_string(i) : syllable + "jiazhang" + std::to_string(i);
        if (i % 10 == 0) parent->childClassInfo = {"三年级-" + cls->groupName, "一年级-一班"};
        handler->contacts.push_back(parent);
        cls->users.push_back(parent);
    }
}

std::map<std::string, std::map<int64_t, double>> receiverSeconds;

void reportAgainstSmall(benchmark::State& state, const std::string& name, int64_t count, double seconds) {
    receiverSeconds[name][count] = seconds;
    const auto& runs = receiverSeconds[name];
    if (count != 500 && runs.count(500) && runs.at(500) > 0) state.counters["x_500"] = seconds / runs.at(500);
}

// The page pushed and shown, its list laid out in the window.
std::shared_ptr<Picker> openReceiverPicker(ReceiverBench& b) {
    auto page = Picker::create();
    page->setPipeType(5);
    b.stack->pushViewController(page, false);
    b.window->layoutIfNeeded();
    return page;
}

void closeReceiverPicker(ReceiverBench& b) {
    b.stack->popToRootViewControllerAnimated(false);
    platform::RunLoop::main().drain();
}

void BM_ReceiverPickerOpen(benchmark::State& state) {
    auto& b = receiverBench();
    const int64_t count = state.range(0);
    setReceiverContacts(count);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto page = openReceiverPicker(b);
        benchmark::DoNotOptimize(page->table()->visibleCells().size());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (page->sections().empty() || page->table()->visibleCells().empty()) {
            state.SkipWithError("the page showed no rows");
            return;
        }
        state.PauseTiming();
        closeReceiverPicker(b);
        state.ResumeTiming();
    }
    reportAgainstSmall(state, "open", count, seconds / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ReceiverPickerSearch(benchmark::State& state) {
    auto& b = receiverBench();
    const int64_t count = state.range(0);
    setReceiverContacts(count);
    auto page = openReceiverPicker(b);
    const double seconds = benchsearch::typeKeystrokes(state, *page);
    closeReceiverPicker(b);
    reportAgainstSmall(state, "search", count, seconds);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ReceiverPickerTick(benchmark::State& state) {
    auto& b = receiverBench();
    const int64_t count = state.range(0);
    setReceiverContacts(count);
    auto page = openReceiverPicker(b);
    // A tenth of the persons ticked already, so the count has a list to build.
    for (int64_t i = 0; i < count; i += 10) MISContactDataHandler::handler()->contacts[size_t(i)]->checked = true;
    auto list = page->table();
    const auto ip = platform::ui::NSIndexPath::indexPathForRow(0, 1);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        page->didSelectRowAtIndexPath(*list, ip);
        benchmark::DoNotOptimize(page->selectCount());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    if (page->selectCount() < count / 10) state.SkipWithError("the tick did not count the ticked persons");
    closeReceiverPicker(b);
    reportAgainstSmall(state, "tick", count, seconds);
    state.SetItemsProcessed(state.iterations() * count);
}

// The small one first, so the large one can compare.
BENCHMARK(BM_ReceiverPickerOpen)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReceiverPickerSearch)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReceiverPickerTick)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
