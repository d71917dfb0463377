#pragma once
// A table of sections and rows (a scroll view). Content: the table header (its height
// when it was set), then per section its header, rows and footer, then the table footer.
// reloadData is synchronous: visible cells and headers are queued for reuse; the data
// source is asked for the section count (default 1), row counts, titles and index titles,
// the delegate for the heights; the content size is set; then each visible row in order
// gets cellForRowAtIndexPath and willDisplayCell, then the visible headers and footers.
// A table never loaded loads at its first layout in a window. Scrolling recycles cells.
// Row taps: willSelectRowAtIndexPath (may redirect, or refuse with nullopt), the row is
// selected, didSelectRowAtIndexPath. Selection from code calls no delegate.
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UITableViewCell.h"

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform::ui {

class UITableView;
class UITableViewHeaderFooterView;

enum class UITableViewStyle { Plain, Grouped };
enum class UITableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
enum class UITableViewScrollPosition { None, Top, Middle, Bottom };
enum class UITableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual int64_t numberOfRowsInSection(UITableView&, int64_t section) { (void)section; return 0; }
    virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView&, const NSIndexPath&) { return nullptr; }
    virtual std::optional<int64_t> numberOfSectionsInTableView(UITableView&) { return std::nullopt; }
    virtual std::optional<std::string> titleForHeaderInSection(UITableView&, int64_t) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(UITableView&, int64_t) { return std::nullopt; }
    // Default: every row can be edited (a selection mark in editing; a swipe where the
    // data source also commits deletions, below).
    virtual std::optional<bool> canEditRowAtIndexPath(UITableView&, const NSIndexPath&) { return std::nullopt; }
    virtual std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(UITableView&) { return std::nullopt; }
    virtual std::optional<int64_t> sectionForSectionIndexTitle(UITableView&, const std::string& title, int64_t index) {
        (void)title, (void)index;
        return std::nullopt;
    }
};

// Adopted, besides UITableViewDataSource, by a data source that commits a row's editing
// (the 删除 of a swiped row). A phone offers a row's swipe to delete only on a table whose
// data source implements the commit, whatever canEditRowAtIndexPath answers; a table whose
// data source deletes nothing offers no swipe at all.
class UITableViewCommitEditing {
public:
    virtual ~UITableViewCommitEditing() = default;
    virtual void commitEditingStyle(UITableView&, UITableViewCellEditingStyle, const NSIndexPath&) = 0;
};

class UITableViewDelegate : public UIScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(UITableView&, int64_t) { return std::nullopt; }
    virtual std::optional<double> heightForFooterInSection(UITableView&, int64_t) { return std::nullopt; }
    virtual std::shared_ptr<UIView> viewForHeaderInSection(UITableView&, int64_t) { return nullptr; }
    virtual std::shared_ptr<UIView> viewForFooterInSection(UITableView&, int64_t) { return nullptr; }
    virtual void willDisplayCell(UITableView&, const std::shared_ptr<UITableViewCell>&, const NSIndexPath&) {}
    virtual void didEndDisplayingCell(UITableView&, const std::shared_ptr<UITableViewCell>&, const NSIndexPath&) {}
    virtual void willDisplayHeaderView(UITableView&, const std::shared_ptr<UIView>&, int64_t) {}
    virtual std::optional<bool> shouldHighlightRowAtIndexPath(UITableView&, const NSIndexPath&) { return std::nullopt; }
    // The row to select instead, or nullopt to refuse (the default selects the row tapped).
    virtual std::optional<NSIndexPath> willSelectRowAtIndexPath(UITableView&, const NSIndexPath& ip) { return ip; }
    virtual void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual std::optional<NSIndexPath> willDeselectRowAtIndexPath(UITableView&, const NSIndexPath& ip) { return ip; }
    virtual void didDeselectRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual std::optional<UITableViewCellEditingStyle> editingStyleForRowAtIndexPath(UITableView&, const NSIndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&,
                                                                                         const NSIndexPath&) {
        return std::nullopt;
    }
    virtual void willBeginEditingRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual void didEndEditingRowAtIndexPath(UITableView&, const NSIndexPath&) {}
    virtual void accessoryButtonTappedForRowWithIndexPath(UITableView&, const NSIndexPath&) {}
};

class UITableView : public UIScrollView {
public:
    explicit UITableView(UITableViewStyle style = UITableViewStyle::Plain) : style_(style) {}
    static std::shared_ptr<UITableView> create(UITableViewStyle style = UITableViewStyle::Plain);
    static std::shared_ptr<UITableView> initWithFrame(const CGRect& frame, UITableViewStyle style);
    void initialize() override;

