// The notice recipient tree as a teacher works with it: the input is a reply of the
// notice-contacts service, a zero byte, then the teacher's steps. The reply goes through
// the notice handler (stored and rebuilt for the chosen identity), the selection builds
// its tree from it for a kind the first step byte picks, and each following pair of
// bytes expands, collapses or checks a row or any node. After the build and after every
// step the selection's invariants hold: the rows are the walk of the expanded tree, a
// node with children is checked exactly when they all are, every checked node is of the
// chosen kind and the kind is 0 exactly when nothing is checked, and the receiver-ID
// JSON is an object of exactly the four arrays of 64-bit integers.
#include "FuzzApp.h"

#include "Core/MISJSON.h"
#include "Data/Notices/MISContactTreeItem.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Pickers/MISRecipientTreeSelection.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr int64_t kZuqId = 880001;

void check(bool holds) {
    if (!holds) std::abort();
}

using Item = MISRecipientTreeSelection::Item;

// Every node of the tree, parents before children.
void everyNode(const Item& item, std::vector<Item>& out) {
    out.push_back(item);
    for (const auto& child : item->subItems) everyNode(child, out);
}

void checkInvariants(const MISRecipientTreeSelection& s, bool resultIsCurrent) {
    MISRecipientTreeSelection::ItemList walk;
    for (const auto& top : s.topItems()) MISRecipientTreeSelection::recursiveAddItem(top, walk);
    check(walk == s.items);

    std::vector<Item> nodes;
    for (const auto& top : s.topItems()) everyNode(top, nodes);
    bool anyChecked = false;
    for (const auto& n : nodes) {
        if (!n->subItems.empty()) {
            bool all = true;
            for (const auto& c : n->subItems) all = all && c->isChecked;
            check(n->isChecked == all);
        }
        if (n->isChecked) {
            anyChecked = true;
            check(static_cast<uint64_t>(n->itemType) == s.memberType);
        }
    }
    check((s.memberType == 0) == !anyChecked);
    if (!resultIsCurrent) return;

    check((s.selectedUsersCount == 0) == !anyChecked);
    auto parsed = MISJSON::JSONObject(s.selectedIdsJSONString);
    check(parsed && parsed->is_object() && parsed->size() == 4);
    for (const char* key : {"classIds", "members", "childrens", "groupIds"}) {
        auto found = parsed->find(key);
        check(found != parsed->end() && found->is_array());
        for (const auto& id : *found) check(id.is_number_integer());
    }
    check((*parsed)["members"].size() == (*parsed)["childrens"].size());
    // The keys in their written order.
    check(s.selectedIdsJSONString.rfind("{\"classIds\":[", 0) == 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string reply = input.substr(0, cut);
    const std::string steps = cut == std::string::npos ? std::string() : input.substr(cut + 1);

    fuzzapp::signInWithIdentity(kZuqId);
    auto handler = MISMasterNoticeHandler::handler();
    handler->noticeContactsReplyReceived(reply, kZuqId);

    auto selection = MISRecipientTreeSelection::create();
    selection->schools = handler->masterSchools;
    static const int64_t kKinds[] = {1, 2, 4};
    selection->modelType = steps.empty() ? 1 : kKinds[static_cast<uint8_t>(steps[0]) % 3];
    selection->prepareData();
    selection->reloadItems();
    checkInvariants(*selection, false);
    selection->calcCheckedResult();
    checkInvariants(*selection, true);

    bool resultIsCurrent = true;
    for (size_t i = 1; i + 1 < steps.size(); i += 2) {
        const uint8_t step = static_cast<uint8_t>(steps[i]);
        const uint8_t arg = static_cast<uint8_t>(steps[i + 1]);
        const int64_t rows = static_cast<int64_t>(selection->items.size());
        // Row numbers one past the end (and a negative one) must be refused quietly.
        const int64_t row = arg == 255 ? -1 : static_cast<int64_t>(arg) % (rows + 1);
        switch (step % 5) {
        case 0: selection->operateItemAtIndexPath(row); break;
        case 1: selection->expandItemAtIndexPath(row); break;
        case 2: selection->collapsItemAtIndexPath(row); break;
        case 3:
            if (rows > 0) {
                selection->checkItem(selection->items[static_cast<size_t>(arg) % static_cast<size_t>(rows)]);
                resultIsCurrent = true;
            }
            break;
        default: {
            // Any node, shown or not.
            std::vector<Item> nodes;
            for (const auto& top : selection->topItems()) everyNode(top, nodes);
            if (!nodes.empty()) {
                selection->checkItem(nodes[static_cast<size_t>(arg) % nodes.size()]);
                resultIsCurrent = true;
            }
            break;
        }
        }
        checkInvariants(*selection, resultIsCurrent);
    }

    handler->logout();
    fuzzapp::settle();
    return 0;
}
