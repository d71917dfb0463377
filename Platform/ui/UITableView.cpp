/*
 * Turns a data source and a delegate into a scrolling table that places cells only for the rows on
 * screen. buildModel asks for counts, titles and heights and stores them in model_; layoutModel
 * gives the sections their positions and sets the content size; placeVisible compares the model
 * with the scroll position, recycles cells that left and requests those that came in. Scrolling
 * and resizing skip the first step, while reloadData and applyUpdates repeat all three. Selection,
 * the open delete button and the visible cells are keyed by index path, so applyUpdates has to
 * renumber them together when rows move.
 */
#include "Platform/ui/UITableView.h"

#include "Platform/Log.h"
#include "Platform/ui/AnimationLog.h"
#include "Platform/ui/UIAppearance.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableViewHeaderFooterView.h"

#include <algorithm>

namespace platform::ui {

namespace {
const char* kRoleKey = "ui.role"; // the snapshot's line for section headers and footers
} // namespace

std::shared_ptr<UITableView> UITableView::create(UITableViewStyle style) { return ui::create<UITableView>(style); }

std::shared_ptr<UITableView> UITableView::initWithFrame(const CGRect& frame, UITableViewStyle style) {
    auto t = create(style);
    t->setFrame(frame);
    return t;
}

void UITableView::initialize() {
    UIScrollView::initialize();
    auto& a = UIAppearance::shared().tableView;
    // The app-wide index colours are taken once, here, so a table that already exists does not
    // follow a later change to the appearance.
    sectionIndexColor_ = a.sectionIndexColor;
    sectionIndexBackgroundColor_ = a.sectionIndexBackgroundColor;
    sectionIndexTrackingColor_ = a.sectionIndexTrackingBackgroundColor;
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& d) {
    delegate_ = d;
    // The base class gets the same object, so scroll callbacks and table callbacks go to one
    // delegate.
    UIScrollView::setDelegate(d);
}

// Reports the table-wide setting or the style's default, not the height of a given section.
// buildModel decides that: an untitled section of a plain table with nothing set gets 0, although
// this returns 22.
double UITableView::sectionHeaderHeight() const {
    if (sectionHeaderHeight_) return *sectionHeaderHeight_;
    return style_ == UITableViewStyle::Plain ? 22 : 35;
}

double UITableView::sectionFooterHeight() const {
    if (sectionFooterHeight_) return *sectionFooterHeight_;
    return style_ == UITableViewStyle::Plain ? 22 : 35;
}

void UITableView::setTableHeaderView(const std::shared_ptr<UIView>& v) {
    if (tableHeaderView_ && tableHeaderView_ != v) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = v;
    // Give the view its height before passing it in: layoutModel starts the first section at this
    // stored number.
    tableHeaderHeight_ = v ? v->frame().height() : 0;
    if (v) addSubview(v);
    // Before the first load there is no model to lay out; reloadData picks up the stored height
    // later.
    if (loaded_) {
        layoutModel();
        placeVisible();
    }
}

void UITableView::setTableFooterView(const std::shared_ptr<UIView>& v) {
    if (tableFooterView_ && tableFooterView_ != v) tableFooterView_->removeFromSuperview();
    tableFooterView_ = v;
    tableFooterHeight_ = v ? v->frame().height() : 0;
    if (v) addSubview(v);
    if (loaded_) {
        layoutModel();
        placeVisible();
    }
}

void UITableView::setBackgroundView(const std::shared_ptr<UIView>& v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = v;
    if (v) {
        v->setFrame(bounds());
        // Index 0 puts the view behind the cells and section views.
        insertSubview(v, 0);
    }
}

void UITableView::setEditing(bool editing, bool) {
    if (!editing) endSwipe();
    const bool was = editing_;
    // Has to change before the loop over the visible cells, because showsSelectionMark reads
    // editing_.
    editing_ = editing;
    // The ticks of a multi-select editing session go with it.
    if (was && !editing) {
        // Only rows on screen have a cell to untick; selected rows further away are forgotten when
        // the set is cleared.
        for (auto& ip : selected_)
            if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(false);
        selected_.clear();
    }
    for (auto& [ip, cell] : visibleCells_) {
        cell->setEditing(editing);
        cell->setShowsSelectionMarkInternal(showsSelectionMark(ip));
    }
}

// Decides whether a row carries a tick in editing mode. The data source can rule the row out, and
// no answer counts as editable. After that either the table-wide multi-select flag or a delegate
// style of exactly Delete and Insert combined turns the mark on; Delete alone or no answer gives
// none.
bool UITableView::showsSelectionMark(const NSIndexPath& ip) {
    if (!editing_) return false;
    if (auto ds = dataSource(); ds && !ds->canEditRowAtIndexPath(*this, ip).value_or(true)) return false;
    if (allowsMultipleSelectionDuringEditing_) return true;
    auto d = delegate();
    const auto style = d ? d->editingStyleForRowAtIndexPath(*this, ip) : std::nullopt;
    return style == (UITableViewCellEditingStyle::Delete | UITableViewCellEditingStyle::Insert);
}

// ---- Model ------------------------------------------------------------------------------

void UITableView::buildModel() {
    auto ds = dataSource();
    auto d = delegate();
    model_.clear();
    indexTitles_.clear();
    if (!ds) return;
    // A data source that gives no answer gets one section.
    int64_t sections = ds->numberOfSectionsInTableView(*this).value_or(1);
    if (sections < 0) {
        log::error("UIKit", "UITableView: the data source gave a negative section count");
        sections = 0;
    }
    for (int64_t s = 0; s < sections; ++s) {
        Section sec;
        int64_t rows = ds->numberOfRowsInSection(*this, s);
        if (rows < 0) {
            log::error("UIKit", "UITableView: the data source gave a negative row count");
            rows = 0;
        }
        sec.headerTitle = ds->titleForHeaderInSection(*this, s);
        sec.footerTitle = ds->titleForFooterInSection(*this, s);
        auto header = d ? d->heightForHeaderInSection(*this, s) : std::nullopt;
        auto footer = d ? d->heightForFooterInSection(*this, s) : std::nullopt;
        // Fallback for a section whose height the delegate left open: the table-wide value first,
        // then the style's default. Untitled sections take no room in a plain table (0) but keep a
        // 10 point gap in a grouped one; titled ones get 22 or 35.
        auto defaultHeight = [&](bool hasTitle, const std::optional<double>& explicitHeight) {
            if (explicitHeight) return *explicitHeight;
            if (style_ == UITableViewStyle::Plain) return hasTitle ? 22.0 : 0.0;
            return hasTitle ? 35.0 : 10.0;
        };
        sec.headerHeight = std::max(0.0, header ? *header : defaultHeight(sec.headerTitle.has_value(), sectionHeaderHeight_));
        sec.footerHeight = std::max(0.0, footer ? *footer : defaultHeight(sec.footerTitle.has_value(), sectionFooterHeight_));
        // A grouped table's footer note wraps, and its default height grows to hold the lines.
        if (style_ == UITableViewStyle::Grouped && sec.footerTitle && !footer && !sectionFooterHeight_)
            sec.footerHeight = std::max(sec.footerHeight,
                                        UITableViewHeaderFooterView::wrappedTextHeight(*sec.footerTitle, bounds().width()) + 18);
        // rowTops count from the section's first row, not from the top of the table, so a section
        // can move without touching them. Heights of 44, 60 and 44 give tops of 0, 44 and 104.
        double y = 0;
        for (int64_t r = 0; r < rows; ++r) {
            double h = d ? d->heightForRowAtIndexPath(*this, NSIndexPath{s, r}).value_or(rowHeight_) : rowHeight_;
            // A negative height falls back to the table's row height, and to 44 if that is
            // negative too. Tops therefore never decrease, which the binary search in placeVisible
            // depends on.
            if (h < 0) h = rowHeight_ >= 0 ? rowHeight_ : 44;
            sec.rowTops.push_back(y);
            sec.rowHeights.push_back(h);
            y += h;
        }
        model_.push_back(std::move(sec));
    }
    indexTitles_ = ds->sectionIndexTitlesForTableView(*this).value_or(std::vector<std::string>{});
}

// Stacks the table header, the sections and the table footer from top to bottom without asking the
// data source. With a 50 point header and sections of 100 and 80, the sections start at 50 and
// 150, the footer view sits at 230, and the content height is 230 plus the footer's height.
void UITableView::layoutModel() {
    const double w = bounds().width();
    double y = tableHeaderHeight_;
    if (tableHeaderView_) tableHeaderView_->setFrame(CGRect{{0, 0}, {w, tableHeaderView_->frame().height()}});
    for (auto& s : model_) {
        s.top = y;
        y += s.height();
    }
    if (tableFooterView_) tableFooterView_->setFrame(CGRect{{0, y}, {w, tableFooterView_->frame().height()}});
    y += tableFooterHeight_;
    // The background takes the scroll offset as its origin, so it stays still on screen while the
    // rows move.
    if (backgroundView_) backgroundView_->setFrame(CGRect{contentOffset(), bounds().size});
    setContentSize(CGSize{w, y});
}

int64_t UITableView::numberOfRowsInSection(int64_t section) const {
    // Returning 0 for an unknown section lets callers loop or compare without checking the section
    // first.
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<int64_t>(model_[static_cast<size_t>(section)].rowHeights.size());
}

bool UITableView::validIndexPath(const NSIndexPath& ip) const {
    return ip.section >= 0 && ip.section < numberOfSections() && ip.row >= 0 && ip.row < numberOfRowsInSection(ip.section);
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& ip) const {
    if (!validIndexPath(ip)) return CGRectZero;
    const auto& s = model_[static_cast<size_t>(ip.section)];
    const size_t r = static_cast<size_t>(ip.row);
    // Adds the section's top, its header and the row's own offset: a section at 50 with a 22 point
    // header and a row top of 44 puts the row at 116.
    return CGRect{{0, s.top + s.headerHeight + s.rowTops[r]}, {bounds().width(), s.rowHeights[r]}};
}

CGRect UITableView::rectForHeaderInSection(int64_t section) const {
    if (section < 0 || section >= numberOfSections()) return CGRectZero;
    const auto& s = model_[static_cast<size_t>(section)];
    return CGRect{{0, s.top}, {bounds().width(), s.headerHeight}};
}

CGRect UITableView::rectForFooterInSection(int64_t section) const {
    if (section < 0 || section >= numberOfSections()) return CGRectZero;
    const auto& s = model_[static_cast<size_t>(section)];
    return CGRect{{0, s.top + s.headerHeight + s.rowsHeight()}, {bounds().width(), s.footerHeight}};
}

CGRect UITableView::rectForSection(int64_t section) const {
    if (section < 0 || section >= numberOfSections()) return CGRectZero;
    const auto& s = model_[static_cast<size_t>(section)];
    return CGRect{{0, s.top}, {bounds().width(), s.height()}};
}

// ---- Visible rows -----------------------------------------------------------------------

void UITableView::reloadData() {
    // Holds the table for the whole reload, since a delegate or data source callback may drop the
    // last outside reference to it.
    auto keep = shared_from_this();
    // Comes before clearVisible, because closing the delete button needs the row's cell to be
    // still in visibleCells_.
    endSwipe();
    clearVisible();
    // The old index paths may name other rows after the rebuild, so the selection is dropped,
    // without any deselect callbacks.
    selected_.clear();
    buildModel();
    // placeVisible returns at once while this is false, so it must be set before the call below.
    loaded_ = true;
    layoutModel();
    placeVisible();
}

void UITableView::enqueueCell(const std::shared_ptr<UITableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->setIndexPathInternal(std::nullopt);
    // A cell without an identifier cannot be asked for again, so it is not queued and goes away
    // once nobody else holds it.
    if (!cell->reuseIdentifier().empty()) cellQueue_[cell->reuseIdentifier()].push_back(cell);
}

void UITableView::clearVisible() {
    for (auto& [ip, cell] : visibleCells_) enqueueCell(cell);
    visibleCells_.clear();
    // Section views are taken off screen like cells; those that are header/footer views with an
    // identifier go to the queue that dequeueReusableHeaderFooterViewWithIdentifier reads.
    auto drop = [&](std::map<int64_t, std::shared_ptr<UIView>>& views) {
        for (auto& [s, v] : views) {
            v->removeFromSuperview();
            if (auto hf = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(v); hf && !hf->reuseIdentifier().empty())
                headerQueue_[hf->reuseIdentifier()].push_back(hf);
        }
        views.clear();
    };
    drop(visibleHeaders_);
    drop(visibleFooters_);
}

// Makes the view for one section's header or footer: the delegate's own view wins, then a label
// built from the title in the model. With neither it returns null, and the caller then keeps no
// entry for that section.
std::shared_ptr<UIView> UITableView::makeSectionView(int64_t section, bool header) {
    auto d = delegate();
    std::shared_ptr<UIView> v = d ? (header ? d->viewForHeaderInSection(*this, section)
                                            : d->viewForFooterInSection(*this, section))
                                  : nullptr;
    const auto& sec = model_[static_cast<size_t>(section)];
    const auto& title = header ? sec.headerTitle : sec.footerTitle;
    if (!v && title) {
        auto hf = UITableViewHeaderFooterView::initWithReuseIdentifier("");
        hf->textLabel()->setText(*title);
        if (!header && style_ == UITableViewStyle::Grouped) {
            // Zero lines means no limit, so the note can wrap; buildModel reserves the matching
            // height unless one was given explicitly.
            hf->textLabel()->setNumberOfLines(0);
            hf->textLabel()->setFont(UITableViewHeaderFooterView::noteFont());
        }
        v = hf;
    }
    if (!v) return nullptr;
    v->setAssociatedValue(kRoleKey, std::string(header ? "header " : "footer ") + std::to_string(section));
    if (header && d) d->willDisplayHeaderView(*this, v, section);
    return v;
}

void UITableView::placeVisible() {
    // Adding views and calling the delegate can lead back here, for instance through a scroll.
    // Such a nested call is ignored, because it would change the maps the outer one is walking.
    if (placing_ || !loaded_) return;
    placing_ = true;
    auto self = std::static_pointer_cast<UITableView>(shared_from_this());
    auto ds = dataSource();
    auto d = delegate();
    const double top = contentOffset().y, bottom = top + bounds().height();
    // Touching an edge is not enough: with the view covering 100 to 500, a row from 56 to 100 is
    // not shown. Zero-height rows, headers and footers are never shown, so no view is requested
    // for them.
    auto shows = [&](const CGRect& r) { return r.height() > 0 && r.maxY() > top && r.minY() < bottom; };

    std::vector<NSIndexPath> wanted;
    std::set<int64_t> headers, footers;
    for (int64_t s = 0; s < numberOfSections(); ++s) {
        if (!shows(rectForSection(s))) continue;
        if (shows(rectForHeaderInSection(s))) headers.insert(s);
        if (shows(rectForFooterInSection(s))) footers.insert(s);
        // The rows lie top to bottom: start at the last one that begins above the top
        // edge and stop at the first below the bottom, so a scroll costs the rows shown,
        // not the rows held.
        const auto& sec = model_[static_cast<size_t>(s)];
        const double firstRowTop = sec.top + sec.headerHeight;
        // upper_bound finds the first row that begins below the top edge, and the row before it
        // may still reach into view. With tops 0, 44 and 88 and an edge at 60 it yields 2, so the
        // loop starts at row 1. An edge above the first row yields 0, and the max keeps the start
        // from becoming -1.
        auto from = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), top - firstRowTop);
        int64_t r = std::max<int64_t>(0, static_cast<int64_t>(from - sec.rowTops.begin()) - 1);
        for (; r < numberOfRowsInSection(s); ++r) {
            const CGRect rect = rectForRowAtIndexPath({s, r});
            if (rect.minY() >= bottom) break;
            if (shows(rect)) wanted.push_back({s, r});
        }
    }
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
            // Cell and index path are copied first because erase destroys the entry. The entry is
            // gone before the delegate is called, so cellForRowAtIndexPath no longer returns a
            // cell that has left.
            auto cell = it->second;
            NSIndexPath ip = it->first;
            it = visibleCells_.erase(it);
            if (swiped_ && *swiped_ == ip) endSwipe();
            enqueueCell(cell);
            if (d) d->didEndDisplayingCell(*this, cell, ip);
        } else {
            ++it;
        }
    }
    for (auto& ip : wanted) {
        auto found = visibleCells_.find(ip);
        if (found != visibleCells_.end()) {
            // A cell that stays is only moved; the data source is not asked for it again, so new
            // content needs a reload.
            found->second->setFrame(rectForRowAtIndexPath(ip));
            continue;
        }
        std::shared_ptr<UITableViewCell> cell = ds ? ds->cellForRowAtIndexPath(*this, ip) : nullptr;
        if (!cell) {
            log::error("UIKit", "UITableView: the data source gave no cell for row " + std::to_string(ip.section) +
                                    "." + std::to_string(ip.row));
            // The row stays blank and out of visibleCells_, so the next placement asks for it
            // again.
            continue;
        }
        cell->setTableInternal(self);
        cell->setIndexPathInternal(ip);
        cell->setFrame(rectForRowAtIndexPath(ip));
        // A recycled cell still carries the state of its former row, so selection, editing and
        // mark are set from the table each time a cell is placed.
        cell->setSelected(selected_.count(ip) != 0);
        cell->setEditing(editing_);
        cell->setShowsSelectionMarkInternal(showsSelectionMark(ip));
        if (cell->superview() != self) addSubview(cell);
        // Stored before willDisplayCell, so a delegate that looks the row up during the callback
        // finds this cell.
        visibleCells_[ip] = cell;
        if (d) d->willDisplayCell(*this, cell, ip);
    }
    // Does for headers or footers what the loops above do for cells: drop those no longer wanted,
    // then create or move the others.
    auto placeSections = [&](std::map<int64_t, std::shared_ptr<UIView>>& views, const std::set<int64_t>& want,
                             bool header) {
        for (auto it = views.begin(); it != views.end();) {
            if (!want.count(it->first)) {
                it->second->removeFromSuperview();
                if (auto hf = std::dynamic_pointer_cast<UITableViewHeaderFooterView>(it->second);
                    hf && !hf->reuseIdentifier().empty())
                    headerQueue_[hf->reuseIdentifier()].push_back(hf);
                it = views.erase(it);
            } else {
                ++it;
            }
        }
        for (int64_t s : want) {
            // Indexing creates an empty slot for a new section. It is filled right away or erased
            // again below, so the map never keeps a null view that clearVisible would call into.
            auto& v = views[s];
            if (!v) v = makeSectionView(s, header);
            if (!v) {
                views.erase(s);
                continue;
            }
            v->setFrame(header ? rectForHeaderInSection(s) : rectForFooterInSection(s));
            if (v->superview() != self) addSubview(v);
        }
    };
    placeSections(visibleHeaders_, headers, true);
    placeSections(visibleFooters_, footers, false);
    placing_ = false;
}

