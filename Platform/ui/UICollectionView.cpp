/*
 * Keeps cells for the items whose frames meet the bounds and recycles the others through one queue
 * per reuse identifier. counts_ caches what the data source answered, the layout computes frames
 * from those counts, and visible_ maps index paths to the cells on show, so the order is counts,
 * then layoutItems, then placeVisible. Scrolling needs only the last step, a size change needs the
 * last two, and only reloadData refreshes the counts. Cells enter through makeCell and leave
 * through enqueue, which also tell the delegate.
 */
#include "Platform/ui/UICollectionView.h"

#include "Platform/Log.h"
#include "Platform/ui/Snapshot.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<UICollectionView> UICollectionView::initWithFrame(const CGRect& frame,
                                                                  std::shared_ptr<UICollectionViewFlowLayout> layout) {
    // A null layout is replaced by a default one here, because the constructor stores what it is
    // given and the other methods use layout_ without a check.
    auto cv = ui::create<UICollectionView>(layout ? std::move(layout) : UICollectionViewFlowLayout::create());
    cv->setFrame(frame);
    return cv;
}

// The same object is kept twice: here as a weak reference for the item callbacks, and in the base
// class as its UIScrollViewDelegate. Both must be set together or the two would part.
void UICollectionView::setDelegate(const std::shared_ptr<UICollectionViewDelegate>& d) {
    delegate_ = d;
    UIScrollView::setDelegate(d);
}

void UICollectionView::registerCellFactory(const std::string& id,
                                           std::function<std::shared_ptr<UICollectionViewCell>()> make) {
    // Registering an identifier again replaces its factory, but cells already queued under it are
    // still handed out first.
    factories_[id] = std::move(make);
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& id,
                                                                                               const NSIndexPath&) {
    auto& queued = queue_[id];
    if (!queued.empty()) {
        auto cell = queued.front();
        queued.pop_front();
        // The cell has left the queue by now, so an override of prepareForReuse that dequeues the
        // same identifier cannot receive this cell again.
        cell->prepareForReuse();
        return cell;
    }
    auto factory = factories_.find(id);
    if (factory == factories_.end()) {
        log::error("UIKit", "dequeueReusableCellWithReuseIdentifier: no class is registered for \"" + id + "\"\n" +
                                Snapshot::lineFor(*this));
        return nullptr;
    }
    auto cell = factory->second();
    // enqueue files a cell under this identifier; a cell that has none is dropped after display
    // instead of being reused.
    if (cell) cell->setReuseIdentifierInternal(id);
    return cell;
}

int64_t UICollectionView::numberOfItemsInSection(int64_t section) const {
    return section >= 0 && section < int64_t(counts_.size()) ? counts_[size_t(section)] : 0;
}

bool UICollectionView::validIndexPath(const NSIndexPath& ip) const {
    // Checked against the cached counts, not the data source, so the answer matches the last
    // reload.
    return ip.section >= 0 && ip.section < numberOfSections() && ip.row >= 0 && ip.row < numberOfItemsInSection(ip.section);
}

std::optional<UICollectionViewLayoutAttributes> UICollectionView::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& ip) const {
    return layout_->layoutAttributesForItemAtIndexPath(ip);
}

// Takes a shown cell off the screen and queues it; an item that is not shown is ignored. The cell
// leaves visible_ before the delegate is told, so a lookup from didEndDisplayingCell no longer
// finds it, and it is queued only afterwards, so a dequeue in that callback cannot hand it out.
// The index path passed in must not be the key inside visible_, which is erased before the last
// use.
void UICollectionView::enqueue(const NSIndexPath& ip) {
    auto it = visible_.find(ip);
    if (it == visible_.end()) return;
    auto cell = it->second;
    visible_.erase(it);
    cell->removeFromSuperview();
    cell->setIndexPathInternal(std::nullopt);
    if (auto d = delegate()) d->didEndDisplayingCell(*this, cell, ip);
    if (!cell->reuseIdentifier().empty()) queue_[cell->reuseIdentifier()].push_back(cell);
}

void UICollectionView::reloadData() {
    // Delegate and data source callbacks may release the last outside reference to the view, so it
    // holds itself until the method returns.
    auto keep = shared_from_this();
    loaded_ = true;
    std::vector<NSIndexPath> shown;
    // enqueue erases from visible_, so the index paths are copied before the loop that calls it.
    for (const auto& [ip, cell] : visible_) shown.push_back(ip);
    for (const auto& ip : shown) enqueue(ip);
    counts_.clear();
    auto source = dataSource();
    // No answer means one section, a negative answer none. Without a data source there are no
    // sections, which leaves the view empty.
    const int64_t sections = source ? std::max<int64_t>(0, source->numberOfSectionsInCollectionView(*this).value_or(1)) : 0;
    for (int64_t s = 0; s < sections; ++s)
        counts_.push_back(std::max<int64_t>(0, source->numberOfItemsInSection(*this, s)));
    // Selections of items that are gone go with them.
    std::erase_if(selected_, [this](const NSIndexPath& ip) { return !validIndexPath(ip); });
    layoutItems();
    placeVisible();
}

