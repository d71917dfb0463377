#pragma once
// The UITableView(HiddenExtraCellLine) category: no separator lines below the last row.
#include <memory>

namespace platform::ui {
class UITableView;
}

namespace HiddenExtraCellLine {

// A new, empty, clear view becomes the table's footer.
void setExtraCellLineHidden(const std::shared_ptr<platform::ui::UITableView>& table);

} // namespace HiddenExtraCellLine
