/*
 * Builds the screen stack, the signed-in user and the contact data that the person picker's tests
 * run on, and offers helpers that act on the picker and read what it shows. SetUp() prepares the
 * app, the user's database and the tabs. A test then fills the contact handler with persons first
 * and with the classes or groups that refer to them by id second, and calls open() to bring up the
 * page. The reading and tapping helpers go through that page, so they work only after open().
 * Ticks and filter choices are made by tapping rows, and the shown state is read back from the
 * cells.
 */
#pragma once
// The person picker as the message tab's flow shows it: the main page's tabs with the
// message tab's stack, the group picker presented over them in a stack of its own and
// the person picker pushed onto that stack (as the group picker does). Persons, classes
// and custom groups are set in the contact data handler; avatar loads are held.
#include "support/UIFixture.h"

#include "Core/AppDelegate.h"
#include "Core/MISSetting.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactTeacher.h"
#include "Pickers/MISContactTitleSignSelectCell.h"
#include "Pickers/MISMessageMultiSelectContactUserViewController.h"
#include "Pickers/MISMessageSelectContactGroupViewController.h"
#include "Shell/MISNavigationViewController.h"
#include "Shell/MISViewController.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITabBarController.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace receiverpicker {

using ReceiverPage = MISMessageMultiSelectContactUserViewController;

// The signed-in user's id. The settings and the database are both given this one, so they agree on
// whose data is in use.
inline constexpr int64_t kTeacherId = 42;

// The message tab's first screen.
struct MessageTabStandIn : MISViewController {
    void initialize() override { setTitle("消息"); }
};

class ReceiverPickerFixture : public testsupport::UIFixture {
protected:
    // The base class goes first because the app delegate takes over its `window`. The user id and
    // the user's database are set before the two data handlers are fetched, and the tabs are shown
    // last.
    void SetUp() override {
        UIFixture::SetUp();
        // A held load stays pending until a test completes it by its address, so a test decides
        // whether a picture arrives before or after a row is reused.
        platform::ui::ImageLoader::setHoldsLoads(true);
        app = std::make_shared<AppDelegate>();
        app->window = window;
        platform::ui::UIApplication::sharedApplication()->setDelegate(app);
        MISSetting::sharedSetting()->userId = kTeacherId;
        MISSQLiteHandler::handler()->setUserDBWithUserId(kTeacherId);
        contacts = MISContactDataHandler::handler();
        chat = MISMessageDataHandler::handler();
        tabStack = MISNavigationViewController::initWithRootViewController(
            platform::ui::create<MessageTabStandIn>());
        tabs = platform::ui::UITabBarController::create();
        tabs->setViewControllers({tabStack}, false);
        show(tabs);
    }

    std::shared_ptr<MISContactParent> addParent(int64_t id, const std::string& name, const std::string& pinyin,
                                                std::vector<std::string> classInfo = {}) {
        auto parent = MISContactParent::create();
        parent->contactID = id;
        // The type number goes with the class created: 2 for parents here, 1 for teachers in
        // addTeacher().
        parent->contactType = 2;
        parent->contactName = name;
        parent->pinyinName = pinyin;
        parent->childClassInfo = std::move(classInfo);
        add(parent);
        return parent;
    }
    std::shared_ptr<MISContactTeacher> addTeacher(int64_t id, const std::string& name, const std::string& pinyin,
                                                  const std::string& signature = "") {
        auto teacher = MISContactTeacher::create();
        teacher->contactID = id;
        teacher->contactType = 1;
        teacher->contactName = name;
        teacher->pinyinName = pinyin;
        teacher->signature = signature;
        add(teacher);
        return teacher;
    }
    // Enters the person both in the cache by id and at the end of the list. Ids must be unique: a
    // repeated one would replace the cache entry while the list kept both persons.
    void add(const std::shared_ptr<MISContactUser>& person) {
        contacts->contactCache[person->contactID] = person;
        contacts->contacts.push_back(person);
    }
    std::shared_ptr<MISContactGroupClass> addClass(int64_t id, const std::string& name,
                                                   const std::vector<int64_t>& members) {
        auto cls = MISContactGroupClass::create();
        cls->groupId = id;
        cls->groupName = name;
        // at() throws for an id that is not in the cache, so the members must have been added
        // before the class. The class shares the person objects with the contact list, and a tick
        // is therefore visible through either.
        for (int64_t member : members) cls->users.push_back(contacts->contactCache.at(member));
        // Both lists get the same members, so a test sees the same persons whichever of them the
        // code reads.
        cls->allUsers = cls->users;
        contacts->classes.push_back(cls);
        // The list and the cache hold the same object, so a later change to the returned class
        // shows in both.
        contacts->classCache[id] = cls;
        return cls;
    }
    // Works like addClass(), with the same need for members added earlier, but enters the result
    // in the handler's custom groups and their cache.
    std::shared_ptr<MISContactGroupCustom> addGroup(int64_t id, const std::string& name,
                                                    const std::vector<int64_t>& members) {
        auto group = MISContactGroupCustom::create();
        group->groupId = id;
        group->groupName = name;
        for (int64_t member : members) group->users.push_back(contacts->contactCache.at(member));
        group->allUsers = group->users;
        contacts->groups.push_back(group);
        contacts->groupCache[id] = group;
        return group;
    }

