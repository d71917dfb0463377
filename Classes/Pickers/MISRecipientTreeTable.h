#pragma once
// The table side of a recipient tree, shared by the pages that show one (the notice home
// page and "修改联系人"): the three tree rows registered under their identifiers, a row
// dequeued and filled for its node with its check image wired to the selection, the
// row heights, and a tap (a member row checks, any other row expands or collapses).
#include "Platform/ui/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class UITableView;
class UITableViewCell;
} // namespace platform::ui

class MISRecipientTreeSelection;

namespace MISRecipientTreeTable {

void registerRows(platform::ui::UITableView& table);
std::shared_ptr<platform::ui::UITableViewCell> cellForRow(platform::ui::UITableView& table,
                                                          const std::shared_ptr<MISRecipientTreeSelection>& selection,
                                                          const platform::ui::NSIndexPath& ip);
double heightForRow(const MISRecipientTreeSelection& selection, const platform::ui::NSIndexPath& ip);
// Deselects the row, then checks a member or expands or collapses any other node; a row
// outside the selection's rows does nothing more.
void didSelectRow(platform::ui::UITableView& table, MISRecipientTreeSelection& selection,
                  const platform::ui::NSIndexPath& ip);
// Builds and flattens the tree of the selection's schools on a global queue, into a
// selection of its own that no table reads; then, on the main queue, the selection
// takes over the built top nodes and rows and `done` runs. Nothing when the selection
// is gone by then.
void buildInBackground(const std::shared_ptr<MISRecipientTreeSelection>& selection, std::function<void()> done);
// Rows of section 0.
std::vector<platform::ui::NSIndexPath> indexPaths(const std::vector<int64_t>& rows);

} // namespace MISRecipientTreeTable
