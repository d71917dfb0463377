#pragma once
// The phone-book pages over a signed-in session on the fake message server, pushed on
// the stack of a tab as the campus tab would push them; the device in Shanghai on the
// manual clock (2023-11-15 06:13:20 there: phone-book day "20231115"). The consent to
// show the phone number is kept already unless a test takes it away.
#include "Shell/SettingsTestSupport.h"
#include "support/PhoneBookWire.h"
#include "support/OverlayTexts.h"

#include "Contacts/MISPhoneBookClassListViewController.h"
#include "Contacts/MISPhoneBookTableViewCell.h"
#include "Contacts/MISPhoneBookViewController.h"
#include "Data/Contacts/MISClassInfo.h"
#include "Data/Contacts/MISPhoneBookContact.h"
#include "Data/Contacts/MISPhonebookHandler.h"
#include "Platform/UserDefaults.h"
#include "Platform/net/Reachability.h"
#include "Platform/ui/ProgressOverlay.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UITabBarController.h"
#include "Store/MISSQLiteHandler.h"

#include <string>
#include <vector>

namespace phonebooktest {

using namespace settingstest;
using testsupport::PhoneBookWireEntry;

inline constexpr char kToday[] = "20231115";
inline constexpr char kYesterday[] = "20231114";

// A class-book request 0x5103 as the server records it.
inline std::string classRequest(int64_t classId) {
    return requestHex(0x5103, bytesOf([&](MISMessagePacket& p) { p.appendLong(classId); }));
}

// An entry as the store and the pages hold it.
inline std::shared_ptr<MISPhoneBookContact> pbEntry(int64_t userId, const std::string& name, const std::string& pinyin,
                                                    const std::string& mobile, int32_t flag = 0, int8_t role = 0,
                                                    const std::string& inviteTime = "") {
    auto e = MISPhoneBookContact::create();
    e->userId = userId;
    e->username = name;
    e->pinyin = pinyin;
    e->mobile = mobile;
    e->flag = flag;
    e->role = role;
    e->inviteTime = inviteTime;
    return e;
}

class PhoneBookFixture : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        platform::UserDefaults::standardUserDefaults()->setInteger(kTeacherPhone, 1);
        // The stack of a tab.
        tabs = platform::ui::UITabBarController::create();
        tabs->setViewControllers({nav});
        show(tabs);
        store = MISSQLiteHandler::handler();
    }

    std::shared_ptr<MISPhoneBookViewController> openBook(int64_t kind, const std::string& title = "") {
        auto page = MISPhoneBookViewController::initTitle(title, kind);
        page->setHidesBottomBarWhenPushed(true);
        return open(page);
    }
    std::shared_ptr<MISPhoneBookClassListViewController> openClassList() {
        auto page = MISPhoneBookClassListViewController::create();
        page->setHidesBottomBarWhenPushed(true);
        return open(page);
    }

    // The requests of the code sent so far, as requestHex shows them.
    std::vector<std::string> sent(int16_t code) { return requestsOf(code); }

    // One row of a book as a line: name, mobile, picture, call icon, then the invite
    // button's picture or "-" while it is hidden.
    static std::string row(const std::shared_ptr<platform::ui::UITableView>& table, int64_t r) {
        auto cell = std::dynamic_pointer_cast<MISPhoneBookTableViewCell>(
            table->cellForRowAtIndexPath(platform::ui::NSIndexPath::indexPathForRow(r, 0)));
        if (!cell) return "(none)";
        auto imageOf = [](const std::shared_ptr<platform::ui::UIImage>& image) { return image ? image->name() : "(none)"; };
        const auto& invite = cell->inviteButton();
        return cell->nameLabel()->text() + " " + cell->phoneLabel()->text() + " " +
               imageOf(cell->avatarImageView()->image()) + " " + imageOf(cell->callImageView()->image()) + " " +
               (invite->isHidden() ? std::string("-") : imageOf(invite->imageForState(platform::ui::UIControlStateNormal)));
    }
    // Every row's name, in order.
    static std::vector<std::string> names(const std::shared_ptr<platform::ui::UITableView>& table) {
        std::vector<std::string> all;
        for (int64_t r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = std::dynamic_pointer_cast<MISPhoneBookTableViewCell>(
                table->cellForRowAtIndexPath(platform::ui::NSIndexPath::indexPathForRow(r, 0)));
            all.push_back(cell ? cell->nameLabel()->text() : "(none)");
        }
        return all;
    }
    bool shows(const std::string& text) { return driver.snapshot().find(text) != std::string::npos; }
    // The texts of the overlays on screen (the wait overlay's "加载中...", toasts).
    std::vector<std::string> overlayTexts() {
        driver.settle();
        return testsupport::overlayTexts(driver);
    }
    bool waits() {
        for (const auto& text : overlayTexts())
            if (text == "加载中...") return true;
        return false;
    }
    // A toast with the text is on screen (toasts are hiding from the start).
    bool toasts(const std::string& text) { return shows("overlay \"" + text + "\""); }
    // Taps a row of a book where a person taps to call: on the picture, away from the
    // invite button in the middle of the row.
    void tapEntry(const std::shared_ptr<platform::ui::UITableView>& table, int64_t r) {
        driver.settle();
        auto cell = table->cellForRowAtIndexPath(platform::ui::NSIndexPath::indexPathForRow(r, 0));
        ASSERT_TRUE(cell) << "no row " << r;
        driver.tapAt(cell, platform::ui::CGPoint{30, 30});
    }
    static void offline() {
        platform::net::Reachability::setSimulatedStatus(platform::net::NetworkStatus::NotReachable);
    }

    std::shared_ptr<platform::ui::UITabBarController> tabs;
    std::shared_ptr<MISSQLiteHandler> store;
};

} // namespace phonebooktest
