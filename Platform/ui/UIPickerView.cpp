/*
 * Asks the data source afresh for every count and stores only the chosen row of each wheel. Since
 * the counts can change between calls, stored rows are fitted to them when a wheel reloads and
 * fitted again when a chosen row is read. Picks made in code and by a person both end in
 * selectRow, and only the person's path goes on to the delegate.
 */
#include "Platform/ui/UIPickerView.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<UIPickerView> UIPickerView::create() { return ui::create<UIPickerView>(); }

std::shared_ptr<UIPickerView> UIPickerView::initWithFrame(const CGRect& frame) {
    auto p = create();
    p->setFrame(frame);
    return p;
}

void UIPickerView::initialize() {
    UIView::initialize();
    setFrame(CGRect{{0, 0}, {320, 216}});
}

void UIPickerView::setDataSource(const std::shared_ptr<UIPickerViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    // Fits the stored rows to the new source at once. With a null source there are no wheels to
    // visit, so the stored rows stay as they were.
    reloadAllComponents();
}

void UIPickerView::setDelegate(const std::shared_ptr<UIPickerViewDelegate>& delegate) { delegate_ = delegate; }

int64_t UIPickerView::numberOfComponents() const {
    auto source = dataSource();
    if (!source) return 0;
    // The data source is handed a picker it may not keep: the caller's own.
    return std::max<int64_t>(0, source->numberOfComponentsInPickerView(const_cast<UIPickerView&>(*this)));
}

int64_t UIPickerView::numberOfRowsInComponent(int64_t component) const {
    auto source = dataSource();
    if (!source || component < 0 || component >= numberOfComponents()) return 0;
    return std::max<int64_t>(0, source->numberOfRowsInComponent(const_cast<UIPickerView&>(*this), component));
}

void UIPickerView::reloadAllComponents() {
    const int64_t count = numberOfComponents();
    for (int64_t c = 0; c < count; ++c) reloadComponent(c);
}

void UIPickerView::reloadComponent(int64_t component) {
    if (component < 0 || component >= numberOfComponents()) return;
    const size_t index = static_cast<size_t>(component);
    if (selected_.size() <= index) selected_.resize(index + 1, 0);
    const int64_t rows = numberOfRowsInComponent(component);
    // With 3 rows left, a stored 5 becomes 2. With no rows it becomes -1, which the next line
    // turns into 0 on a reload that finds rows again.
    if (selected_[index] >= rows) selected_[index] = rows - 1;
    if (selected_[index] < 0 && rows > 0) selected_[index] = 0;
}

void UIPickerView::selectRow(int64_t row, int64_t component, bool) {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return;
    const size_t index = static_cast<size_t>(component);
    // Grows the list as far as this wheel; earlier wheels that were not listed get row 0, the same
    // row they had by default.
    if (selected_.size() <= index) selected_.resize(index + 1, 0);
    selected_[index] = row;
}

int64_t UIPickerView::selectedRowInComponent(int64_t component) const {
    const int64_t rows = numberOfRowsInComponent(component);
    if (rows == 0) return -1;
    const size_t index = static_cast<size_t>(component);
    // The list can be shorter than the wheel count, and the source can shrink without a reload.
    // With 3 rows, a stored 5 reads as 2 here while the list itself keeps 5.
    const int64_t row = index < selected_.size() ? selected_[index] : 0;
    return std::clamp<int64_t>(row, 0, rows - 1);
}

std::optional<std::string> UIPickerView::titleForRow(int64_t row, int64_t component) const {
    auto d = delegate();
    if (!d || row < 0 || row >= numberOfRowsInComponent(component)) return std::nullopt;
    return d->titleForRow(const_cast<UIPickerView&>(*this), row, component);
}

void UIPickerView::describe(Description& d) const {
    d.kind = "picker";
    d.leaf = true;
    std::string text;
    const int64_t count = numberOfComponents();
    for (int64_t c = 0; c < count; ++c) {
        if (c > 0) text += " | ";
        const int64_t row = selectedRowInComponent(c);
        // An empty wheel prints "-" and a row without a title "?", so three wheels may read "Red |
        // - | ?".
        text += row < 0 ? std::string("-") : titleForRow(row, c).value_or("?");
    }
    if (count > 0) d.text = text;
}

bool UIPickerView::userSelectRowInternal(int64_t row, int64_t component) {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return false;
    // Stored before the delegate is told, so that selectedRowInComponent already gives the new row
    // inside didSelectRow.
    selectRow(row, component);
    // The delegate may let go of the picker.
    auto self = shared_from_this();
    if (auto d = delegate()) d->didSelectRow(*this, row, component);
    return true;
}

} // namespace platform::ui