void UICollectionView::reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& ips) {
    if (!loaded_) return reloadData();
    auto source = dataSource();
    // A missing data source counts as a change. That also stops the loop below from running, so
    // source is not dereferenced when null.
    bool changed = !source || source->numberOfSectionsInCollectionView(*this).value_or(1) != numberOfSections();
    for (int64_t s = 0; !changed && s < numberOfSections(); ++s)
        changed = source->numberOfItemsInSection(*this, s) != numberOfItemsInSection(s);
    if (changed) {
        log::error("UIKit", "reloadItemsAtIndexPaths: the item counts changed without an update\n" +
                                Snapshot::lineFor(*this));
        return reloadData();
    }
    auto keep = shared_from_this();
    for (const auto& ip : ips) {
        // Items out of view need no work, since they get a cell from the data source when they
        // scroll in.
        if (!visible_.count(ip)) continue;
        // Queueing the old cell first lets the data source dequeue it again for the same item. The
        // layout is not run here, so the new cell takes the frame already computed.
        enqueue(ip);
        makeCell(ip);
    }
}

// Asks the data source for a cell and puts it on show. It gives nullptr, and shows nothing, when
// there is no data source, the layout has no frame for the item, or no cell comes back.
std::shared_ptr<UICollectionViewCell> UICollectionView::makeCell(const NSIndexPath& ip) {
    auto source = dataSource();
    const auto attributes = layout_->layoutAttributesForItemAtIndexPath(ip);
    if (!source || !attributes) return nullptr;
    auto cell = source->cellForItemAtIndexPath(*this, ip);
    if (!cell) {
        log::error("UIKit", "cellForItemAtIndexPath gave no cell for item " + std::to_string(ip.section) + "." +
                                std::to_string(ip.row) + "\n" + Snapshot::lineFor(*this));
        return nullptr;
    }
    cell->setFrame(attributes->frame);
    cell->setIndexPathInternal(ip);
    cell->setCollectionViewInternal(std::static_pointer_cast<UICollectionView>(shared_from_this()));
    // prepareForReuse cleared the state of a recycled cell, so the selection is restored from
    // selected_, which also covers items that are out of view.
    cell->setSelected(selected_.count(ip) > 0);
    // Recorded before the delegate is called, so cellForItemAtIndexPath already finds the cell
    // from willDisplayCell.
    visible_[ip] = cell;
    addSubview(cell);
    if (auto d = delegate()) d->willDisplayCell(*this, cell, ip);
    return cell;
}

void UICollectionView::layoutItems() {
    // The content size read next is a result of this call, so the order matters.
    layout_->prepareLayout(*this);
    setContentSize(layout_->collectionViewContentSize());
}