void UITableView::contentOffsetDidChange() {
    if (loaded_) {
        // The offset has just changed, so the background is moved along with it to appear fixed.
        if (backgroundView_) backgroundView_->setFrame(CGRect{contentOffset(), bounds().size});
        placeVisible();
    }
}

void UITableView::boundsSizeDidChange(CGSize oldSize) {
    UIScrollView::boundsSizeDidChange(oldSize);
    if (loaded_) {
        // Rows and section views span the full width and the content size includes it, so
        // positions are worked out again before placing.
        layoutModel();
        placeVisible();
    }
}

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    if (!loaded_) {
        // The first load waits until the table is in a window; until then layout asks the data
        // source nothing. reloadData also lays out and places, hence the return after it.
        if (window()) reloadData();
        return;
    }
    layoutModel();
    placeVisible();
}

// Knows only rows that are on screen; a valid row that is scrolled away gives null, so callers
// must check.
std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& ip) const {
    auto it = visibleCells_.find(ip);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const std::shared_ptr<UITableViewCell>& cell) const {
    for (auto& [ip, c] : visibleCells_)
        if (c == cell) return ip;
    return std::nullopt;
}

// Checks every row in turn, on screen or not. The point is in content coordinates, and one over a
// header, a footer or empty space gives no result.
std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint p) const {
    for (int64_t s = 0; s < numberOfSections(); ++s)
        for (int64_t r = 0; r < numberOfRowsInSection(s); ++r)
            if (rectForRowAtIndexPath({s, r}).contains(p)) return NSIndexPath{s, r};
    return std::nullopt;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() const {
    std::vector<std::shared_ptr<UITableViewCell>> out;
    for (auto& [ip, c] : visibleCells_) out.push_back(c);
    return out;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() const {
    std::vector<NSIndexPath> out;
    for (auto& [ip, c] : visibleCells_) out.push_back(ip);
    return out;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(int64_t section) const {
    auto it = visibleHeaders_.find(section);
    return it == visibleHeaders_.end() ? nullptr : it->second;
}

std::shared_ptr<UIView> UITableView::footerViewForSection(int64_t section) const {
    auto it = visibleFooters_.find(section);
    return it == visibleFooters_.end() ? nullptr : it->second;
}

// ---- Reuse ---------------------------------------------------------------------------------

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& id) {
    auto it = cellQueue_.find(id);
    // An empty identifier never matches, in line with enqueueCell, which does not queue such
    // cells.
    if (id.empty() || it == cellQueue_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.front();
    it->second.pop_front();
    // Old content is reset when a cell leaves the queue, not when it enters, so queued cells may
    // still hold their last row's content.
    cell->prepareForReuse();
    return cell;
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& id,
                                                                                const NSIndexPath&) {
    // A queued cell is preferred, and a factory is used only when none is left. This form needs a
    // registered factory for that case, whereas the one without an index path just returns null.
    if (auto cell = dequeueReusableCellWithIdentifier(id)) return cell;
    auto f = cellFactories_.find(id);
    if (f == cellFactories_.end()) {
        log::error("UIKit", "UITableView: no cell class is registered for the identifier \"" + id + "\"");
        return nullptr;
    }
    return f->second(id);
}

void UITableView::registerCellFactory(const std::string& id,
                                      std::function<std::shared_ptr<UITableViewCell>(const std::string&)> make) {
    cellFactories_[id] = std::move(make);
}

std::shared_ptr<UITableViewHeaderFooterView> UITableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& id) {
    auto it = headerQueue_.find(id);
    if (it != headerQueue_.end() && !it->second.empty()) {
        auto v = it->second.front();
        it->second.pop_front();
        v->prepareForReuse();
        return v;
    }
    auto f = headerFactories_.find(id);
    // Unlike the cell version this logs nothing when no factory is known; the caller gets null.
    return f == headerFactories_.end() ? nullptr : f->second(id);
}

void UITableView::registerHeaderFooterFactory(
    const std::string& id, std::function<std::shared_ptr<UITableViewHeaderFooterView>(const std::string&)> make) {
    headerFactories_[id] = std::move(make);
}

// ---- Selection -----------------------------------------------------------------------------

void UITableView::selectRowAtIndexPath(const NSIndexPath& ip, bool animated, UITableViewScrollPosition position) {
    if (!validIndexPath(ip)) return;
    // In editing mode a row with a selection mark adds to the selection even when the table
    // otherwise allows only one row.
    const bool multi = allowsMultipleSelection_ || showsSelectionMark(ip);
    if (!multi) {
        for (auto& old : selected_)
            if (auto c = cellForRowAtIndexPath(old)) c->setSelected(false);
        selected_.clear();
    }
    // The set also holds rows that are off screen; placeVisible marks their cells when they scroll
    // in.
    selected_.insert(ip);
    if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(true, animated);
    if (position != UITableViewScrollPosition::None) scrollToRowAtIndexPath(ip, position, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& ip, bool animated) {
    selected_.erase(ip);
    if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(false, animated);
}

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // With several rows selected this is the first in index path order, not the one selected last.
    return *selected_.begin();
}

std::vector<NSIndexPath> UITableView::indexPathsForSelectedRows() const {
    return std::vector<NSIndexPath>(selected_.begin(), selected_.end());
}

// The path of a real tap. Checks come first, then the delegate may refuse or redirect the change,
// then the set and the cell are updated, and the did-callback comes last, when the table already
// shows the new state.
void UITableView::userTapRowInternal(const NSIndexPath& ip) {
    if (!validIndexPath(ip)) return;
    auto keep = shared_from_this();
    auto d = delegate();
    if (swiped_) { // a tap on a table with an open delete button closes it
        endSwipe();
        return;
    }
    // In editing, a row with a selection mark toggles its tick; one without (a row that
    // cannot be edited, or one of the delete style) takes none.
    const bool multiEditing = showsSelectionMark(ip);
    if (editing_ && !multiEditing && !allowsSelectionDuringEditing_) return;
    if (!editing_ && !allowsSelection_) return;
    // Only an explicit false stops the tap; a delegate that gives no answer lets it through.
    if (d && d->shouldHighlightRowAtIndexPath(*this, ip) == false) return;
    const bool multi = multiEditing || allowsMultipleSelection_;
    if (multi && selected_.count(ip)) {
        // The delegate may name another row or return nothing to refuse. Without a delegate the
        // tapped row is used.
        auto target = d ? d->willDeselectRowAtIndexPath(*this, ip) : std::optional<NSIndexPath>(ip);
        if (!target) return;
        deselectRowAtIndexPath(*target, false);
        if (d) d->didDeselectRowAtIndexPath(*this, *target);
        return;
    }
    auto target = d ? d->willSelectRowAtIndexPath(*this, ip) : std::optional<NSIndexPath>(ip);
    // Checked again because the delegate may have answered with a different row.
    if (!target || !validIndexPath(*target)) return;
    if (!multi) {
        // Works on a copy, since deselectRowAtIndexPath erases from selected_ and would invalidate
        // the iterator of a direct loop.
        std::vector<NSIndexPath> old(selected_.begin(), selected_.end());
        for (auto& o : old) {
            // Tapping the row that is already selected does not deselect it first, yet
            // didSelectRowAtIndexPath is still called at the end.
            if (o == *target) continue;
            auto t = d ? d->willDeselectRowAtIndexPath(*this, o) : std::optional<NSIndexPath>(o);
            // A refused deselection leaves the old row selected, so even a single-selection table
            // can end up with two rows in the set.
            if (!t) continue;
            deselectRowAtIndexPath(*t, false);
            if (d) d->didDeselectRowAtIndexPath(*this, *t);
        }
    }
    selected_.insert(*target);
    if (auto c = cellForRowAtIndexPath(*target)) c->setSelected(true);
    if (d) d->didSelectRowAtIndexPath(*this, *target);
}

// ---- Editing ----------------------------------------------------------------------------------

void UITableView::endSwipe() {
    if (!swiped_) return;
    NSIndexPath ip = *swiped_;
    // Cleared before the callbacks, so a nested endSwipe finds nothing open and the delegate is
    // told once.
    swiped_.reset();
    if (auto c = cellForRowAtIndexPath(ip)) c->hideDeleteButtonInternal();
    if (auto d = delegate()) d->didEndEditingRowAtIndexPath(*this, ip);
}

bool UITableView::commitsEditingInternal() const {
    // Being able to commit an edit is a separate interface; a data source without it gets no
    // delete button from a swipe.
    return dynamic_cast<UITableViewCommitEditing*>(dataSource().get()) != nullptr;
}

bool UITableView::userSwipeToDeleteInternal(const NSIndexPath& ip) {
    if (!validIndexPath(ip)) return false;
    auto self = std::static_pointer_cast<UITableView>(shared_from_this());
    auto ds = dataSource();
    auto d = delegate();
    // No answer from the data source means the row can be edited; no answer about the style below
    // means Delete.
    if (!ds || !commitsEditingInternal() || !ds->canEditRowAtIndexPath(*this, ip).value_or(true)) return false;
    auto style = d ? d->editingStyleForRowAtIndexPath(*this, ip).value_or(UITableViewCellEditingStyle::Delete)
                   : UITableViewCellEditingStyle::Delete;
    if (style != UITableViewCellEditingStyle::Delete) return false;
    endSwipe();
    // A button needs a cell, so a row off screen is first scrolled into view without animation,
    // which places its cell.
    if (!cellForRowAtIndexPath(ip)) scrollToRowAtIndexPath(ip, UITableViewScrollPosition::None, false);
    auto cell = cellForRowAtIndexPath(ip);
    if (!cell) return false;
    if (d) d->willBeginEditingRowAtIndexPath(*this, ip);
    std::string title = d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, ip).value_or("删除") : "删除";
    // The cell keeps this handler, so holding the cell strongly would make it own itself and never
    // be freed. The table is held weakly as well, so an open button does not keep it alive.
    std::weak_ptr<UITableView> weak = self;
    std::weak_ptr<UITableViewCell> weakCell = cell;
    cell->showDeleteButtonInternal(title, [weak, weakCell] {
        auto t = weak.lock();
        auto c = weakCell.lock();
        if (!t || !c) return;
        // The row number is read when the button is pressed, not when it appears: if row 2 is
        // deleted while row 5 shows its button, applyUpdates has renumbered the cell to 4. A cell
        // that was queued has no index path, and nothing is committed.
        auto at = c->indexPathInternal();
        if (!at) return;
        auto source = t->dataSource();
        if (auto* commits = dynamic_cast<UITableViewCommitEditing*>(source.get()))
            commits->commitEditingStyle(*t, UITableViewCellEditingStyle::Delete, *at);
    });
    swiped_ = ip;
    return true;
}

// Jumps to the section for an index title. It returns false only when the title is not in the
// index; a title that leads to a section outside the table still returns true but does not scroll.
// If a title occurs twice, the first one counts.
bool UITableView::userTapIndexInternal(const std::string& title) {
    auto it = std::find(indexTitles_.begin(), indexTitles_.end(), title);
    if (it == indexTitles_.end()) return false;
    int64_t index = it - indexTitles_.begin();
    int64_t section = index;
    // The data source can map titles to sections, for example when the index skips some; otherwise
    // the third title leads to the third section.
    if (auto ds = dataSource()) section = ds->sectionForSectionIndexTitle(*this, title, index).value_or(index);
    if (section < 0 || section >= numberOfSections()) return true;
    setContentOffset(clampedOffset(CGPoint{contentOffset().x, rectForSection(section).minY()}));
    return true;
}

// ---- Scrolling ----------------------------------------------------------------------------------

CGPoint UITableView::clampedOffset(CGPoint p) const {
    CGPoint lo = minimumContentOffset(), hi = maximumContentOffset();
    // std::clamp requires the lower bound not to exceed the upper one, so the maximum offset must
    // be at least the minimum on both axes.
    return CGPoint{std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void UITableView::scrollToRowAtIndexPath(const NSIndexPath& ip, UITableViewScrollPosition position, bool animated) {
    if (!validIndexPath(ip)) {
        log::error("UIKit", "UITableView: scrollToRowAtIndexPath to a row that does not exist (" +
                                std::to_string(ip.section) + "." + std::to_string(ip.row) + ")");
        return;
    }
    const CGRect r = rectForRowAtIndexPath(ip);
    const double h = bounds().height(), y0 = contentOffset().y;
    double y = y0;
    // For a view 400 high and a row from 440 to 484, Top gives 440, Middle 262 and Bottom 84,
    // before clamping to the scrollable range.
    switch (position) {
    case UITableViewScrollPosition::Top: y = r.minY(); break;
    case UITableViewScrollPosition::Middle: y = r.midY() - h / 2; break;
    case UITableViewScrollPosition::Bottom: y = r.maxY() - h; break;
    case UITableViewScrollPosition::None:
        // Scrolls as little as possible, and not at all if the row is fully visible. At offset 100
        // with height 400, a row from 480 to 524 ends 24 below the edge, so the offset becomes
        // 124.
        if (r.minY() < y0) y = r.minY();
        else if (r.maxY() > y0 + h) y = r.maxY() - h;
        break;
    }
    setContentOffset(clampedOffset(CGPoint{contentOffset().x, y}), animated);
}

// ---- Updates ------------------------------------------------------------------------------------

bool UITableView::PendingUpdates::empty() const {
    return insertRows.empty() && deleteRows.empty() && reloadRows.empty() && insertSections.empty() &&
           deleteSections.empty() && reloadSections.empty();
}

// Calls nest: changes are collected until the outermost endUpdates, so the data source must match
// the whole batch by then.
void UITableView::beginUpdates() { ++updateDepth_; }

void UITableView::endUpdates() {
    // An endUpdates without a matching begin is ignored instead of taking the depth below zero.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) {
        // The batch is taken out before it is applied, so changes requested from a callback during
        // applyUpdates start a new batch.
        PendingUpdates p = std::move(pending_);
        pending_ = {};
        applyUpdates(std::move(p));
    }
}

// Common path of the insert, delete and reload calls. Outside a begin/end pair each call is a
// batch of its own and is applied before it returns, so the data source has to be up to date
// already.
void UITableView::queueUpdate(const std::function<void(PendingUpdates&)>& add, UITableViewRowAnimation animation) {
    add(pending_);
    // One animated change is enough to mark the whole batch as animated.
    if (animation != UITableViewRowAnimation::None) pending_.animated = true;
    pending_.animations.push_back(animation);
    if (updateDepth_ == 0) {
        PendingUpdates p = std::move(pending_);
        pending_ = {};
        applyUpdates(std::move(p));
    }
}

void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& ips, UITableViewRowAnimation a) {
    queueUpdate([&](PendingUpdates& p) { p.insertRows.insert(p.insertRows.end(), ips.begin(), ips.end()); }, a);
}
void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& ips, UITableViewRowAnimation a) {
    queueUpdate([&](PendingUpdates& p) { p.deleteRows.insert(p.deleteRows.end(), ips.begin(), ips.end()); }, a);
}
void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& ips, UITableViewRowAnimation a) {
    queueUpdate([&](PendingUpdates& p) { p.reloadRows.insert(p.reloadRows.end(), ips.begin(), ips.end()); }, a);
}
void UITableView::insertSections(const std::vector<int64_t>& s, UITableViewRowAnimation a) {
    queueUpdate([&](PendingUpdates& p) { p.insertSections.insert(p.insertSections.end(), s.begin(), s.end()); }, a);
}
void UITableView::deleteSections(const std::vector<int64_t>& s, UITableViewRowAnimation a) {
    queueUpdate([&](PendingUpdates& p) { p.deleteSections.insert(p.deleteSections.end(), s.begin(), s.end()); }, a);
}
void UITableView::reloadSections(const std::vector<int64_t>& s, UITableViewRowAnimation a) {
    queueUpdate([&](PendingUpdates& p) { p.reloadSections.insert(p.reloadSections.end(), s.begin(), s.end()); }, a);
}

