#pragma once
// The signed-in teacher's personal page ("设置"): the picture, the phone number, the
// forum topic count, and links to the profile, the forum homepage, the teaching
// information (not for a registered-only account), the settings and the feedback page.
// Everything shown is MISSetting's; each time the page comes on screen it asks the
// server for the profile and the topic count again, and shows them once stored.
#include "Shell/MISTableViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}

class MISMeViewController : public MISTableViewController {
public:
    // What a row draws and does ("contentType").
    enum ContentType : int64_t {
        Avatar = 1,      // the picture and title; the profile
        ChildAvatar = 2, // the picture and title; the child page
        Account = 3,     // title and content; no action
        HomePage = 4,    // the forum homepage
        TeachInfo = 5,   // the teaching information
        Plain = 6,       // title and content; no action
        Settings = 7,    // the settings list
        Feedback = 8,    // the feedback page
    };
    struct Item {
        std::string title;
        std::string content;
        int64_t contentType = 0;
    };
    struct Section {
        std::vector<Item> items;
    };

    // Title "设置"; observes MISSetting's avatarURL and topicCount.
    static std::shared_ptr<MISMeViewController> create();
    ~MISMeViewController() override;

    // The base's set-up, then the sections.
    void viewDidLoad() override;
    // The base's, then the profile (0x1237) and the topic count (0x1259) are asked for.
    void viewDidAppear(bool animated) override;

    const std::vector<Section>& sections() const { return sections_; }
    // The rows from MISSetting's values now, then the table reloads.
    void buildSections();

    // ---- Actions: each pushes its page with the tab bar hidden ----
    void goUserInfoPage();
    void goUserChildPage();
    void goUserHomePage();
    void goTeachInfoPage();
    void goSettingPage();
    void goFeedBack();
    // Reached by no row: the general, privacy and about pages and the class circle.
    void goGeneralPage();
    void goPrivatePage();
    void goAboutPage();
    void goForumPage();
    // Does nothing; nothing posts to it.
    void logoutNotify(const platform::Notification& notification);

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

private:
    const Item* itemAt(const platform::ui::NSIndexPath& ip) const;
    void push(const std::shared_ptr<platform::ui::UIViewController>& page);

    std::vector<Section> sections_;
};
