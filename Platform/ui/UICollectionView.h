#pragma once
// A collection view (a scroll view) of items in sections, laid out by a flow layout
// (UICollectionViewFlowLayout.h). reloadData is synchronous: the shown cells are queued
// for reuse, the data source is asked for the section count (default 1) and the item
// counts, the layout lays them out, the content size is set, and each item in view gets
// cellForItemAtIndexPath, then willDisplayCell. Scrolling queues the cells that leave
// the view and asks for those that come into it; reloadItemsAtIndexPaths asks again for
// the cells of those items. A collection view never loaded loads at its first layout in
// a window. Item taps: shouldSelectItemAtIndexPath (default yes), the item is selected
// (the one selected before deselected, unless several may be), didSelectItemAtIndexPath;
// a tap on a selected item of a multiple selection deselects it (didDeselect…).
// Selection from code calls no delegate.
#include "Platform/ui/UICollectionViewCell.h"
#include "Platform/ui/UICollectionViewFlowLayout.h"
#include "Platform/ui/UIScrollView.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform::ui {

class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual int64_t numberOfItemsInSection(UICollectionView&, int64_t section) { (void)section; return 0; }
    virtual std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(UICollectionView&, const NSIndexPath&) {
        return nullptr;
    }
    virtual std::optional<int64_t> numberOfSectionsInCollectionView(UICollectionView&) { return std::nullopt; }
};

class UICollectionViewDelegate : public UIScrollViewDelegate {
public:
    virtual std::optional<bool> shouldSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) {
        return std::nullopt;
    }
    virtual void didSelectItemAtIndexPath(UICollectionView&, const NSIndexPath&) {}
    virtual void didDeselectItemAtIndexPath(UICollectionView&, const NSIndexPath&) {}
    virtual void willDisplayCell(UICollectionView&, const std::shared_ptr<UICollectionViewCell>&, const NSIndexPath&) {}
    virtual void didEndDisplayingCell(UICollectionView&, const std::shared_ptr<UICollectionViewCell>&,
                                      const NSIndexPath&) {}
};

// A delegate that gives the flow layout sizes, insets and spacings of its own
// (nullopt: the layout's).
class UICollectionViewDelegateFlowLayout : public UICollectionViewDelegate {
public:
    virtual std::optional<CGSize> sizeForItemAtIndexPath(UICollectionView&, UICollectionViewFlowLayout&,
                                                         const NSIndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<UIEdgeInsets> insetForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout&, int64_t) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout&,
                                                                      int64_t) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(UICollectionView&,
                                                                           UICollectionViewFlowLayout&, int64_t) {
        return std::nullopt;
    }
};

enum UICollectionViewScrollPosition : unsigned {
    UICollectionViewScrollPositionNone = 0,
    UICollectionViewScrollPositionTop = 1 << 0,
    UICollectionViewScrollPositionCenteredVertically = 1 << 1,
    UICollectionViewScrollPositionBottom = 1 << 2,
};

class UICollectionView : public UIScrollView {
public:
    explicit UICollectionView(std::shared_ptr<UICollectionViewFlowLayout> layout) : layout_(std::move(layout)) {}
    static std::shared_ptr<UICollectionView> initWithFrame(const CGRect& frame,
                                                           std::shared_ptr<UICollectionViewFlowLayout> layout);

    const std::shared_ptr<UICollectionViewFlowLayout>& collectionViewLayout() const { return layout_; }
    std::shared_ptr<UICollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UICollectionViewDataSource>& d) { dataSource_ = d; }
    std::shared_ptr<UICollectionViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UICollectionViewDelegate>& d);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }

    // ---- Reuse ----
    template <class Cell>
    void registerClass(const std::string& id) {
        registerCellFactory(id, [] { return std::shared_ptr<UICollectionViewCell>(ui::create<Cell>()); });
    }
    void registerCellFactory(const std::string& id, std::function<std::shared_ptr<UICollectionViewCell>()> make);
    // The oldest queued cell of that identifier (after prepareForReuse), else a new cell of
    // the class registered for it; nullptr (an error log) when none is.
    std::shared_ptr<UICollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& id,
                                                                                 const NSIndexPath& ip);

    // ---- Data ----
    void reloadData();
    // Asks again for the cells of those items that are shown (all at once when the
    // counts have changed since the last reload).
    void reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& ips);
    bool hasLoadedData() const { return loaded_; }
    int64_t numberOfSections() const { return int64_t(counts_.size()); }
    int64_t numberOfItemsInSection(int64_t section) const;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& ip) const;
    // The shown cell of an item (nullptr when the item is not in view).
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(const NSIndexPath& ip) const;
    std::optional<NSIndexPath> indexPathForCell(const std::shared_ptr<UICollectionViewCell>& cell) const;
    std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells() const;
    std::vector<NSIndexPath> indexPathsForVisibleItems() const;
    // Puts the item at the top, middle or bottom of the view (clamped to the content);
    // with None, only as far as it takes to show it whole.
    void scrollToItemAtIndexPath(const NSIndexPath& ip, unsigned position, bool animated);

    // ---- Selection (from code: no delegate calls) ----
    void selectItemAtIndexPath(const NSIndexPath& ip, bool animated, unsigned position);
    void deselectItemAtIndexPath(const NSIndexPath& ip, bool animated);
    std::vector<NSIndexPath> indexPathsForSelectedItems() const;

    void layoutSubviews() override;
    void describe(Description& d) const override;

    // A person taps an item (its cell).
    void userTapItemInternal(const NSIndexPath& ip);

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange(CGSize oldSize) override;

private:
    void layoutItems();
    void placeVisible();
    void enqueue(const NSIndexPath& ip);
    std::shared_ptr<UICollectionViewCell> makeCell(const NSIndexPath& ip);
    bool validIndexPath(const NSIndexPath& ip) const;

    std::shared_ptr<UICollectionViewFlowLayout> layout_;
    std::weak_ptr<UICollectionViewDataSource> dataSource_;
    std::weak_ptr<UICollectionViewDelegate> delegate_;
    bool allowsSelection_ = true, allowsMultipleSelection_ = false;
    bool loaded_ = false, placing_ = false;
    std::vector<int64_t> counts_;
    std::map<NSIndexPath, std::shared_ptr<UICollectionViewCell>> visible_;
    std::map<std::string, std::deque<std::shared_ptr<UICollectionViewCell>>> queue_;
    std::map<std::string, std::function<std::shared_ptr<UICollectionViewCell>()>> factories_;
    std::set<NSIndexPath> selected_;
};

} // namespace platform::ui
