/*
 * Answers the table questions of two tables from two stores: the main list from sections_, the
 * search results from searchedDisplayList_. Nearly all the answers first ask isSearchTable which
 * table is calling and then take the matching store. A subclass fills the stores, supplies its row
 * cell through registerRowCell and calls prepareList for its list. Counts and contacts are read
 * from the stores at the moment of the call, so a table has to be reloaded after its store
 * changes.
 */
#include "Pickers/MISContactPickerViewController.h"

#include "Contacts/MISContactHeaderView.h"
#include "Pickers/MISContactRowsLookup.h"

#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UISearchBar.h"

using namespace platform::ui;

namespace {
constexpr const char* kContactPickerHeaderIdentifier = "MISContactHeaderView";
} // namespace

MISContactPickerViewController::~MISContactPickerViewController() {
    // Cuts the three links that searchController() set. The field is tested instead of calling the
    // getter, which would make a display for a page that is already being destroyed.
    if (searchController_) {
        searchController_->setDelegate(nullptr);
        searchController_->setSearchResultsDataSource(nullptr);
        searchController_->setSearchResultsDelegate(nullptr);
    }
}

const std::shared_ptr<UISearchBar>& MISContactPickerViewController::searchBar() {
    // The width is read once, when the bar is made.
    if (!searchBar_)
        searchBar_ = UISearchBar::initWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().width(), kSearchBarHeight));
    return searchBar_;
}

const std::shared_ptr<UISearchDisplayController>& MISContactPickerViewController::searchController() {
    if (!searchController_) {
        // Making the display also makes the search bar if prepareList has not done so; both use
        // the same bar.
        searchController_ = UISearchDisplayController::initWithSearchBar(searchBar(), sharedAs<UIViewController>(this));
        searchController_->setDelegate(sharedAs<UISearchDisplayDelegate>(this));
        searchController_->setSearchResultsDataSource(sharedAs<UITableViewDataSource>(this));
        searchController_->setSearchResultsDelegate(sharedAs<UITableViewDelegate>(this));
        auto results = searchController_->searchResultsTableView();
        results->setRowHeight(kRowHeight);
        // The results table is separate from the list and has its own registered cells, so the row
        // cell is registered on each of them.
        registerRowCell(*results);
    }
    return searchController_;
}

void MISContactPickerViewController::prepareList(UITableView& list) {
    list.setDataSource(sharedAs<UITableViewDataSource>(this));
    list.setDelegate(sharedAs<UITableViewDelegate>(this));
    list.setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    list.setRowHeight(kRowHeight);
    registerRowCell(list);
    list.registerHeaderFooterFactory(kContactPickerHeaderIdentifier, [](const std::string& reuseId) {
        return std::static_pointer_cast<UITableViewHeaderFooterView>(MISContactHeaderView::initWithReuseIdentifier(reuseId));
    });
    // This makes the bar but not the search display, which exists only once searchController() has
    // been called.
    list.setTableHeaderView(searchBar());
}

bool MISContactPickerViewController::isSearchTable(const UITableView& tableView) const {
    // Reads the field, so asking never creates the display; until there is one, no table counts as
    // the results table. The tables are compared by address.
    return searchController_ && searchController_->searchResultsTableView().get() == &tableView;
}

std::shared_ptr<MISContactUser> MISContactPickerViewController::contactAt(const UITableView& tableView,
                                                                          const NSIndexPath& ip) const {
    // The results are one flat list, so only the row of the index path is used.
    if (isSearchTable(tableView)) return pickerrows::inList(searchedDisplayList_, ip.row);
    return pickerrows::inSections(sections_, ip);
}

std::optional<int64_t> MISContactPickerViewController::numberOfSectionsInTableView(UITableView& tableView) {
    if (isSearchTable(tableView)) return 1;
    return static_cast<int64_t>(sections_.size());
}

int64_t MISContactPickerViewController::numberOfRowsInSection(UITableView& tableView, int64_t section) {
    if (isSearchTable(tableView)) return static_cast<int64_t>(searchedDisplayList_.size());
    return pickerrows::rowsIn(sections_, section);
}

std::optional<double> MISContactPickerViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return kRowHeight;
}

std::optional<double> MISContactPickerViewController::heightForHeaderInSection(UITableView& tableView, int64_t) {
    if (isSearchTable(tableView)) return 0.0;
    return MISContactHeaderView::heightForHeader();
}

std::shared_ptr<UIView> MISContactPickerViewController::viewForHeaderInSection(UITableView& tableView, int64_t section) {
    // The range check protects the lookup of the section's name below: with 3 sections only 0 to 2
    // pass.
    if (isSearchTable(tableView) || section < 0 || section >= static_cast<int64_t>(sections_.size())) return nullptr;
    // The cast holds because prepareList registers a factory for MISContactHeaderView under this
    // identifier. The title is set on each call, since a reused header may still carry that of
    // another section.
    auto header = std::static_pointer_cast<MISContactHeaderView>(
        tableView.dequeueReusableHeaderFooterViewWithIdentifier(kContactPickerHeaderIdentifier));
    if (!header) header = MISContactHeaderView::initWithReuseIdentifier(kContactPickerHeaderIdentifier);
    header->setTitle(sections_[static_cast<size_t>(section)].sectionName);
    return header;
}

std::optional<std::vector<std::string>> MISContactPickerViewController::sectionIndexTitlesForTableView(
    UITableView& tableView) {
    if (isSearchTable(tableView)) return std::nullopt;
    std::vector<std::string> titles;
    titles.reserve(sections_.size());
    for (const auto& section : sections_) {
        // A section with neither an index title nor a name adds nothing, so the titles can be
        // fewer than the sections and a title's position need not be its section's number.
        if (section.sectionIndex)
            titles.push_back(*section.sectionIndex);
        else if (!section.sectionName.empty())
            titles.push_back(section.sectionName);
    }
    return titles;
}
