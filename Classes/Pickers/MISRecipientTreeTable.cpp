/*
 * Fills, sizes and answers taps for the table rows of a recipient tree, and builds that tree off
 * the main queue. The functions keep no state of their own: a row number indexes the selection's
 * `items`, and the node's `type` picks the cell class, the height and the effect of a tap.
 * registerRows has to run on a table before cellForRow dequeues from it. Checks go from a check
 * image or a member row's tap to checkItem.
 */
#include "Pickers/MISRecipientTreeTable.h"

#include "Data/Notices/MISContactTreeItem.h"
#include "Pickers/MISContactClassCheckCell.h"
#include "Pickers/MISContactSchoolCheckCell.h"
#include "Pickers/MISContactUserCheckCell.h"
#include "Pickers/MISRecipientTreeSelection.h"

#include "Platform/DispatchQueue.h"
#include "Platform/ui/UITableView.h"

using namespace platform::ui;

namespace MISRecipientTreeTable {

void registerRows(UITableView& table) {
    table.registerClass<MISContactSchoolCheckCell>(MISContactCheckCell::reuseIdentifier<MISContactSchoolCheckCell>());
    table.registerClass<MISContactClassCheckCell>(MISContactCheckCell::reuseIdentifier<MISContactClassCheckCell>());
    table.registerClass<MISContactUserCheckCell>(MISContactCheckCell::reuseIdentifier<MISContactUserCheckCell>());
}

std::shared_ptr<UITableViewCell> cellForRow(UITableView& table, const std::shared_ptr<MISRecipientTreeSelection>& selection,
                                            const NSIndexPath& ip) {
    // `at` throws for a row outside `items`, so the table's row count has to match this list.
    const auto& item = selection->items.at(static_cast<size_t>(ip.row));
    std::string identifier;
    switch (item->type) {
    case MISRecipientTreeSelection::kLevelTop:
        identifier = MISContactCheckCell::reuseIdentifier<MISContactSchoolCheckCell>();
        break;
    case MISRecipientTreeSelection::kLevelGroup:
        identifier = MISContactCheckCell::reuseIdentifier<MISContactClassCheckCell>();
        break;
    default: identifier = MISContactCheckCell::reuseIdentifier<MISContactUserCheckCell>(); break;
    }
    auto cell = std::static_pointer_cast<MISContactCheckCell>(table.dequeueReusableCellWithIdentifier(identifier, ip));
    cell->updateCellWithObj(item);
    // The table keeps cells for reuse, so the block holds the selection and the node weakly: it
    // keeps no old tree alive, and a tap after either is gone does nothing.
    std::weak_ptr<MISRecipientTreeSelection> weakSelection = selection;
    std::weak_ptr<MISContactTreeItem> weakItem = item;
    cell->checkedBlock = [weakSelection, weakItem] {
        auto owner = weakSelection.lock();
        auto node = weakItem.lock();
        if (owner && node) owner->checkItem(node);
    };
    return cell;
}

double heightForRow(const MISRecipientTreeSelection& selection, const NSIndexPath& ip) {
    switch (selection.items.at(static_cast<size_t>(ip.row))->type) {
    case MISRecipientTreeSelection::kLevelTop: return MISContactSchoolCheckCell::heightForCell();
    case MISRecipientTreeSelection::kLevelGroup: return MISContactClassCheckCell::heightForCell();
    default: return MISContactUserCheckCell::heightForCell();
    }
}

void didSelectRow(UITableView& table, MISRecipientTreeSelection& selection, const NSIndexPath& ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (ip.row < 0 || ip.row >= static_cast<int64_t>(selection.items.size())) return;
    // A copy of the pointer, not a reference: checkItem rebuilds `items`, which would leave a
    // reference into the list dangling.
    const auto item = selection.items[static_cast<size_t>(ip.row)];
    if (item->type == MISRecipientTreeSelection::kLevelMember)
        selection.checkItem(item);
    else
        selection.operateItemAtIndexPath(ip.row);
}

void buildInBackground(const std::shared_ptr<MISRecipientTreeSelection>& selection, std::function<void()> done) {
    // The school list is copied here, before the queue hop, so the background work does not read
    // the live selection. Its elements still point to the same shared objects.
    auto building = MISRecipientTreeSelection::create();
    building->schools = selection->schools;
    building->modelType = selection->modelType;
    std::weak_ptr<MISRecipientTreeSelection> weak = selection;
    platform::DispatchQueue::global()->async([building, weak, done = std::move(done)] {
        building->prepareData();
        building->reloadItems();
        platform::DispatchQueue::main()->async([building, weak, done] {
            auto target = weak.lock();
            if (!target) return;
            // Nodes and rows change hands in one main-queue block, so no table sees new nodes with
            // old rows. The selection's `memberType` and last result stay as they were.
            target->schools = std::move(building->schools);
            target->items = std::move(building->items);
            if (done) done();
        });
    });
}

std::vector<NSIndexPath> indexPaths(const std::vector<int64_t>& rows) {
    std::vector<NSIndexPath> paths;
    paths.reserve(rows.size());
    for (int64_t row : rows) paths.push_back(NSIndexPath::indexPathForRow(row, 0));
    return paths;
}

} // namespace MISRecipientTreeTable
