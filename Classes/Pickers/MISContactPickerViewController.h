#pragma once
// What the single and the multiple person pickers share: a table of contacts in
// sections (each under a contact header) with a search bar at its head, whose search
// display shows the matching contacts as one list in a results table. Both tables are
// answered here for their sections, rows, heights and headers; each picker draws its own
// rows, index and choosing.
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UISearchDisplayController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISContactUser;

class MISContactPickerViewController : public MISTableViewController, public platform::ui::UISearchDisplayDelegate {
public:
    using ContactList = std::vector<std::shared_ptr<MISContactUser>>;
    struct Section {
        std::string sectionName;
        ContactList items;
        // An index title of the section's own instead of its name, where it has one.
        std::optional<std::string> sectionIndex;
    };

    // The search display lets go of the page.
    ~MISContactPickerViewController() override;

    const std::vector<Section>& sections() const { return sections_; }
    const ContactList& searchedDisplayList() const { return searchedDisplayList_; }
    // Made on first use: the bar as wide as the screen; the display with the page as its
    // delegate and the results' source, its rows of the picker's height and cell.
    const std::shared_ptr<platform::ui::UISearchBar>& searchBar();
    const std::shared_ptr<platform::ui::UISearchDisplayController>& searchController();

    // ---- Table: the results as one section; the list's sections under their names ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    // No headers over the results.
    std::optional<double> heightForHeaderInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UIView> viewForHeaderInSection(platform::ui::UITableView& tableView,
                                                                 int64_t section) override;
    // The list's index: each section's own index title, else its name; none for the results.
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(platform::ui::UITableView& tableView) override;

    static constexpr double kRowHeight = 55;
    static constexpr double kSearchBarHeight = 44;

protected:
    // The picker's row cell, registered on a table.
    virtual void registerRowCell(platform::ui::UITableView& tableView) = 0;
    // The list: the page as its source and delegate, single-line separators, the
    // picker's rows and the contact headers, the search bar at its head.
    void prepareList(platform::ui::UITableView& list);
    bool isSearchTable(const platform::ui::UITableView& tableView) const;
    // The contact a row of either table shows; nullptr outside the rows.
    std::shared_ptr<MISContactUser> contactAt(const platform::ui::UITableView& tableView,
                                              const platform::ui::NSIndexPath& ip) const;

    std::vector<Section> sections_;
    ContactList searchedDisplayList_;

private:
    std::shared_ptr<platform::ui::UISearchBar> searchBar_;
    std::shared_ptr<platform::ui::UISearchDisplayController> searchController_;
};
