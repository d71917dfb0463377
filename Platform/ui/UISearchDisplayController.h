#pragma once
// A search display over a search bar and a contents controller. Editing the bar makes
// it active: the bar shows its cancel button, and while the bar holds text the results
// table lies over the contents controller's view, below the bar, served by the results
// data source and delegate (its section count, rows, cells and taps are theirs). An
// empty text takes the results table away. The cancel button (or setActive(false))
// ends the search: the text is cleared, the bar gives up the keyboard, the results
// table goes, the cancel button hides, and the delegate hears will- and did-end.
// Every change of the text asks the delegate whether the results table should reload
// (the delegate finds its results there); no answer reloads it.
#include "Platform/ui/UISearchBar.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class UISearchDisplayController;
class UITableView;
class UITableViewDataSource;
class UITableViewDelegate;
class UIViewController;

class UISearchDisplayDelegate {
public:
    virtual ~UISearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(UISearchDisplayController&) {}
    virtual void searchDisplayControllerDidBeginSearch(UISearchDisplayController&) {}
    virtual void searchDisplayControllerWillEndSearch(UISearchDisplayController&) {}
    virtual void searchDisplayControllerDidEndSearch(UISearchDisplayController&) {}
    virtual std::optional<bool> shouldReloadTableForSearchString(UISearchDisplayController&,
                                                                 const std::string& searchString) {
        (void)searchString;
        return std::nullopt;
    }
};

class UISearchDisplayController : public UISearchBarDelegate,
                                  public std::enable_shared_from_this<UISearchDisplayController> {
public:
    // Hooks itself into the bar; the bar is kept, the contents controller is not.
    static std::shared_ptr<UISearchDisplayController> initWithSearchBar(
        const std::shared_ptr<UISearchBar>& searchBar, const std::shared_ptr<UIViewController>& contentsController);

    const std::shared_ptr<UISearchBar>& searchBar() const { return searchBar_; }
    std::shared_ptr<UIViewController> searchContentsController() const { return contents_.lock(); }
    std::shared_ptr<UISearchDisplayDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UISearchDisplayDelegate>& d) { delegate_ = d; }
    void setSearchResultsDataSource(const std::shared_ptr<UITableViewDataSource>& d);
    void setSearchResultsDelegate(const std::shared_ptr<UITableViewDelegate>& d);
    // Made on first use: a plain table with the results data source and delegate.
    std::shared_ptr<UITableView> searchResultsTableView();
    // Whether the results table is on screen.
    bool isShowingResultsInternal() const;

    bool isActive() const { return active_; }
    void setActive(bool visible, bool animated = false);

    // ---- The bar's events ----
    void searchBarTextDidBeginEditing(UISearchBar&) override;
    void textDidChange(UISearchBar&, const std::string& searchText) override;
    void searchBarCancelButtonClicked(UISearchBar&) override;

private:
    void showResults(bool show, bool reload = true);

    std::shared_ptr<UISearchBar> searchBar_;
    std::weak_ptr<UIViewController> contents_;
    std::weak_ptr<UISearchDisplayDelegate> delegate_;
    std::weak_ptr<UITableViewDataSource> resultsDataSource_;
    std::weak_ptr<UITableViewDelegate> resultsDelegate_;
    std::shared_ptr<UITableView> results_;
    bool active_ = false;
};

} // namespace platform::ui
