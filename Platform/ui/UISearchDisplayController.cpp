/*
 * Runs a search over another controller's view, driven by the events of a search bar. Those events
 * lead to setActive or showResults, and showResults alone puts the results table on screen or
 * takes it off. The table is built on first need, so the data source and delegate are held weakly
 * and handed over at once or when the table appears. Text changes count only while active_ is set,
 * so the order of steps in setActive matters.
 */
#include "Platform/ui/UISearchDisplayController.h"

#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UIViewController.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<UISearchDisplayController> UISearchDisplayController::initWithSearchBar(
    const std::shared_ptr<UISearchBar>& searchBar, const std::shared_ptr<UIViewController>& contentsController) {
    auto display = std::make_shared<UISearchDisplayController>();
    display->searchBar_ = searchBar;
    display->contents_ = contentsController;
    if (searchBar) searchBar->setSearchDisplayInternal(display);
    return display;
}

void UISearchDisplayController::setSearchResultsDataSource(const std::shared_ptr<UITableViewDataSource>& d) {
    resultsDataSource_ = d;
    if (results_) results_->setDataSource(d);
}

void UISearchDisplayController::setSearchResultsDelegate(const std::shared_ptr<UITableViewDelegate>& d) {
    resultsDelegate_ = d;
    if (results_) results_->setDelegate(d);
}

std::shared_ptr<UITableView> UISearchDisplayController::searchResultsTableView() {
    if (!results_) {
        results_ = UITableView::create(UITableViewStyle::Plain);
        results_->setBackgroundColor(UIColor::whiteColor());
        // The weak references are locked here, so a data source or delegate that has already gone
        // reaches the new table as null.
        results_->setDataSource(resultsDataSource_.lock());
        results_->setDelegate(resultsDelegate_.lock());
    }
    return results_;
}

bool UISearchDisplayController::isShowingResultsInternal() const { return results_ && results_->superview(); }

void UISearchDisplayController::showResults(bool show, bool reload) {
    auto contents = contents_.lock();
    if (!show || !contents || !searchBar_) {
        if (results_) results_->removeFromSuperview();
        return;
    }
    auto table = searchResultsTableView();
    auto view = contents->view();
    // Below the bar, down to the bottom of the contents controller's view.
    const CGRect bar = searchBar_->superview() ? searchBar_->superview()->convertRectToView(searchBar_->frame(), view.get())
                                               : searchBar_->frame();
    // In a view 320 wide and 480 high, a bar ending at 64 gives a table at y 64, 416 high. The two
    // clamps stop the table from starting above the view and from getting a negative height when
    // the bar ends below it.
    const double top = std::max(0.0, bar.maxY());
    table->setFrame(CGRect{{0, top}, {view->bounds().width(), std::max(0.0, view->bounds().height() - top)}});
    if (table->superview() != view) view->addSubview(table);
    else view->bringSubviewToFront(table);
    if (reload) table->reloadData();
}

void UISearchDisplayController::setActive(bool visible, bool) {
    if (visible == active_) return;
    // A delegate call may drop the last outside reference; keep holds this object until the method
    // returns.
    auto keep = shared_from_this();
    auto d = delegate();
    if (visible) {
        if (d) d->searchDisplayControllerWillBeginSearch(*this);
        active_ = true;
        if (searchBar_) {
            searchBar_->setShowsCancelButton(true);
            showResults(!searchBar_->text().empty());
        }
        if (d) d->searchDisplayControllerDidBeginSearch(*this);
        return;
    }
    if (d) d->searchDisplayControllerWillEndSearch(*this);
    // Cleared before the bar's text is emptied, so a textDidChange arriving from here on returns
    // at once and cannot bring the table back.
    active_ = false;
    showResults(false);
    if (searchBar_) {
        searchBar_->setText("");
        searchBar_->textField()->resignFirstResponder();
        searchBar_->setShowsCancelButton(false);
    }
    if (d) d->searchDisplayControllerDidEndSearch(*this);
}

void UISearchDisplayController::searchBarTextDidBeginEditing(UISearchBar&) { setActive(true); }

void UISearchDisplayController::textDidChange(UISearchBar&, const std::string& searchText) {
    if (!active_) return;
    auto keep = shared_from_this();
    auto d = delegate();
    // No delegate and an answer of nullopt both reload; an explicit false shows the table with the
    // rows it has.
    const bool reload = d ? d->shouldReloadTableForSearchString(*this, searchText).value_or(true) : true;
    showResults(!searchText.empty(), reload);
}

void UISearchDisplayController::searchBarCancelButtonClicked(UISearchBar&) { setActive(false); }

} // namespace platform::ui
