// A reply of the notice-contacts service, as the notice handler takes it for the chosen
// identity of a signed-in teacher: only a JSON object with a "groups" array may replace
// the stored tree, which is then rebuilt from the store into two lists per school. No
// input may crash, hang or read out of bounds; a rebuilt school keeps its teacher groups
// and its classes apart; the tree of every input is gone again after the sign-out step.
#include "FuzzApp.h"

#include "Data/Notices/MISMasterClassGroup.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Data/Notices/MISMasterSchoolGroup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
constexpr int64_t kZuqId = 880001;

void check(bool holds) {
    if (!holds) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzapp::signInWithIdentity(kZuqId);
    auto handler = MISMasterNoticeHandler::handler();
    handler->noticeContactsReplyReceived(std::string(reinterpret_cast<const char*>(data), size), kZuqId);
    for (const auto& school : handler->masterSchools) {
        check(school && school->sortedGroups());
        for (const auto& group : school->sortedGroups()->teacherGroups) check(group && !group->isClass());
        for (const auto& group : school->sortedGroups()->classes) check(group && group->isClass());
        check(handler->masterSchoolsCache.count(school->schoolId) == 1);
    }
    handler->logout();
    check(handler->masterSchools.empty());
    fuzzapp::settle();
    return 0;
}
