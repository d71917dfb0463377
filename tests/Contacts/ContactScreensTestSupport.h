#pragma once
// The contact profile, the alias editor and the group members page on the selected tab's
// stack of the main page, over a connected session on the fake message server with the
// real contact data handler. Tests put persons and groups into the handler and open the
// page; avatar loads are held.
#include "Protocol/SessionTestSupport.h"
#include "support/OverlayTexts.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactGroupClass.h"
#include "Data/Contacts/MISContactGroupCustom.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Contacts/MISContactStudent.h"
#include "Data/Contacts/MISContactTeacher.h"
#include "Protocol/MISMessagePacket.h"
#include "Shell/MISMainViewController.h"

#include "Platform/Singletons.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITableView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace contactscreens {

using namespace sessiontest;
using platform::ui::NSIndexPath;

class ContactScreensFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        platform::ui::ImageLoader::setHoldsLoads(true);
        book = std::make_shared<MISContactDataHandler>();
        platform::Singletons::set<MISContactDataHandler>(book);
        connectedTeacher();
        main = MISMainViewController::create();
        show(main);
        driver.settle();
        stack = Utils::navigationController();
        ASSERT_NE(stack, nullptr);
        root = stack->viewControllers().front();
        server->clearRequests();
    }

    // A person of the kind held by the handler as a friend (state 1), in its list and caches.
    template <class Person>
    std::shared_ptr<Person> person(int64_t id, const std::string& name, const std::string& pinyin, bool preset,
                                   const std::string& phone = "") {
        auto p = Person::create();
        p->contactID = id;
        p->contactRelaID = id + 1000000;
        p->contactName = name;
        p->pinyinName = pinyin;
        p->contactFriendState = 1;
        p->isPreset = preset;
        p->phonenumber = phone;
        book->contactCache[id] = p;
        book->contactCacheWithRelayId[p->contactRelaID] = p;
        book->contacts.push_back(p);
        return p;
    }
    std::shared_ptr<MISContactTeacher> teacher(int64_t id, const std::string& name, bool preset,
                                               const std::string& phone = "") {
        auto t = person<MISContactTeacher>(id, name, "t" + std::to_string(id), preset, phone);
        t->contactType = 1;
        return t;
    }
    std::shared_ptr<MISContactParent> parent(int64_t id, const std::string& name, bool preset,
                                             const std::string& phone = "") {
        auto p = person<MISContactParent>(id, name, "p" + std::to_string(id), preset, phone);
        p->contactType = 2;
        return p;
    }

    // Pushes the page onto the tab's stack, as the contact lists do, and settles.
    template <class Page>
    std::shared_ptr<Page> push(std::shared_ptr<Page> page) {
        page->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(page, false);
        driver.settle();
        return page;
    }
    std::shared_ptr<MISContactDetailViewController> openProfile(const std::shared_ptr<MISContactUser>& contact) {
        return push(MISContactDetailViewController::initWithContactUser(contact));
    }

    // The requests of `code` the server has, each as its hex form; waits for `count`.
    std::vector<std::string> sent(int16_t code, size_t count) {
        EXPECT_TRUE(runUntil([&] { return server->requestCount(code) >= count; }));
        std::vector<std::string> bodies;
        for (const auto& r : server->requestsWithCode(code)) bodies.push_back(testsupport::toHex(r.bytes));
        return bodies;
    }

    // The session drops its connection: requests are no longer sent.
    void offline() {
        session->disconnect();
        ASSERT_FALSE(session->isConnected());
    }

    std::vector<std::string> overlayTexts() const { return testsupport::overlayTexts(driver); }
    std::vector<std::string> toastTexts() const { return testsupport::toastTexts(*window); }

    std::shared_ptr<MISContactDataHandler> book;
    std::shared_ptr<MISMainViewController> main;
    std::shared_ptr<platform::ui::UINavigationController> stack;
    std::shared_ptr<platform::ui::UIViewController> root;
};

inline std::vector<uint8_t> longBody(int64_t value) {
    return bytesOf([&](MISMessagePacket& p) { p.appendLong(value); });
}
inline std::vector<uint8_t> intBody(int32_t value) {
    return bytesOf([&](MISMessagePacket& p) { p.appendInt(value); });
}

} // namespace contactscreens
