#pragma once
// The contacts page pushed onto a tab's stack (as the campus tab pushes it), over a
// session on the fake message server with the real contact data handler. Tests put
// persons, classes, groups and requests into the handler's lists and then open the
// page; the socket is connected only where a test connects it. Avatar loads are held.
#include "Protocol/ContactWire.h"
#include "support/WaitProbe.h"
#include "Protocol/SessionTestSupport.h"
#include "support/OverlayTexts.h"

#include "Contacts/MISContactMultiCell.h"
#include "Contacts/MISContactTitleCell.h"
#include "Contacts/MISContactTitleRedNotifyCell.h"
#include "Contacts/MISContactTitleSignCell.h"
#include "Contacts/MISContactsViewController.h"
#include "Data/Contacts/MISContactApply.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactStudent.h"
#include "Data/Contacts/MISContactTeacher.h"
#include "Shell/MISNavigationViewController.h"
#include "Shell/MISViewController.h"
#include "Store/MISSQLiteHandler.h"

#include "Platform/Singletons.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITableView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace contactspage {

using namespace sessiontest;
using platform::ui::NSIndexPath;

// The campus tab's place: the first page of the stack.
struct CampusStandIn : MISViewController {
    void initialize() override { setTitle("校园"); }
};

class ContactsPageFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        platform::ui::ImageLoader::setHoldsLoads(true);
        book = std::make_shared<MISContactDataHandler>();
        platform::Singletons::set<MISContactDataHandler>(book);
        signedInTeacher();
        stack = MISNavigationViewController::initWithRootViewController(platform::ui::create<CampusStandIn>());
        show(stack);
    }

    // Connected, with the sign-in requests cleared.
    void online() {
        connect();
        server->clearRequests();
    }

    // A rebuild from the (empty) store: the handler holds a class list, with no class.
    void emptyClassList() { book->reloadContact(); }
    // As before the first rebuild or after sign-out: no class list at all.
    void noClassList() { book->logout(); }

    template <class Person>
    std::shared_ptr<Person> person(int64_t id, const std::string& name, const std::string& pinyin) {
        auto p = Person::create();
        p->contactID = id;
        p->contactRelaID = id + 7000;
        p->contactName = name;
        p->pinyinName = pinyin;
        p->contactFriendState = 1;
        return p;
    }
    std::shared_ptr<MISContactTeacher> teacher(int64_t id, const std::string& name, const std::string& pinyin,
                                               const std::string& signature = "") {
        auto t = person<MISContactTeacher>(id, name, pinyin);
        t->contactType = 1;
        t->signature = signature;
        book->contacts.push_back(t);
        return t;
    }
    std::shared_ptr<MISContactParent> parent(int64_t id, const std::string& name, const std::string& pinyin,
                                             int64_t childId, const std::string& childName) {
        auto p = person<MISContactParent>(id, name, pinyin);
        p->contactType = 2;
        p->childId = childId;
        p->childName = childName;
        book->contacts.push_back(p);
        return p;
    }
    std::shared_ptr<MISContactGroupClass> schoolClass(int64_t id, const std::string& name, size_t members) {
        auto c = MISContactGroupClass::create();
        c->groupId = id;
        c->groupName = name;
        for (size_t i = 0; i < members; ++i) c->users.push_back(MISContactUser::create());
        book->classes.push_back(c);
        return c;
    }
    std::shared_ptr<MISContactGroupCustom> customGroup(int64_t id, const std::string& name) {
        auto g = MISContactGroupCustom::create();
        g->groupId = id;
        g->groupName = name;
        book->groups.push_back(g);
        return g;
    }
    void requests(size_t count) {
        for (size_t i = 0; i < count; ++i) {
            auto r = person<MISContactParent>(90000 + static_cast<int64_t>(i), "申请人", "shenqing");
            r->contactFriendState = 0;
            book->applyContacts.push_back(r);
        }
        book->applyContactsCount = static_cast<int64_t>(count);
    }

    // Pushes a new contacts page and settles.
    void open() {
        page = MISContactsViewController::create();
        stack->pushViewController(page, false);
        driver.settle();
    }

    std::shared_ptr<platform::ui::UITableView> list() { return page->table(); }
    std::shared_ptr<platform::ui::UITableView> results() { return page->searchController()->searchResultsTableView(); }

    std::vector<std::string> sectionNames() const {
        std::vector<std::string> names;
        for (const auto& s : page->sections()) names.push_back(s.sectionName);
        return names;
    }

    // Where the row object stands in the main list now.
    std::optional<NSIndexPath> indexOf(const std::shared_ptr<MISContactBase>& row) const {
        const auto& sections = page->sections();
        for (size_t s = 0; s < sections.size(); ++s)
            for (size_t r = 0; r < sections[s].items.size(); ++r)
                if (sections[s].items[r] == row)
                    return NSIndexPath{static_cast<int64_t>(s), static_cast<int64_t>(r)};
        return std::nullopt;
    }

    // The requests of `code` sent before a marker request that follows everything asked so
    // far on the same connection.
    std::vector<std::string> requestsOf(int16_t code) {
        EXPECT_TRUE(testsupport::requestsFlushed(*server));
        std::vector<std::string> bodies;
        for (const auto& r : server->requestsWithCode(code)) bodies.push_back(testsupport::toHex(r.bytes));
        return bodies;
    }

    std::vector<std::string> toastTexts() const { return testsupport::toastTexts(*window); }

    std::vector<std::string> overlayTexts() const { return testsupport::overlayTexts(driver); }

    std::shared_ptr<MISContactDataHandler> book;
    std::shared_ptr<MISNavigationViewController> stack;
    std::shared_ptr<MISContactsViewController> page;
};

inline std::vector<uint8_t> longBody(int64_t value) {
    return bytesOf([&](MISMessagePacket& p) { p.appendLong(value); });
}

} // namespace contactspage
