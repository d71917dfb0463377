/*
 * Builds the user's rows from MISSetting each time the table asks, so no shown value is cached
 * here; a change to one of five observed values reloads the table. Taps open sheets or push
 * editors. A sex picked in the sheet runs through sexPicked and goSave to MISMessageHandler, and
 * the request is kept in sexRequest_ until modifySexNofify recognises its answer. Rows are told
 * apart by section and row numbers written out in the cell, height and tap methods, so those three
 * must change together.
 */
#include "Shell/Profile/MISUserInfoViewController.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Profile/MISModifyNameViewController.h"
#include "Shell/Profile/MISModifySignViewController.h"
#include "Shell/Profile/MISProfileSheets.h"
#include "Shell/Profile/MISUserChildViewController.h"
#include "Shell/Settings/MISSettingTitleAvatarSelectCell.h"
#include "Shell/Settings/MISSettingTitleContentMultiSelectCell.h"
#include "Shell/Settings/MISSettingTitleContentSelectCell.h"

using namespace platform::ui;

namespace {
const char kSignatureTitle[] = "个性签名";
} // namespace

// Registration happens here and not in a constructor because addKVO calls shared_from_this, which
// throws until a shared_ptr owns the page.
std::shared_ptr<MISUserInfoViewController> MISUserInfoViewController::create() {
    auto vc = platform::ui::create<MISUserInfoViewController>();
    vc->setTitle("我的信息");
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(vc.get(), MISNotifyUserInfoUpdate4, weakAction(vc, &MISUserInfoViewController::modifySexNofify));
    vc->observeConfirmations();
    vc->addKVO();
    return vc;
}

// Both kinds of registration are keyed by this page's address, so they are taken back before that
// address can be reused.
MISUserInfoViewController::~MISUserInfoViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    removeKVO();
}

void MISUserInfoViewController::addKVO() {
    auto setting = MISSetting::sharedSetting();
    // Weak, because MISSetting stores the callbacks: a strong pointer in them would keep the page
    // alive, and the destructor that removes them would not run.
    std::weak_ptr<MISUserInfoViewController> weak =
        std::static_pointer_cast<MISUserInfoViewController>(shared_from_this());
    auto reload = [weak](const auto&, const auto&) {
        if (auto self = weak.lock()) self->reloadIfLoaded();
    };
    // A row that shows a further value needs it observed here and released in removeKVO, or the
    // row stays stale until something else reloads the table.
    setting->userName.addObserver(this, reload);
    setting->sex.addObserver(this, reload);
    setting->signature.addObserver(this, reload);
    setting->birthday.addObserver(this, reload);
    setting->avatarURL.addObserver(this, reload);
}

void MISUserInfoViewController::removeKVO() {
    // The current user may already be gone when the page goes last.
    auto setting = platform::Singletons::existing<MISSetting>();
    if (!setting) return;
    // The same five values as in addKVO; one left out would keep a callback registered under a
    // dead address.
    setting->userName.removeObserver(this);
    setting->sex.removeObserver(this);
    setting->signature.removeObserver(this);
    setting->birthday.removeObserver(this);
    setting->avatarURL.removeObserver(this);
}

// A value may change before the page is first shown. The table is then left alone, since its cells
// read MISSetting when they are built.
void MISUserInfoViewController::reloadIfLoaded() {
    if (isViewLoaded()) table()->reloadData();
}

// ---- Avatar ----------------------------------------------------------------------------------------------

void MISUserInfoViewController::goModifyAvatar() {
    auto sheet = MISProfileSheets::avatarSheet(sharedAs<UIActionSheetDelegate>(this));
    sheet->setActionSheetStyle(UIActionSheetStyle::BlackTranslucent);
    sheet->showInView(view());
}

void MISUserInfoViewController::avatarApplied() { reloadIfLoaded(); }

// ---- Name and signature ----------------------------------------------------------------------------------

void MISUserInfoViewController::goModifyName() {
    auto editor = MISModifyNameViewController::initWithNibName();
    editor->setHidesBottomBarWhenPushed(true);
    // Outside a navigation stack nothing is pushed, and the editor is released when the method
    // returns.
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void MISUserInfoViewController::goModifySign() {
    auto editor = MISModifySignViewController::create();
    editor->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void MISUserInfoViewController::goShowChild() {
    auto child = MISUserChildViewController::create();
    child->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(child, true);
}

// ---- Sex -------------------------------------------------------------------------------------------------

void MISUserInfoViewController::sexPicked(int8_t picked) {
    // The pick is kept apart from MISSetting's value, so the row shows the old sex until the
    // account's value changes.
    sex = picked;
    goSave();
}

// Sends whatever sex holds, which is 0 before a pick. A second call replaces the pending request:
// after picking 1 and then 2, sexRequest_ holds the request for 2.
void MISUserInfoViewController::goSave() {
    sexRequest_ = MISMessageHandler::userInfoUpdateSex(sex);
    sayIfOwed(sexRequest_);
}

// The notification can also stem from an update sent elsewhere, hence the match; on a mismatch the
// own request stays pending. There is no reload here because the observer on MISSetting's sex does
// it.
void MISUserInfoViewController::modifySexNofify(const platform::Notification&) {
    // The account took the sex the request asked for; the row follows it.
    if (!MISMessageHandler::handler()->isAnswerTo(sexRequest_)) return;
    sexRequest_ = nullptr;
}

// ---- Table -----------------------------------------------------------------------------------------------

std::optional<int64_t> MISUserInfoViewController::numberOfSectionsInTableView(UITableView&) { return 2; }

// Section 0 is picture (0) and name (1); section 1 is birthday (0), sex (1) and signature (2).
int64_t MISUserInfoViewController::numberOfRowsInSection(UITableView&, int64_t section) { return section == 0 ? 2 : 3; }

std::shared_ptr<UITableViewCell> MISUserInfoViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    auto setting = MISSetting::sharedSetting();
    if (ip.section == 0 && ip.row == 0) {
        auto row = MISSettingTitleAvatarSelectCell::initWithStyle(UITableViewCellStyle::Value1, "");
        row->titleLabel()->setText("头像");
        auto placeholder = UIImage::imageNamed("Avatar_default_small.png");
        // Without a small-picture address the placeholder is set directly; otherwise the loader
        // gets it together with the address.
        if (auto url = Utils::smallAvatarURLFromURLString(setting->avatarURL.get()))
            ImageLoader::setImageWithURL(row->avatarImageView(), *url, placeholder, nullptr);
        else
            row->avatarImageView()->setImage(placeholder);
        return row;
    }
    if (ip.section == 1 && ip.row == 2) {
        auto row = MISSettingTitleContentMultiSelectCell::initWithStyle(UITableViewCellStyle::Value1, "");
        row->titleLabel()->setText(kSignatureTitle);
        row->contentLabel()->setText(setting->signature.get());
        return row;
    }
    // The three remaining rows share one cell type: the name in section 0, then birthday at row 0
    // of section 1, and sex as what is left.
    auto row = MISSettingTitleContentSelectCell::initWithStyle(UITableViewCellStyle::Value1, "");
    if (ip.section == 0) {
        row->titleLabel()->setText("名字");
        row->contentLabel()->setText(setting->userName.get());
    } else if (ip.row == 0) {
        row->titleLabel()->setText("生日");
        row->contentLabel()->setText(MISProfileSheets::birthdayText());
    } else {
        row->titleLabel()->setText("性别");
        row->contentLabel()->setText(MISProfileSheets::textOrUnset(Utils::stringFromSex(setting->sex.get())));
    }
    return row;
}

std::optional<double> MISUserInfoViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    if (ip.section == 0 && ip.row == 0) return MISSettingTitleAvatarSelectCell::heightForCell();
    // Measured with the same title and signature that the cell receives; if the two differed, the
    // text would be cut off or leave a gap.
    if (ip.section == 1 && ip.row == 2)
        return MISSettingTitleContentMultiSelectCell::heightForCellWithTitle(
            kSignatureTitle, MISSetting::sharedSetting()->signature.get());
    return 44;
}

void MISUserInfoViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    if (ip.section == 0) {
        if (ip.row == 0) goModifyAvatar();
        if (ip.row == 1) goModifyName();
        return;
    }
    // Both of these editors are inherited; a sex chosen there comes back through sexPicked.
    if (ip.row == 0) goModifyBrithday();
    if (ip.row == 1) goModifySex();
    if (ip.row == 2) goModifySign();
}
