#pragma once
// What the contact profile and the public-account profile share: their rows in sections,
// each section with an optional header and footer view, and the table answered from them
// (a section's header and footer as tall as their views, a row no lower than
// kMinRowHeight). Each page builds its sections and draws its own cells.
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class UIView;
} // namespace platform::ui

// What a row of the profile shows, and so which cell it gets.
enum class MISContactDetailRowType : int32_t {
    Field = 1,     // one-line field (mobile number, child's birthday)
    NameAlias = 2, // a school parent's name and alias
    Child = 4,     // the child's avatar and name
    Buttons = 5,   // the chat, homepage and call buttons
    Flowers = 7,   // the red-flower count, opening the flower records
    Text = 8,      // a multi-line text (signature, growth declaration, introduction)
    Classes = 9,   // the list of classes
};

struct MISContactDetailRow {
    std::string title;
    std::string content;
    MISContactDetailRowType type = MISContactDetailRowType::Field;
    double height = 0;
};

struct MISContactDetailSection {
    std::shared_ptr<platform::ui::UIView> header;
    std::shared_ptr<platform::ui::UIView> footer;
    std::vector<MISContactDetailRow> items;
};

class MISContactDetailTableViewController : public MISTableViewController {
public:
    // The least height of a row.
    static constexpr double kMinRowHeight = 55;

    const std::vector<MISContactDetailSection>& sections() const { return sections_; }

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    std::shared_ptr<platform::ui::UIView> viewForHeaderInSection(platform::ui::UITableView& tableView,
                                                                 int64_t section) override;
    std::shared_ptr<platform::ui::UIView> viewForFooterInSection(platform::ui::UITableView& tableView,
                                                                 int64_t section) override;
    std::optional<double> heightForHeaderInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::optional<double> heightForFooterInSection(platform::ui::UITableView& tableView, int64_t section) override;

protected:
    // nullptr outside the sections and rows.
    const MISContactDetailRow* rowAt(const platform::ui::NSIndexPath& ip) const;
    const MISContactDetailSection* sectionAt(int64_t section) const;

    std::vector<MISContactDetailSection> sections_;
};
