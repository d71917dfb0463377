/*
 * Shows three privacy switches and sends each flip to the server at once. The page works on its
 * own copies of the account's values, and saving_ holds the latest request, whose identity decides
 * which answers matter. A confirmation ends the wait and leaves the switches alone. A refusal, or
 * silence followed by a new query of the account, restores the account's values and shows an
 * error.
 */
#include "Shell/Settings/MISPrivateViewController.h"

#include "Core/MISSetting.h"
#include "Shell/MISHUD.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/Account/MISUserPrivacyProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Settings/MISSettingTitleSwitchCell.h"

using namespace platform::ui;

// Observers are added once the shared page exists, as the actions are made from it. They cover the
// three outcomes: a change confirmed, a change refused, and the account's values checked.
std::shared_ptr<MISPrivateViewController> MISPrivateViewController::create() {
    auto page = platform::ui::create<MISPrivateViewController>();
    page->setTitle("隐私");
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(page.get(), MISNotifyPrivacy, weakAction(page, &MISPrivateViewController::privateNotify));
    center.addObserver(page.get(), MISNotifyPrivacyRefused,
                       weakAction(page, &MISPrivateViewController::privacyRefusedNotify));
    center.addObserver(page.get(), MISNotifyPrivacyChecked,
                       weakAction(page, &MISPrivateViewController::privacyCheckedNotify));
    return page;
}

// One call drops the three registrations, which are keyed by the page's address and must not
// outlive it.
MISPrivateViewController::~MISPrivateViewController() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void MISPrivateViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    showAccountValues();
}

// Overwrites the page's copies with the account's, so a flip not yet confirmed is lost from view.
// Callers use it only when no change is waiting or the waiting one has failed.
void MISPrivateViewController::showAccountValues() {
    auto setting = MISSetting::sharedSetting();
    bAddFriendCheck = setting->bAddFriendCheck != 0;
    bSearchPhoneCheck = setting->bSearchPhoneCheck != 0;
    bTeacherPhoneShow = setting->bTeacherPhoneShow != 0;
    table()->reloadData();
}

// The local copy flips first because goSave builds its request from the copies. The other two
// switches work the same way.
void MISPrivateViewController::toggleFriendCheck() {
    bAddFriendCheck = !bAddFriendCheck;
    goSave();
}

void MISPrivateViewController::toggleSearchPhoneCheck() {
    bSearchPhoneCheck = !bSearchPhoneCheck;
    goSave();
}

void MISPrivateViewController::toggleTeacherPhoneShowCheck() {
    bTeacherPhoneShow = !bTeacherPhoneShow;
    goSave();
}

// Each request carries all three values, not just the flipped one, so a later request also repeats
// the earlier flips still shown on the page.
void MISPrivateViewController::goSave() {
    auto body = MISUserPrivacyProtocol::create();
    body->bAddFriendCheck = bAddFriendCheck ? 1 : 0;
    body->bSearchPhoneCheck = bSearchPhoneCheck ? 1 : 0;
    body->bTeacherPhoneShow = bTeacherPhoneShow ? 1 : 0;
    saving_ = body;
    // A change asked while another is out replaces it as the one the page waits for: the
    // earlier one's answer still reaches the account, and the switches show this one's
    // values until it is answered or lost.
    std::weak_ptr<MISPrivateViewController> weak = sharedAs<MISPrivateViewController>(this);
    MISMessageHandler::handler()->privacySetting(body, saveWait_, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // No answer: the server may have taken the change (or an earlier one). The
        // account is asked again before the page says the change failed, so that the
        // switches show what the server holds.
        self->confirming_ = true;
        MISSetting::sharedSetting()->confirmPrivacy([weak] {
            if (auto page = weak.lock()) page->saveFailed();
        });
    });
}

// saving_ is cleared, so a late answer to the failed request no longer matches in the two
// notification handlers.
void MISPrivateViewController::saveFailed() {
    confirming_ = false;
    saving_.reset();
    showAccountValues();
    MISHUD::showErrorMessage(*this, kSaveLostText);
}

// The pointer form of any_cast gives null for an object of another type instead of throwing.
// Requests are then compared by identity: if A was replaced by B, a refusal of A is ignored and
// only one of B rolls the switches back.
void MISPrivateViewController::privacyRefusedNotify(const platform::Notification& notification) {
    const auto* refused = std::any_cast<std::shared_ptr<MISUserPrivacyProtocol>>(&notification.object);
    if (!refused || !*refused || *refused != saving_) return;
    saveWait_.end();
    saveFailed();
}

// Values checked while a change is under way must not overwrite the switches the user has just
// flipped. Before the view loads there is nothing to refresh, and viewDidLoad will read the
// account itself.
void MISPrivateViewController::privacyCheckedNotify(const platform::Notification&) {
    if (isSaving() || !isViewLoaded()) return;
    showAccountValues();
}

void MISPrivateViewController::privateNotify(const platform::Notification& notification) {
    // The account holds the confirmed values already; the switches show them.
    const auto* confirmed = std::any_cast<std::shared_ptr<MISUserPrivacyProtocol>>(&notification.object);
    // Only the latest request ends the wait. After two quick flips, the answer to the first leaves
    // saving_ pointing at the second.
    if (!confirmed || !*confirmed || *confirmed != saving_) return;
    saving_.reset();
    saveWait_.end();
}

int64_t MISPrivateViewController::numberOfRowsInSection(UITableView&, int64_t) { return 3; }

// The switches are set from the page's copies and not from the account, so a cell made while a
// change is pending still shows the user's choice.
std::shared_ptr<UITableViewCell> MISPrivateViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    auto cell = MISSettingTitleSwitchCell::initWithStyle(UITableViewCellStyle::Default, "");
    const auto toggle = UIControlEventValueChanged;
    switch (ip.row) {
    case 0:
        cell->titleLabel()->setText("加我为好友时需要手机验证");
        cell->aSwitch()->setOn(bAddFriendCheck);
        cell->aSwitch()->addTarget(weakAction(this, &MISPrivateViewController::toggleFriendCheck), toggle);
        break;
    case 1:
        cell->titleLabel()->setText("可通过手机号搜索到我");
        cell->aSwitch()->setOn(bSearchPhoneCheck);
        cell->aSwitch()->addTarget(weakAction(this, &MISPrivateViewController::toggleSearchPhoneCheck), toggle);
        break;
    // Row 2, the last of the three.
    default:
        cell->titleLabel()->setText("允许学生的家长查看手机号");
        cell->aSwitch()->setOn(bTeacherPhoneShow);
        cell->aSwitch()->addTarget(weakAction(this, &MISPrivateViewController::toggleTeacherPhoneShowCheck), toggle);
        break;
    }
    return cell;
}