void UICollectionView::placeVisible() {
    // The callbacks below may move the content offset, which leads back here. placing_ makes such
    // a nested call return at once instead of changing visible_ in the middle of this pass.
    if (!loaded_ || placing_) return;
    placing_ = true;
    auto keep = shared_from_this();
    std::set<NSIndexPath> wanted;
    for (const auto& a : layout_->layoutAttributesForElementsInRect(bounds())) wanted.insert(a.indexPath);
    std::vector<NSIndexPath> leaving;
    for (const auto& [ip, cell] : visible_)
        if (!wanted.count(ip)) leaving.push_back(ip);
    // Leaving cells are queued before new ones are requested, so the items scrolled out supply the
    // cells for those scrolled in.
    for (const auto& ip : leaving) enqueue(ip);
    for (const auto& ip : wanted) {
        auto it = visible_.find(ip);
        if (it != visible_.end()) {
            // A cell that stays may have a new frame after a relayout, for instance when the width
            // changed.
            if (auto a = layout_->layoutAttributesForItemAtIndexPath(ip)) it->second->setFrame(a->frame);
            continue;
        }
        makeCell(ip);
    }
    placing_ = false;
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(const NSIndexPath& ip) const {
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::optional<NSIndexPath> UICollectionView::indexPathForCell(const std::shared_ptr<UICollectionViewCell>& cell) const {
    // Cells are compared by identity, in a linear search over those on show; a queued cell gives
    // nullopt.
    for (const auto& [ip, c] : visible_)
        if (c == cell) return ip;
    return std::nullopt;
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() const {
    std::vector<std::shared_ptr<UICollectionViewCell>> out;
    for (const auto& [ip, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() const {
    std::vector<NSIndexPath> out;
    for (const auto& [ip, cell] : visible_) out.push_back(ip);
    return out;
}

void UICollectionView::scrollToItemAtIndexPath(const NSIndexPath& ip, unsigned position, bool animated) {
    const auto attributes = layout_->layoutAttributesForItemAtIndexPath(ip);
    if (!attributes) {
        log::error("UIKit", "scrollToItemAtIndexPath: there is no item " + std::to_string(ip.section) + "." +
                                std::to_string(ip.row) + "\n" + Snapshot::lineFor(*this));
        return;
    }
    const CGRect f = attributes->frame;
    const double height = bounds().height();
    CGPoint offset = contentOffset();
    // The first matching flag wins: top, then centre, then bottom. With a height of 400, an offset
    // of 0 and an item from 380 to 430, top gives 380, centre 405 - 200 = 205 and bottom 430 - 400
    // = 30. With no flag the item's end lies below 400, so the offset is also 30; an item already
    // whole in view leaves it unchanged.
    if (position & UICollectionViewScrollPositionTop)
        offset.y = f.minY();
    else if (position & UICollectionViewScrollPositionCenteredVertically)
        offset.y = f.midY() - height / 2;
    else if (position & UICollectionViewScrollPositionBottom)
        offset.y = f.maxY() - height;
    else if (f.minY() < offset.y)
        offset.y = f.minY();
    else if (f.maxY() > offset.y + height)
        offset.y = f.maxY() - height;
    const CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    // An item near the end cannot always reach the requested place, so the offset stops at the
    // scroll view's limits.
    offset.y = std::clamp(offset.y, lo.y, hi.y);
    setContentOffset(offset, animated);
}

void UICollectionView::selectItemAtIndexPath(const NSIndexPath& ip, bool animated, unsigned position) {
    if (!validIndexPath(ip)) return;
    // The loop runs over a copy because deselectItemAtIndexPath erases from selected_.
    if (!allowsMultipleSelection_)
        for (const auto& other : std::vector<NSIndexPath>(selected_.begin(), selected_.end()))
            if (other != ip) deselectItemAtIndexPath(other, animated);
    selected_.insert(ip);
    // An item out of view has no cell to update; makeCell applies the selection when it comes into
    // view.
    if (auto cell = cellForItemAtIndexPath(ip)) cell->setSelected(true);
    if (position != UICollectionViewScrollPositionNone) scrollToItemAtIndexPath(ip, position, animated);
}

void UICollectionView::deselectItemAtIndexPath(const NSIndexPath& ip, bool) {
    selected_.erase(ip);
    if (auto cell = cellForItemAtIndexPath(ip)) cell->setSelected(false);
}

// The order is that of the set, not the order in which the items were selected.
std::vector<NSIndexPath> UICollectionView::indexPathsForSelectedItems() const {
    return std::vector<NSIndexPath>(selected_.begin(), selected_.end());
}

void UICollectionView::userTapItemInternal(const NSIndexPath& ip) {
    if (!allowsSelection_ || !validIndexPath(ip)) return;
    auto keep = shared_from_this();
    auto d = delegate();
    // Only a multiple selection toggles. In single selection a tap on the selected item goes on
    // below, so the delegate is asked and told of the selection again.
    if (allowsMultipleSelection_ && selected_.count(ip)) {
        deselectItemAtIndexPath(ip, false);
        if (d) d->didDeselectItemAtIndexPath(*this, ip);
        return;
    }
    if (d && !d->shouldSelectItemAtIndexPath(*this, ip).value_or(true)) return;
    // The others are deselected here, because selectItemAtIndexPath would clear them without
    // telling the delegate. The delegate thus hears of each deselection before the new selection.
    if (!allowsMultipleSelection_)
        for (const auto& other : std::vector<NSIndexPath>(selected_.begin(), selected_.end()))
            if (other != ip) {
                deselectItemAtIndexPath(other, false);
                if (d) d->didDeselectItemAtIndexPath(*this, other);
            }
    selectItemAtIndexPath(ip, false, UICollectionViewScrollPositionNone);
    if (d) d->didSelectItemAtIndexPath(*this, ip);
}

void UICollectionView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    if (!loaded_) {
        // reloadData places the cells itself, so nothing is left to do after it. Outside a window
        // the load waits for a later layout.
        if (window()) reloadData();
        return;
    }
    placeVisible();
}

// Frames do not depend on the offset, so scrolling needs no new layout.
void UICollectionView::contentOffsetDidChange() { placeVisible(); }

void UICollectionView::boundsSizeDidChange(CGSize oldSize) {
    UIScrollView::boundsSizeDidChange(oldSize);
    if (!loaded_) return;
    // Row breaks depend on the width, so the frames are recomputed before cells are placed by
    // them.
    layoutItems();
    placeVisible();
}

void UICollectionView::describe(Description& d) const { d.kind = "collection"; }

} // namespace platform::ui
