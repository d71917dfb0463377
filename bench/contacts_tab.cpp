// The contacts page in a window over 500 and over 5,000 contacts (for 5,000: 1,000
// children with two parents each, 2,000 students and 1,000 teachers; a tenth of that
// for 500), side by side: a rebuild as a notification asks for it (the contacts
// classified, bucketed and sorted, the list reloaded) followed by a scroll to the end,
// and one keystroke of a search (the folded search over the contacts and the results
// redrawn). The work grows with the contacts and no faster: each 5,000 run reports its
// time as a multiple of the 500 one's ("x_500"); the goal is at most 12.
#include "Contacts/MISContactsViewController.h"

#include "Core/MISSetting.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactStudent.h"
#include "Data/Contacts/MISContactTeacher.h"
#include "Platform/DispatchQueue.h"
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
#include <map>
#include <string>

namespace {

using ContactsBench = benchapp::UserStack;

ContactsBench& contactsBench() {
    static ContactsBench bench = benchapp::signedInUserStack("mis-bench-contacts-tab");
    return bench;
}

std::string contactsPinyin(int64_t i, const char* role) {
    static const char* kSyllables[] = {"zhang", "wang", "li", "zhao", "chen", "liu", "yang", "huang", "zhou", "wu",
                                       "xu", "sun", "ma", "zhu", "hu", "guo", "he", "lin", "luo", "gao"};
    if (i % 97 == 0) return "#" + std::to_string(i);
    if (i % 89 == 0) return std::to_string(i);
    return std::string(kSyllables[i % 20]) + role + std::to_string(i);
}

// `count` contacts: two fifths parents (two of each child), two fifths students, a fifth
// teachers, in the handler's order of a rebuild.
void setContactsTabContacts(int64_t count) {
    auto handler = MISContactDataHandler::handler();
    handler->contacts.clear();
    const int64_t children = count / 5;
    for (int64_t c = 0; c < children; ++c)
        for (int64_t k = 0; k < 2; ++k) {
            auto parent = MISContactParent::create();
            parent->contactID = 100000 + 2 * c + k;
            parent->contactRelaID = parent->contactID + 1000000;
            parent->contactType = 2;
            parent->contactName = "家长" + std::to_string(2 * c + k);
            parent->pinyinName = contactsPinyin(2 * c + k, "jiazhang");
            parent->childId = 500000 + c;
            parent->childName = "孩子" + std::to_string(c);
            handler->contacts.push_back(parent);
        }
    for (int64_t i = 0; i < 2 * children; ++i) {
        auto student = MISContactStudent::create();
        student->contactID = 200000 + i;
        student->contactType = 3;
        student->contactName = "学生" + std::to_string(i);
        student->pinyinName = contactsPinyin(i, "xuesheng");
        handler->contacts.push_back(student);
    }
    for (int64_t i = 0; i < children; ++i) {
        auto teacher = MISContactTeacher::create();
        teacher->contactID = 300000 + i;
        teacher->contactType = 1;
        teacher->contactName = "老师" + std::to_string(i);
        teacher->pinyinName = contactsPinyin(i, "laoshi");
        teacher->signature = i % 10 == 0 ? "用心陪伴每一个孩子" : "";
        handler->contacts.push_back(teacher);
    }
}

std::map<std::string, std::map<int64_t, double>> contactsTabSeconds;

void contactsTabReport(benchmark::State& state, const std::string& name, int64_t count, double seconds) {
    contactsTabSeconds[name][count] = seconds;
    const auto& runs = contactsTabSeconds[name];
    if (count != 500 && runs.count(500) && runs.at(500) > 0) state.counters["x_500"] = seconds / runs.at(500);
}

std::shared_ptr<MISContactsViewController> openContactsTab(ContactsBench& b) {
    auto page = MISContactsViewController::create();
    b.stack->pushViewController(page, false);
    b.window->layoutIfNeeded();
    return page;
}

void closeContactsTab(ContactsBench& b) {
    b.stack->popToRootViewControllerAnimated(false);
    platform::RunLoop::main().drain();
}

void BM_ContactsReload(benchmark::State& state) {
    auto& b = contactsBench();
    const int64_t count = state.range(0);
    setContactsTabContacts(count);
    auto page = openContactsTab(b);
    auto list = page->table();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        page->updateContactList();
        list->setContentOffset({0, 0});
        b.window->layoutIfNeeded();
        const double end = std::max(0.0, list->contentSize().height - list->bounds().height());
        list->setContentOffset({0, end});
        b.window->layoutIfNeeded();
        benchmark::DoNotOptimize(list->visibleCells().size());
    }
    const double seconds = benchapp::secondsSince(start) / double(state.iterations());
    if (page->sections().size() < 3 || list->visibleCells().empty()) state.SkipWithError("the page showed no rows");
    closeContactsTab(b);
    contactsTabReport(state, "reload", count, seconds);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_ContactsSearch(benchmark::State& state) {
    auto& b = contactsBench();
    const int64_t count = state.range(0);
    setContactsTabContacts(count);
    auto page = openContactsTab(b);
    const double seconds = benchsearch::typeKeystrokes(state, *page);
    closeContactsTab(b);
    contactsTabReport(state, "search", count, seconds);
    state.SetItemsProcessed(state.iterations() * count);
}

// The small one first, so the large one can compare; the two kinds interleaved.
BENCHMARK(BM_ContactsReload)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContactsSearch)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
