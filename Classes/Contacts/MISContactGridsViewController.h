#pragma once
// The page with every member of a chat conversation as a grid of avatars with their
// names, four a row, titled with the conversation's title; the chat details page opens it
// from its all-members row. A tap on a member the contacts know opens that contact's
// profile. The page follows alias changes and the chat handler's current conversation:
// either takes that conversation as the page's own and rebuilds the whole grid.
#include "Shell/MISTableViewController.h"

#include <memory>

class MISMessageDataHandler;
class MISTopic;
namespace platform::ui {
class UIControl;
}

class MISContactGridsViewController : public MISTableViewController {
public:
    // With a topic: keeps it, takes its title, observes MISNotifyModifyContactAlias and the
    // chat handler's `topic` (both run updateView). Without one: an empty grid, no observing.
    static std::shared_ptr<MISContactGridsViewController> initWithTopic(const std::shared_ptr<MISTopic>& topic);
    ~MISContactGridsViewController() override;

    const std::shared_ptr<MISTopic>& topic() const { return topic_; }
    void setTopic(const std::shared_ptr<MISTopic>& topic) { topic_ = topic; }

    // The base's set-up, then the table loads once.
    void viewDidLoad() override;
    // The chat handler's current conversation becomes the page's, and the grid is rebuilt.
    void updateView();

    // ⌈n / 4⌉ rows of the grid measures with an indent between and around them.
    double heightForGrid() const;

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    // A new cell ("GridIdentifier") every time, built from the topic and the contacts.
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForHeaderInSection(platform::ui::UITableView& tableView, int64_t section) override;

private:
    void avatarButtonClicked(platform::ui::UIControl& sender);

    std::shared_ptr<MISTopic> topic_;
    std::weak_ptr<MISMessageDataHandler> observed_;
};