    UITableViewStyle style() const { return style_; }
    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& d) { dataSource_ = d; }
    std::shared_ptr<UITableViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& d);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h) { rowHeight_ = h; }
    double sectionHeaderHeight() const;
    void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; }
    double sectionFooterHeight() const;
    void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; }
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double h) { estimatedRowHeight_ = h; }
    std::shared_ptr<UIView> tableHeaderView() const { return tableHeaderView_; }
    // The header's height is read now: later frame changes need setting it again.
    void setTableHeaderView(const std::shared_ptr<UIView>& v);
    std::shared_ptr<UIView> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(const std::shared_ptr<UIView>& v);
    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(const std::shared_ptr<UIView>& v);
    UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle s) { separatorStyle_ = s; }
    const std::optional<UIColor>& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::optional<UIColor> c) { separatorColor_ = std::move(c); }
    UIEdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(UIEdgeInsets i) { separatorInset_ = i; }
    const std::optional<UIColor>& sectionIndexColor() const { return sectionIndexColor_; }
    void setSectionIndexColor(std::optional<UIColor> c) { sectionIndexColor_ = std::move(c); }
    const std::optional<UIColor>& sectionIndexBackgroundColor() const { return sectionIndexBackgroundColor_; }
    void setSectionIndexBackgroundColor(std::optional<UIColor> c) { sectionIndexBackgroundColor_ = std::move(c); }
    const std::optional<UIColor>& sectionIndexTrackingBackgroundColor() const { return sectionIndexTrackingColor_; }
    void setSectionIndexTrackingBackgroundColor(std::optional<UIColor> c) { sectionIndexTrackingColor_ = std::move(c); }

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool on) { allowsSelectionDuringEditing_ = on; }
    bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleSelectionDuringEditing_; }
    void setAllowsMultipleSelectionDuringEditing(bool on) { allowsMultipleSelectionDuringEditing_ = on; }
    bool isEditing() const { return editing_; }
    // In editing, a row shows a selection mark (and a tap ticks or unticks it) when it
    // can be edited and either the table allows multiple selection during editing or
    // the delegate gives the row the style delete | insert.
    void setEditing(bool editing, bool animated = false);

    // ---- Data ----
    void reloadData();
    bool hasLoadedData() const { return loaded_; }
    int64_t numberOfSections() const { return static_cast<int64_t>(model_.size()); }
    int64_t numberOfRowsInSection(int64_t section) const;
    std::vector<std::string> sectionIndexTitles() const { return indexTitles_; }
    // The strip the section index takes at the right edge: 15 points while the table has
    // index titles, else none. The rows keep their content out of it.
    double sectionIndexWidthInternal() const { return indexTitles_.empty() ? 0 : 15; }
    CGRect rectForRowAtIndexPath(const NSIndexPath& ip) const;
    CGRect rectForHeaderInSection(int64_t section) const;
    CGRect rectForFooterInSection(int64_t section) const;
    CGRect rectForSection(int64_t section) const;
    // The visible cell of a row (nullptr when the row is not shown).
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& ip) const;
    std::optional<NSIndexPath> indexPathForCell(const std::shared_ptr<UITableViewCell>& cell) const;
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point) const;
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleRows() const;
    std::shared_ptr<UIView> headerViewForSection(int64_t section) const;
    std::shared_ptr<UIView> footerViewForSection(int64_t section) const;

    // ---- Reuse ----
    // The oldest queued cell of that identifier (after prepareForReuse), or nullptr.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& id);
    // The same, else a new cell of the class registered for the identifier (an error when none is).
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& id, const NSIndexPath& ip);
    template <class Cell>
    void registerClass(const std::string& id) {
        registerCellFactory(id, [](const std::string& reuseId) -> std::shared_ptr<UITableViewCell> {
            return ui::create<Cell>(UITableViewCellStyle::Default, reuseId);
        });
    }
    void registerCellFactory(const std::string& id,
                             std::function<std::shared_ptr<UITableViewCell>(const std::string&)> make);
    std::shared_ptr<UITableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(const std::string& id);
    template <class View>
    void registerHeaderFooterClass(const std::string& id) {
        registerHeaderFooterFactory(id, [](const std::string& reuseId) -> std::shared_ptr<UITableViewHeaderFooterView> {
            return ui::create<View>(reuseId);
        });
    }
    void registerHeaderFooterFactory(const std::string& id,
                                     std::function<std::shared_ptr<UITableViewHeaderFooterView>(const std::string&)> make);

    // ---- Selection (from code: no delegate calls) ----
    void selectRowAtIndexPath(const NSIndexPath& ip, bool animated, UITableViewScrollPosition position);
    void deselectRowAtIndexPath(const NSIndexPath& ip, bool animated);
    std::optional<NSIndexPath> indexPathForSelectedRow() const;
    std::vector<NSIndexPath> indexPathsForSelectedRows() const;

    // ---- Updates (alone or between beginUpdates and endUpdates) ----
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& ips, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& ips, UITableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& ips, UITableViewRowAnimation animation);
    void insertSections(const std::vector<int64_t>& sections, UITableViewRowAnimation animation);
    void deleteSections(const std::vector<int64_t>& sections, UITableViewRowAnimation animation);
    void reloadSections(const std::vector<int64_t>& sections, UITableViewRowAnimation animation);
    // Clamped to the content.
    void scrollToRowAtIndexPath(const NSIndexPath& ip, UITableViewScrollPosition position, bool animated);

    void layoutSubviews() override;
    void describe(Description& d) const override;

    // ---- A person's actions (the driver) ----
    void userTapRowInternal(const NSIndexPath& ip);
    // Whether the data source commits deletions (UITableViewCommitEditing): only then
    // does a row swipe open.
    bool commitsEditingInternal() const;
    // Opens the row's delete button; false when the row can't be deleted: the data source
    // commits no deletions, or says the row can't be edited, or the delegate gives it
    // another editing style.
    bool userSwipeToDeleteInternal(const NSIndexPath& ip);
    std::optional<NSIndexPath> swipedRowInternal() const { return swiped_; }
    // Scrolls the section of an index title to the top; false for an unknown title.
    bool userTapIndexInternal(const std::string& title);

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange(CGSize oldSize) override;

