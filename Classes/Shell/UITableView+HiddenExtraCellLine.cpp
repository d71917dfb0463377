/*
 * Gives a table an empty footer, which stops a plain table from drawing separators for the unused
 * space below its rows.
 */
#include "Shell/UITableView+HiddenExtraCellLine.h"

#include "Platform/ui/UITableView.h"

using namespace platform::ui;

namespace HiddenExtraCellLine {

void setExtraCellLineHidden(const std::shared_ptr<UITableView>& table) {
    if (!table) return;
    auto footer = UIView::create();
    footer->setBackgroundColor(UIColor::clearColor());
    table->setTableFooterView(footer);
}

} // namespace HiddenExtraCellLine