    // The group picker presented over the tabs, and the page pushed onto its stack.
    void open(int64_t pipeType = 5) {
        // Both pages get the same `pipeType`. The group picker is the root of the presented stack,
        // so the person picker has a page beneath it to go back to.
        groupPicker = MISMessageSelectContactGroupViewController::create();
        groupPicker->setPipeType(pipeType);
        presented = MISNavigationViewController::initWithRootViewController(groupPicker);
        tabs->presentViewController(presented, false);
        // The presentation has to finish before anything is pushed onto the presented stack.
        driver.settle();
        page = ReceiverPage::create();
        page->setPipeType(pipeType);
        // Must be set before the push, because the navigation stack looks at it while pushing.
        page->setHidesBottomBarWhenPushed(true);
        presented->pushViewController(page, true);
        driver.settle();
    }

    std::shared_ptr<platform::ui::UITableView> list() { return page->table(); }
    std::shared_ptr<platform::ui::UITableView> results() { return page->searchController()->searchResultsTableView(); }
    std::vector<std::string> sectionNames() {
        std::vector<std::string> names;
        for (const auto& s : page->sections()) names.push_back(s.sectionName);
        return names;
    }
    // The shown names of a table's section, as its cells show them.
    std::vector<std::string> shownNames(const std::shared_ptr<platform::ui::UITableView>& table, int64_t section = 0) {
        std::vector<std::string> names;
        for (int64_t r = 0; r < table->numberOfRowsInSection(section); ++r) {
            auto cell = rowCell(table, section, r);
            // "?" keeps the place of a row that has no cell, so the list of names still lines up
            // with the row numbers.
            names.push_back(cell ? cell->nameLabel()->text() : "?");
        }
        return names;
    }
    std::shared_ptr<MISContactTitleSignSelectCell> rowCell(const std::shared_ptr<platform::ui::UITableView>& table,
                                                           int64_t section, int64_t row) {
        // Gives null both when the table has no cell for the row and when the cell is of another
        // class, so callers check the result before using it.
        return std::dynamic_pointer_cast<MISContactTitleSignSelectCell>(
            table->cellForRowAtIndexPath(platform::ui::NSIndexPath::indexPathForRow(row, section)));
    }
    // The index path of the person in the list.
    platform::ui::NSIndexPath pathOf(const std::shared_ptr<MISContactUser>& person) {
        // Looks for the same object, not for an equal name or id, in the sections as they are now.
        // A person left out by the class filter is therefore not found.
        const auto& sections = page->sections();
        for (size_t s = 0; s < sections.size(); ++s)
            for (size_t r = 0; r < sections[s].items.size(); ++r)
                if (sections[s].items[r] == person)
                    return platform::ui::NSIndexPath::indexPathForRow(static_cast<int64_t>(r), static_cast<int64_t>(s));
        // ADD_FAILURE marks the test as failed without returning, which a function with a return
        // value needs; the fatal gtest macros work only in void functions. The caller goes on with
        // the path -1, -1.
        ADD_FAILURE() << "not listed: " << person->pinyinName;
        return platform::ui::NSIndexPath::indexPathForRow(-1, -1);
    }
    // Taps the person's present row, so the person must be listed under the filter in force.
    void tick(const std::shared_ptr<MISContactUser>& person) { driver.tapRow(list(), pathOf(person)); }
    // Whether the list's row of the person shows the check picture.
    bool shownTicked(const std::shared_ptr<MISContactUser>& person) {
        // Reads the picture on the cell and not the person's `checked` flag. A row without a cell
        // also gives false, so false proves an unticked row only while that row is on screen.
        const auto ip = pathOf(person);
        auto cell = rowCell(list(), ip.section, ip.row);
        auto image = cell ? cell->checkImageView()->image() : nullptr;
        return image && image->name() == MISContactTitleSignSelectCell::kCheckedImage;
    }
    std::string confirmTitle() { return page->confirmButton()->currentTitle(); }
    // Chooses a row of the class filter as a person does: opens it and taps the row.
    void chooseFilterRow(int64_t row) {
        // This is a toggle, so the drop-down must be closed beforehand; an open one would be
        // closed and the tap on the row would miss it.
        page->selectPopViewController()->toggleHisView();
        driver.settle();
        driver.tapRow(page->selectPopViewController()->table(), platform::ui::NSIndexPath::indexPathForRow(row, 0));
        // Lets the closing of the drop-down finish, so the caller sees the filtered list at rest.
        driver.settle();
    }

    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<MISContactDataHandler> contacts;
    std::shared_ptr<MISMessageDataHandler> chat;
    std::shared_ptr<MISNavigationViewController> tabStack;
    std::shared_ptr<platform::ui::UITabBarController> tabs;
    // This member, `presented` and `page` stay null until open() fills them; the ones above are
    // set in SetUp().
    std::shared_ptr<MISMessageSelectContactGroupViewController> groupPicker;
    std::shared_ptr<MISNavigationViewController> presented;
    std::shared_ptr<ReceiverPage> page;
};

} // namespace receiverpicker