private:
    struct Section {
        double top = 0;
        double headerHeight = 0, footerHeight = 0;
        std::vector<double> rowTops; // relative to the section's first row
        std::vector<double> rowHeights;
        std::optional<std::string> headerTitle, footerTitle;
        double rowsHeight() const { return rowTops.empty() ? 0 : rowTops.back() + rowHeights.back(); }
        double height() const { return headerHeight + rowsHeight() + footerHeight; }
    };
    struct PendingUpdates {
        std::vector<NSIndexPath> insertRows, deleteRows, reloadRows;
        std::vector<int64_t> insertSections, deleteSections, reloadSections;
        bool animated = false;
        std::vector<UITableViewRowAnimation> animations; // asked for by each call, in order
        bool empty() const;
    };

    void buildModel();
    void layoutModel();
    void placeVisible();
    void enqueueCell(const std::shared_ptr<UITableViewCell>& cell);
    void clearVisible();
    void endSwipe();
    void applyUpdates(PendingUpdates updates);
    void queueUpdate(const std::function<void(PendingUpdates&)>& add, UITableViewRowAnimation animation);
    std::shared_ptr<UIView> makeSectionView(int64_t section, bool header);
    bool validIndexPath(const NSIndexPath& ip) const;
    bool showsSelectionMark(const NSIndexPath& ip);
    CGPoint clampedOffset(CGPoint p) const;

    UITableViewStyle style_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> delegate_;
    double rowHeight_ = 44, estimatedRowHeight_ = 0;
    std::optional<double> sectionHeaderHeight_, sectionFooterHeight_;
    std::shared_ptr<UIView> tableHeaderView_, tableFooterView_, backgroundView_;
    double tableHeaderHeight_ = 0, tableFooterHeight_ = 0;
    UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyle::SingleLine;
    std::optional<UIColor> separatorColor_, sectionIndexColor_, sectionIndexBackgroundColor_, sectionIndexTrackingColor_;
    UIEdgeInsets separatorInset_{0, 15, 0, 0};
    bool allowsSelection_ = true, allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false, allowsMultipleSelectionDuringEditing_ = false;
    bool editing_ = false;

    bool loaded_ = false;
    std::vector<Section> model_;
    std::vector<std::string> indexTitles_;
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> visibleCells_;
    std::map<int64_t, std::shared_ptr<UIView>> visibleHeaders_, visibleFooters_;
    std::map<std::string, std::deque<std::shared_ptr<UITableViewCell>>> cellQueue_;
    std::map<std::string, std::function<std::shared_ptr<UITableViewCell>(const std::string&)>> cellFactories_;
    std::map<std::string, std::deque<std::shared_ptr<UITableViewHeaderFooterView>>> headerQueue_;
    std::map<std::string, std::function<std::shared_ptr<UITableViewHeaderFooterView>(const std::string&)>>
        headerFactories_;
    std::set<NSIndexPath> selected_;
    std::optional<NSIndexPath> swiped_;
    int updateDepth_ = 0;
    PendingUpdates pending_;
    bool placing_ = false;
};

} // namespace platform::ui