void UITableView::applyUpdates(PendingUpdates p) {
    if (p.empty()) return;
    auto keep = shared_from_this();
    // Nothing has been loaded yet, so there are no old positions to carry over and a full load
    // covers the changes.
    if (!loaded_) {
        reloadData();
        return;
    }
    // Taken before buildModel replaces the model, as the check below needs both the old and the
    // new counts.
    std::vector<int64_t> oldCounts;
    for (int64_t s = 0; s < numberOfSections(); ++s) oldCounts.push_back(numberOfRowsInSection(s));

    std::set<int64_t> delSections(p.deleteSections.begin(), p.deleteSections.end());
    std::set<int64_t> insSections(p.insertSections.begin(), p.insertSections.end());
    for (auto s : p.reloadSections) {
        // A reloaded section counts as deleted and inserted at the same number, so its cells are
        // fetched afresh and its rows lose their selection.
        delSections.insert(s);
        insSections.insert(s);
    }
    std::map<int64_t, std::set<int64_t>> delRows, insRows;
    // Sets drop duplicates, so naming a row twice counts as one deletion, and they keep the
    // numbers ascending for the steps below.
    for (auto& ip : p.deleteRows) delRows[ip.section].insert(ip.row);
    for (auto& ip : p.insertRows) insRows[ip.section].insert(ip.row);
    std::set<NSIndexPath> reloadRows(p.reloadRows.begin(), p.reloadRows.end());

    buildModel();
    std::vector<int64_t> newCounts;
    for (int64_t s = 0; s < numberOfSections(); ++s) newCounts.push_back(numberOfRowsInSection(s));

    // What the new counts must be: old counts, less the deletions, plus the insertions.
    std::vector<int64_t> expected;
    bool bad = false;
    for (int64_t s = 0; s < static_cast<int64_t>(oldCounts.size()); ++s) {
        if (delSections.count(s)) continue;
        // Deletions use the numbering from before the update, so they are checked against the old
        // counts. Row deletions inside a deleted section were skipped above and do not matter.
        for (auto r : delRows[s])
            if (r < 0 || r >= oldCounts[static_cast<size_t>(s)]) bad = true;
        expected.push_back(oldCounts[static_cast<size_t>(s)] - static_cast<int64_t>(delRows[s].size()));
    }
    for (auto s : insSections) {
        if (s < 0 || s > static_cast<int64_t>(expected.size()) || s >= static_cast<int64_t>(newCounts.size())) {
            bad = true;
            break;
        }
        // Inserted sections use the new numbering and come in ascending order, so each lands at
        // its final place. Their row counts are taken from the new model: old counts 3 and 5,
        // section 0 deleted and a two-row section inserted at 1, give 5 and then 5, 2.
        expected.insert(expected.begin() + s, newCounts[static_cast<size_t>(s)]);
    }
    for (auto& [s, rows] : insRows) {
        // An inserted section already brings its full row count, so a row insertion naming it
        // would be counted twice and makes the batch invalid.
        if (s < 0 || s >= static_cast<int64_t>(expected.size()) || insSections.count(s)) {
            bad = true;
            continue;
        }
        // Row insertions use the new section numbers. A section of 5 with two rows deleted and one
        // inserted must now report 4.
        expected[static_cast<size_t>(s)] += static_cast<int64_t>(rows.size());
    }
    if (bad || expected != newCounts) {
        log::error("UIKit", "UITableView: invalid update: the number of rows or sections after the update does "
                            "not match the counts before it with the rows and sections inserted and deleted; "
                            "the table reloads instead");
        // Rebuilds everything from the data source instead of guessing where rows went; the
        // selection is lost with it.
        reloadData();
        return;
    }

    auto map = [&](const NSIndexPath& ip) -> std::optional<NSIndexPath> {
        // Deleted and reloaded rows have no new place, so their cells are recycled and they drop
        // out of the selection; placeVisible then asks for a reloaded row's cell again.
        if (delSections.count(ip.section) || delRows[ip.section].count(ip.row) || reloadRows.count(ip))
            return std::nullopt;
        int64_t s = ip.section - std::count_if(delSections.begin(), delSections.end(), [&](int64_t d) { return d < ip.section; });
        // Moves the row up by the number of deleted rows before it. Old row 4 with rows 1 and 3
        // deleted becomes 2, and an insertion at row 0 then makes it 3.
        int64_t r = ip.row - std::count_if(delRows[ip.section].begin(), delRows[ip.section].end(),
                                           [&](int64_t d) { return d < ip.row; });
        // Must run in ascending order, since each shift affects the next comparison: with
        // insertions at 2 and 3, position 2 becomes 3 and then 4.
        for (auto ins : insSections)
            if (ins <= s) ++s;
        // Row insertions are looked up by the new section number, so the section has to be settled
        // first.
        for (auto ins : insRows[s])
            if (ins <= r) ++r;
        return NSIndexPath{s, r};
    };

    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> kept;
    for (auto& [ip, cell] : visibleCells_) {
        if (auto n = map(ip)) {
            // The cell keeps its content and only learns its new number; placeVisible then moves
            // it, or recycles it if it ends up off screen.
            cell->setIndexPathInternal(*n);
            kept[*n] = cell;
        } else {
            enqueueCell(cell);
        }
    }
    // Built as a separate map because old and new numbers overlap: writing row 4 as row 3 in place
    // could overwrite a cell not yet moved.
    visibleCells_ = std::move(kept);
    std::set<NSIndexPath> sel;
    for (auto& ip : selected_)
        if (auto n = map(ip)) sel.insert(*n);
    selected_ = std::move(sel);
    if (swiped_) {
        if (auto n = map(*swiped_)) {
            swiped_ = n;
        } else {
            NSIndexPath old = *swiped_;
            // Reports the end directly rather than through endSwipe: visibleCells_ already uses
            // the new numbers, so looking up the old one could reach another row's cell.
            swiped_.reset();
            if (auto d = delegate()) d->didEndEditingRowAtIndexPath(*this, old);
        }
    }
    // Section numbers, titles and heights may all have changed, so headers and footers are not
    // renumbered but made again by placeVisible.
    for (auto* views : {&visibleHeaders_, &visibleFooters_}) {
        for (auto& [s, v] : *views) v->removeFromSuperview();
        views->clear();
    }
    layoutModel();
    placeVisible();
    // By now the rows are at their final positions; the animation is only recorded in the log.
    if (p.animated) {
        // The row animations asked for, in order, as the entry's values.
        std::vector<std::any> kinds(p.animations.begin(), p.animations.end());
        AnimationLog::add(AnimationLogEntry{0.3, 0, 0, {"UITableView.updates"}, true, {}, std::move(kinds)});
    }
}

// Describes the table by its kind and adds a flag only while it is in editing mode.
void UITableView::describe(Description& d) const {
    d.kind = "table";
    if (editing_) d.flags.push_back("editing");
}

} // namespace platform::ui
