// The notice recipient tree of a school of 3,000 parents (100 classes of 30, 20 teacher
// groups of 10) beside one of 300 (10 classes of 30, 2 teacher groups), in one run:
// building the selectable tree with its first rows (Build), and a check of
// "班级(全选)", which sets every class and member, recomputes the JSON, names and count
// and rebuilds the rows (Check). Both grow with the tree and no faster: the large school
// reports its time as a multiple of the small one's ("x_300"); the goal is at most 12.
#include "Data/Notices/MISContactTreeItem.h"
#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterContact.h"
#include "Data/Notices/MISMasterSchoolGroup.h"
#include "Pickers/MISRecipientTreeSelection.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

// A school sorted into its two lists, as the notice handler rebuilds it: parents / 30
// classes of 30 parents each, with ids above 2^32, and one teacher group of 10 for each
// 150 parents.
std::shared_ptr<MISMasterSchoolGroup> schoolOf(int64_t parents) {
    const int64_t base = int64_t(1) << 33;
    MISMasterSchoolGroup::SortedGroups sorted;
    for (int64_t g = 0; g < parents / 150; ++g) {
        auto group = MISMasterClassGroup::create();
        group->classId = 9000 + g;
        group->className = "教研组" + std::to_string(g + 1);
        group->classType = 2;
        for (int64_t t = 0; t < 10; ++t) {
            auto teacher = MISMasterContact::create();
            teacher->userId = 100000 + g * 10 + t;
            teacher->userName = "老师" + std::to_string(t + 1);
            group->members.push_back(teacher);
        }
        sorted.teacherGroups.push_back(group);
    }
    for (int64_t c = 0; c < parents / 30; ++c) {
        auto cls = MISMasterClassGroup::create();
        cls->classId = 5000 + c;
        cls->className = "三年级" + std::to_string(c + 1) + "班";
        cls->classType = 1;
        for (int64_t p = 0; p < 30; ++p) {
            auto parent = MISMasterContact::create();
            parent->userId = base + c * 30 + p;
            parent->childrenId = base * 2 + c * 30 + p;
            parent->userName = "家长" + std::to_string(p + 1);
            parent->avatar = "http://pics.example/avatar/" + std::to_string(p) + ".jpg";
            cls->members.push_back(parent);
        }
        sorted.classes.push_back(cls);
    }
    auto school = MISMasterSchoolGroup::create();
    school->schoolId = 3301;
    school->groups = std::move(sorted);
    return school;
}

std::map<std::string, std::map<int64_t, double>> treeSecondsPerRun;

void reportAgainstSmall(benchmark::State& state, const std::string& name, int64_t parents,
                        std::chrono::steady_clock::time_point start) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    auto& runs = treeSecondsPerRun[name];
    runs[parents] = seconds;
    if (parents != 300 && runs.count(300) && runs[300] > 0) state.counters["x_300"] = seconds / runs[300];
    state.SetItemsProcessed(state.iterations() * parents);
}

void BM_RecipientTreeBuild(benchmark::State& state) {
    const int64_t parents = state.range(0);
    const std::vector<std::shared_ptr<MISMasterSchoolGroup>> schools{schoolOf(parents)};
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto selection = MISRecipientTreeSelection::create();
        selection->schools = schools;
        selection->modelType = 1;
        selection->prepareData();
        selection->reloadItems();
        benchmark::DoNotOptimize(selection->items.data());
    }
    reportAgainstSmall(state, "build", parents, start);
}

void BM_RecipientTreeCheck(benchmark::State& state) {
    const int64_t parents = state.range(0);
    auto selection = MISRecipientTreeSelection::create();
    selection->schools = std::vector<std::shared_ptr<MISMasterSchoolGroup>>{schoolOf(parents)};
    selection->modelType = 1;
    selection->prepareData();
    selection->reloadItems();
    std::shared_ptr<MISContactTreeItem> classes;
    for (const auto& top : selection->topItems())
        if (top->itemType == MISRecipientTreeSelection::kKindParents) classes = top;
    if (!classes) {
        state.SkipWithError("no class list");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Checks and unchecks in turn; each is the whole walk.
        selection->checkItem(classes);
        benchmark::DoNotOptimize(selection->selectedIdsJSONString.data());
    }
    reportAgainstSmall(state, "check", parents, start);
}

// The small one first, so the large one can compare; again after it, so that a slow
// start of the machine shows in the repeat.
BENCHMARK(BM_RecipientTreeBuild)->Arg(300)->Arg(3000)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecipientTreeCheck)->Arg(300)->Arg(3000)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace
