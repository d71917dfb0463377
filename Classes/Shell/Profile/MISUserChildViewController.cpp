/*
 * Shows a table of account details, with the child's name and sex for a parent and the user's own
 * otherwise, whose rows open the editors. buildSections turns the account's values into sections_,
 * and the table callbacks look their row up there and act on its content type. A picked value is
 * not written into the rows: it goes out as a request, and the rows change when an observed
 * account value does. Pages have to be made through create, which registers the observers and
 * takes the role and class list the rows depend on.
 */
#include "Shell/Profile/MISUserChildViewController.h"

#include "Core/MISSetting.h"
#include "Core/Notifications.h"
#include "Core/Utils.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Singletons.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/Chat/MISSafflowerCountProtocol.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Profile/MISModifySignViewController.h"
#include "Shell/Profile/MISProfileSheets.h"
#include "Shell/Settings/MISFlowerInfoViewController.h"
#include "Shell/Settings/MISSettingTitleAvatarSelectCell.h"
#include "Shell/Settings/MISSettingTitleContentCell.h"
#include "Shell/Settings/MISSettingTitleContentMultiCell.h"
#include "Shell/Settings/MISSettingTitleContentMultiSelectCell.h"
#include "Shell/Settings/MISSettingTitleContentSelectCell.h"

#include <algorithm>
#include <any>
#include <cstdio>

using namespace platform::ui;

namespace {

constexpr char kStatementTitle[] = "成长宣言";
constexpr char kClassTitle[] = "班级";
// The section of the class rows, counted by classInfos.
constexpr int64_t kClassSection = 2;

// Keeps empty parts and returns at least one: "a,b" gives "a" and "b", "a," gives "a" and an empty
// part, and a text without the separator comes back whole. The last part is taken with npos, which
// runs to the end of the text.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

} // namespace

// The observers hold weak references to the page, and those need a shared owner. Registration
// therefore happens here, once the object exists, and not in a constructor.
std::shared_ptr<MISUserChildViewController> MISUserChildViewController::create() {
    auto vc = platform::ui::create<MISUserChildViewController>();
    // The avatarURL and birthday observations rebuild the rows on a confirmation.
    vc->observeConfirmations();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(vc.get(), MISNotifyUserInfoUpdate4,
                       weakAction(vc, &MISUserChildViewController::modifySexNotify));
    center.addObserver(vc.get(), MISNotifyMISSafflowerCount,
                       weakAction(vc, &MISUserChildViewController::SafflowerCountNotify));
    auto setting = MISSetting::sharedSetting();
    // The role, the title and the class list are read once, here. A later change of childName
    // rebuilds the rows but does not touch the title.
    vc->role = setting->role;
    vc->setTitle(vc->role == kParentRole ? setting->childName.get() : setting->userName.get());
    // Without a class text classInfos stays unset, which buildSections and numberOfRowsInSection
    // both take as no class rows.
    if (setting->childClassInfo) vc->classInfos = split(*setting->childClassInfo, ',');
    vc->addKVO();
    return vc;
}

MISUserChildViewController::~MISUserChildViewController() {
    // The registrations are keyed by this page's address, those made in observeConfirmations
    // included, so they have to go before the address can be reused.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    removeKVO();
}

void MISUserChildViewController::addKVO() {
    auto setting = MISSetting::sharedSetting();
    std::weak_ptr<MISUserChildViewController> weak =
        std::static_pointer_cast<MISUserChildViewController>(shared_from_this());
    // A value can change before the view is loaded or while the page is going away, so the
    // callback locks the page and checks for the view before it touches the table. A change
    // skipped before loading is not lost, because viewDidLoad builds the rows from the values held
    // then.
    auto rebuild = [weak](const auto&, const auto&) {
        if (auto self = weak.lock(); self && self->isViewLoaded()) self->buildSections();
    };
    // The account's class and school names have no values of their own here: they change
    // with childClassInfo, which the page took when it was made.
    setting->avatarURL.addObserver(this, rebuild);
    setting->childName.addObserver(this, rebuild);
    setting->childSex.addObserver(this, rebuild);
    setting->birthday.addObserver(this, rebuild);
    setting->signature.addObserver(this, rebuild);
    setting->sex.addObserver(this, rebuild);
}

void MISUserChildViewController::removeKVO() {
    // Asks for the setting only if it exists, since the page may be destroyed after it; then there
    // is nothing left to unregister from. The list below has to match addKVO, value for value.
    auto setting = platform::Singletons::existing<MISSetting>();
    if (!setting) return;
    setting->avatarURL.removeObserver(this);
    setting->childName.removeObserver(this);
    setting->childSex.removeObserver(this);
    setting->birthday.removeObserver(this);
    setting->signature.removeObserver(this);
    setting->sex.removeObserver(this);
}

void MISUserChildViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    // The rows are built before the count is asked for, so the page is usable at once.
    // SafflowerCountNotify builds them again when the reply arrives.
    buildSections();
    flowerCountRequest_ = MISMessageHandler::handler()->safflowerCount(MISSetting::sharedSetting()->userId);
}

// Sections are known by position: account 0, statement 1, classes 2, flowers 3. The last two come
// together, so a parent with isRegisterUser 0 gets four sections and anyone else two. The class
// section is added even when it has no rows, which keeps kClassSection right and the flowers at 3.
void MISUserChildViewController::buildSections() {
    auto setting = MISSetting::sharedSetting();
    const bool parent = role == kParentRole;
    Section account;
    account.items.push_back(
        {"头像", Utils::smallAvatarURLFromURLString(setting->avatarURL.get()).value_or(""), Avatar});
    account.items.push_back({"名字", parent ? setting->childName.get() : setting->userName.get(), Text});
    account.items.push_back({"性别", Utils::stringFromSex(parent ? setting->childSex.get() : setting->sex.get()), Sex});
    // The content stays empty because the cell takes its text from birthdayText when it is made.
    account.items.push_back({"生日", "", Birthday});
    Section statement;
    statement.items.push_back({kStatementTitle, setting->signature.get(), Statement});
    std::vector<Section> built{account, statement};
    if (parent && setting->isRegisterUser == 0) {
        Section classes;
        if (classInfos) {
            // Copied by value, so the replacement leaves classInfos as it was and each rebuild
            // starts from the same text. "A-B" becomes "A" above "B", which is why these rows use
            // the multi-line cell.
            for (std::string info : *classInfos) {
                std::replace(info.begin(), info.end(), '-', '\n');
                classes.items.push_back({kClassTitle, info, ClassInfo});
            }
        }
        // Large enough for any count: a 32-bit int prints as at most 11 characters and the UTF-8
        // text around it takes 18 bytes, so with the terminator 30 of the 64 bytes are used.
        char flowers[64];
        std::snprintf(flowers, sizeof flowers, "已获%d朵小红花", static_cast<int>(flowerCount));
        Section flowerSection;
        flowerSection.items.push_back({"小红花", flowers, Flowers});
        built.push_back(std::move(classes));
        built.push_back(std::move(flowerSection));
    }
    // Replaced before the reload, because the table's callbacks answer from sections_. Pointers
    // obtained earlier from rowAt are invalid from here on.
    sections_ = std::move(built);
    table()->reloadData();
}

// ---- Avatar ----------------------------------------------------------------------------------------------

void MISUserChildViewController::changeAvatarInfo() {
    MISProfileSheets::avatarSheet(sharedAs<UIActionSheetDelegate>(this))->showInView(view());
}

// ---- Sex, statement, flowers --------------------------------------------------------------------

void MISUserChildViewController::goCommitChildSex() {
    // The child's sex, which the account keeps apart from its own once it is confirmed.
    auto body = MISUserInfoUpdateNewProtocol::create();
    body->type = MISUserInfoUpdateNewProtocol::Sex;
    body->sex = childSex;
    body->forChild = true;
    // The body itself serves as the request to match later, and is kept only if it went out. A
    // second pick replaces it, so the page then waits for the newer one alone.
    sexRequest_ = MISMessageHandler::handler()->userInfoUpdate(body) ? body : nullptr;
    sayIfOwed(sexRequest_);
}

void MISUserChildViewController::goCommitStudentSex() {
    sexRequest_ = MISMessageHandler::userInfoUpdateSex(studentSex);
    sayIfOwed(sexRequest_);
}

void MISUserChildViewController::modifySexNotify(const platform::Notification&) {
    // The account took the sex the request asked for (the child's for a parent); the rows
    // follow it. Another profile page's confirmation is that page's.
    if (!MISMessageHandler::handler()->isAnswerTo(sexRequest_)) return;
    // Nothing is rebuilt here, since the observers on sex and childSex do that when the account's
    // value changes.
    sexRequest_ = nullptr;
}

void MISUserChildViewController::goModifySign() {
    auto editor = MISModifySignViewController::create();
    // Set before the push, because the editor chooses its title by signType when its view loads.
    editor->signType = MISModifySignViewController::kGrowthStatement;
    editor->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void MISUserChildViewController::goFlowerInfoPage() {
    auto page = MISFlowerInfoViewController::initWithParentId(MISSetting::sharedSetting()->userId);
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MISUserChildViewController::SafflowerCountNotify(const platform::Notification& notification) {
    // The pointer form of any_cast gives null for an object of another type instead of throwing.
    // Comparing with the kept request then drops replies asked for elsewhere, and also a repeated
    // one, since the request is cleared after the first match.
    const auto* reply = std::any_cast<std::shared_ptr<MISSafflowerCountProtocol>>(&notification.object);
    if (!reply || !*reply || *reply != flowerCountRequest_) return;
    flowerCountRequest_ = nullptr;
    flowerCount = (*reply)->totalCount;
    // The count is stored in any case, so if the view is not loaded yet, viewDidLoad will build
    // the rows with it.
    if (isViewLoaded()) buildSections();
}

void MISUserChildViewController::updateLostNotify(const platform::Notification& notification) {
    // The base clears the avatar, sex and birthday requests; the flower count is this page's own
    // addition. A lost count request leaves flowerCount as it was and is not asked again here.
    MISProfileEditingViewController::updateLostNotify(notification);
    if (Notifications::isLossOf(notification, flowerCountRequest_)) flowerCountRequest_ = nullptr;
}

void MISUserChildViewController::sexPicked(int8_t sex) {
    // The role decides whose sex is sent: a parent's pick goes out marked forChild, another user's
    // as their own. The chosen value is kept in a member, but the row goes on showing the
    // account's value until that changes.
    if (role == kParentRole) {
        childSex = sex;
        goCommitChildSex();
    } else {
        studentSex = sex;
        goCommitStudentSex();
    }
}

// ---- Table -----------------------------------------------------------------------------------------------

const MISUserChildViewController::Row* MISUserChildViewController::rowAt(const NSIndexPath& ip) const {
    // Negative indexes are refused before the casts to unsigned. The pointer returned refers into
    // sections_, so it is good only until the next buildSections.
    if (ip.section < 0 || ip.row < 0 || static_cast<size_t>(ip.section) >= sections_.size()) return nullptr;
    const auto& items = sections_[static_cast<size_t>(ip.section)].items;
    return static_cast<size_t>(ip.row) < items.size() ? &items[static_cast<size_t>(ip.row)] : nullptr;
}

std::optional<int64_t> MISUserChildViewController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int64_t>(sections_.size());
}

int64_t MISUserChildViewController::numberOfRowsInSection(UITableView&, int64_t section) {
    // The bound is checked before the class section is considered, so a page with two sections
    // answers 0 for section 2 even if classInfos has entries.
    if (section < 0 || static_cast<size_t>(section) >= sections_.size()) return 0;
    if (section == kClassSection) return classInfos ? static_cast<int64_t>(classInfos->size()) : 0;
    return static_cast<int64_t>(sections_[static_cast<size_t>(section)].items.size());
}

std::shared_ptr<UITableViewCell> MISUserChildViewController::cellForRowAtIndexPath(UITableView&,
                                                                                   const NSIndexPath& ip) {
    const Row* row = rowAt(ip);
    // An index with no row gets a blank default cell, matching the height of 44 it is given in
    // heightForRowAtIndexPath.
    if (!row) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    const auto style = UITableViewCellStyle::Default;
    switch (row->contentType) {
    case Avatar: {
        auto cell = MISSettingTitleAvatarSelectCell::initWithStyle(style, "");
        cell->titleLabel()->setText(row->title);
        auto placeholder = UIImage::imageNamed("Avatar_default_medium");
        // An account without an avatar address shows the placeholder directly, and no load is
        // started.
        if (row->content.empty())
            cell->avatarImageView()->setImage(placeholder);
        else
            ImageLoader::setImageWithURL(cell->avatarImageView(), row->content, placeholder, nullptr);
        return cell;
    }
    case Text: {
        auto cell = MISSettingTitleContentCell::initWithStyle(style, "");
        cell->titleLabel()->setText(row->title);
        cell->contentLabel()->setText(row->content);
        return cell;
    }
    case Statement: {
        auto cell = MISSettingTitleContentMultiSelectCell::initWithStyle(style, "");
        cell->titleLabel()->setText(row->title);
        cell->contentLabel()->setText(row->content);
        return cell;
    }
    case ClassInfo: {
        auto cell = MISSettingTitleContentMultiCell::initWithStyle(style, "");
        cell->titleLabel()->setText(row->title);
        cell->contentLabel()->setText(row->content);
        return cell;
    }
    // Sex, birthday and flowers share the selectable cell below and differ only in where their
    // text comes from.
    default: break;
    }
    auto cell = MISSettingTitleContentSelectCell::initWithStyle(style, "");
    cell->titleLabel()->setText(row->title);
    if (row->contentType == Sex) {
        cell->contentLabel()->setText(MISProfileSheets::textOrUnset(row->content));
    } else if (row->contentType == Birthday) {
        cell->contentLabel()->setText(MISProfileSheets::birthdayText());
    } else if (row->contentType == Flowers) {
        // A count of 0, which is also possible before the reply arrives, leaves the text blank
        // rather than announcing no flowers.
        cell->contentLabel()->setText(flowerCount != 0 ? row->content : "");
    }
    return cell;
}

std::optional<double> MISUserChildViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    const Row* row = rowAt(ip);
    if (!row) return 44;
    switch (row->contentType) {
    case Avatar: return 80;
    case Statement:
        // Measured with the same title and signature the cell shows, so a long statement gets the
        // height it needs. The row's copy and the account's value agree because a signature change
        // rebuilds the rows.
        return MISSettingTitleContentMultiSelectCell::heightForCellWithTitle(
            kStatementTitle, MISSetting::sharedSetting()->signature.get());
    case ClassInfo: return MISSettingTitleContentMultiCell::heightForCellWithTitle(kClassTitle, row->content);
    default: return 44;
    }
}

void MISUserChildViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    // Deselected first, so the highlight also clears on rows that open nothing, such as the name
    // and the classes.
    tableView.deselectRowAtIndexPath(ip, true);
    const Row* row = rowAt(ip);
    if (!row) return;
    switch (row->contentType) {
    case Avatar: changeAvatarInfo(); break;
    case Sex: goModifySex(); break;
    case Birthday: goModifyBrithday(); break;
    case Statement: goModifySign(); break;
    case Flowers: goFlowerInfoPage(); break;
    default: break;
    }
}
