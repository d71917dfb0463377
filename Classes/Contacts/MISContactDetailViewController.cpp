/*
 * Shows one contact's profile and runs the actions that start from it: chat, homepage, call, alias
 * and deletion. updateUI turns contact_ and the flower count received so far into sections_, which
 * the base class serves to the table; a positive count or an alias change runs it again. Sent
 * requests are remembered in members, and the count replies and deletion refusals are matched
 * against these before use. The action sheets all end in one handler, which tells them apart by
 * tag.
 */
#include "Contacts/MISContactDetailViewController.h"

#include "Contacts/MISContactAliasModifyController.h"
#include "Contacts/MISDeviceCall.h"
#include "Core/MISCommen.h"
#include "Core/Notifications.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactParent.h"
#include "Data/Contacts/MISContactPublic.h"
#include "Data/Contacts/MISContactStudent.h"
#include "Data/Contacts/MISContactTeacher.h"
#include "Forum/MISUserPageViewController.h"
#include "Messaging/Chat/MISChatViewController.h"
#include "Protocol/Account/MISHomePageTopicCountProtocol.h"
#include "Protocol/Chat/MISSafflowerCountProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/Settings/MISFlowerInfoViewController.h"
#include "Shell/Settings/MISSettingTitleContentCell.h"
#include "Shell/Settings/MISSettingTitleContentMultiCell.h"
#include "Shell/Settings/MISSettingTitleContentMultiSelectCell.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"

#include <algorithm>
#include <any>

using namespace platform::ui;

namespace {

bool detailPresent(const std::string& text) { return !text.empty(); }

// The names one a line, in their stored order; a line lays out one line of a long name.
std::string detailClassLines(const std::vector<std::string>& names) {
    // The names "A" and "B" become two lines. The break goes before each name but the first, so no
    // empty last line adds to the measured height.
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) joined += "\n";
        joined += Utils::shownText(names[i], Utils::kShownLineLength);
    }
    return joined;
}

// The height of the text in the font within the width.
double detailTextHeight(const std::string& text, const UIFont& font, double width) {
    // Text wraps at the width, while the 20000-point limit leaves it room to grow downwards. The
    // result is for the text alone; callers add their own padding.
    return MISCommen::mis_heightWithFont(text, font, CGSize{width, 20000});
}

// Carries no text, because its cell comes from customContactCell, which is given nothing from the
// row.
MISContactDetailRow detailButtonRow() {
    return {"", "", MISContactDetailRowType::Buttons, MISContactDetailViewController::kButtonRowHeight};
}

MISContactDetailRow detailClassRow(const std::vector<std::string>& names) {
    // The same joined string is measured and stored, so the height fits what the cell will lay
    // out.
    const std::string lines = detailClassLines(names);
    return {"班级", lines, MISContactDetailRowType::Classes,
            MISSettingTitleContentMultiCell::heightForCellWithTitle("班级", lines)};
}

// Its zero height makes the base class give the header or footer no space.
std::shared_ptr<UIView> detailEmptyView() { return UIView::initWithFrame(CGRectZero); }

// Compares ids, not pointers, because a rebuild of the contact data can hold a new object for the
// same person. Null entries are passed over.
template <class List, class Person>
bool detailListsPerson(const List& list, const Person& person) {
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& held) { return held && held->contactID == person.contactID; });
}

} // namespace

std::shared_ptr<MISContactDetailViewController> MISContactDetailViewController::initWithUserId(int64_t userId) {
    // If the lookup gives null the page is still made, with an empty title and no sections.
    return initWithContactUser(MISContactDataHandler::handler()->getContact(userId));
}

std::shared_ptr<MISContactDetailViewController> MISContactDetailViewController::initWithContactUser(
    const std::shared_ptr<MISContactUser>& contact) {
    auto page = platform::ui::create<MISContactDetailViewController>();
    page->contact_ = contact;
    // The shown name: a contact without a remark name still has a title.
    page->setTitle(contact ? contact->displayName().value_or("") : std::string());
    // Observing starts before the view is loaded, so updateView has to check for a loaded view
    // itself.
    page->observe();
    return page;
}

MISContactDetailViewController::~MISContactDetailViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISContactDetailViewController::observe() {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, MISNotifyMISSafflowerCount,
                       weakAction(this, &MISContactDetailViewController::SafflowerCountNotify));
    center.addObserver(this, MISNotifyGetHomePageTopicCount,
                       weakAction(this, &MISContactDetailViewController::getTopicCount));
    // One loss notice serves both count requests; countLost works out which of them it concerns.
    center.addObserver(this, MISNotifyRequestLost, weakAction(this, &MISContactDetailViewController::countLost));
    center.addObserver(this, MISNotifyModifyContactAlias, weakAction(this, &MISContactDetailViewController::updateView));
    center.addObserver(this, MISNotifyDeleteContact,
                       weakAction(this, &MISContactDetailViewController::deleteContactNotify));
    center.addObserver(this, MISNotifyDeleteContactFailed,
                       weakAction(this, &MISContactDetailViewController::deleteContactRefused));
    // A group's deletion says nothing about this contact: the page stays.
}

void MISContactDetailViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    auto session = MISMessageHandler::handler();
    // Only a preset parent's page has a flower row, so no other page asks for the count.
    // isPresetParent has also made sure that contact_ is set.
    if (isPresetParent()) flowerCountRequest_ = session->safflowerCount(contact_->contactID);
    topicCountRequest_ = session->getUserTopicCountWithUserId(contact_ ? contact_->contactID : 0);
    // The page is built at once, without waiting for the counts; their replies rebuild it when
    // they arrive.
    updateUI();
}

std::shared_ptr<UIBarButtonItem> MISContactDetailViewController::rightBarButtonItem() { return nullptr; }

void MISContactDetailViewController::goBack() {
    // The deletion's wait message is not put on this page's own view, so it is taken down here;
    // otherwise it could stay up after the page is left.
    Utils::hideWait();
    MISTableViewController::goBack();
}

bool MISContactDetailViewController::isPresetParent() const {
    // Both tests are needed: a preset teacher fails the cast, and a parent added as a friend fails
    // the flag.
    return contact_ && contact_->isPreset && std::dynamic_pointer_cast<MISContactParent>(contact_);
}

// ---- Building -----------------------------------------------------------------------------------

void MISContactDetailViewController::updateUI() {
    const double width = UIScreen::mainScreen()->bounds().width();
    const auto font15 = UIFont::systemFontOfSize(15);
    // What the rows lay out of the contact's texts (each up to 64 KB from the contact
    // list), measured as laid out: a field's one line, as much of the signature as a text
    // shown whole. The contact keeps them whole.
    const std::string phone = contact_ ? Utils::shownText(contact_->phonenumber, Utils::kShownLineLength) : "";
    const std::string signature = contact_ ? Utils::shownText(contact_->signature) : "";
    // Sections are gathered here and moved into sections_ only at the end, so the old ones stay
    // whole until the new ones are complete. The branches go by the contact's class, and for
    // teachers and parents by isPreset as well.
    std::vector<MISContactDetailSection> built;
    if (auto teacher = std::dynamic_pointer_cast<MISContactTeacher>(contact_)) {
        // A preset teacher can have phone, class and signature rows, another teacher only the
        // signature. The button row closes the section either way.
        MISContactDetailSection section{headerViewForTeacher(), detailEmptyView(), {}};
        if (teacher->isPreset) {
            if (detailPresent(phone)) section.items.push_back({"手机号", phone, MISContactDetailRowType::Field, 55});
            if (!teacher->classInfo.empty()) section.items.push_back(detailClassRow(teacher->classInfo));
            if (detailPresent(signature))
                section.items.push_back({"个性签名", signature, MISContactDetailRowType::Text,
                                         MISSettingTitleContentMultiCell::heightForCellWithTitle("个性签名", signature)});
        } else if (detailPresent(signature)) {
            // Text 30 points high at a width of 150 gives 30 + 10 = 40, which the base class
            // raises to 55; 60 points give 70, used as it is.
            section.items.push_back(
                {"个性签名", signature, MISContactDetailRowType::Text, detailTextHeight(signature, font15, 150) + 10});
        }
        section.items.push_back(detailButtonRow());
        built.push_back(std::move(section));
    } else if (auto parent = std::dynamic_pointer_cast<MISContactParent>(contact_); parent && parent->isPreset) {
        MISContactDetailSection person{detailEmptyView(), detailEmptyView(), {}};
        // Name and alias are stored whole here; cellForRowAtIndexPath shortens them when it fills
        // the cell.
        person.items.push_back({parent->contactName, parent->alias, MISContactDetailRowType::NameAlias, 55});
        if (detailPresent(phone)) person.items.push_back({"手机号", phone, MISContactDetailRowType::Field, 55});
        person.items.push_back(detailButtonRow());
        MISContactDetailSection child{detailEmptyView(), detailEmptyView(), {}};
        // The name is measured in a 70-point column, so a long one wraps and makes the row taller.
        // A name 18 points high gives 18 + 95 = 113.
        if (detailPresent(parent->childName))
            child.items.push_back({"", "", MISContactDetailRowType::Child,
                                   detailTextHeight(Utils::shownText(parent->childName, Utils::kShownLineLength),
                                                    UIFont::boldSystemFontOfSize(15), 70) +
                                       95});
        if (detailPresent(parent->childBirthday))
            child.items.push_back({"孩子生日", Utils::shownText(parent->childBirthday, Utils::kShownLineLength),
                                   MISContactDetailRowType::Field, 55});
        // Measured over the screen's width less 20, which is 300 points on a 320-point screen.
        if (detailPresent(signature))
            child.items.push_back({"成长宣言", signature, MISContactDetailRowType::Text,
                                   detailTextHeight(signature, font15, width - 20) + 35});
        if (!parent->childClassInfo.empty()) child.items.push_back(detailClassRow(parent->childClassInfo));
        // The row stays out until a reply has brought a positive count; a count of 3 then reads
        // "3朵小红花".
        if (flowerCount_ > 0) {
            const std::string flowers = std::to_string(flowerCount_) + "朵小红花";
            child.items.push_back({"表彰", flowers, MISContactDetailRowType::Flowers,
                                   MISSettingTitleContentMultiSelectCell::heightForCellWithTitle("表彰", flowers)});
        }
        built.push_back(std::move(person));
        built.push_back(std::move(child));
    } else if (auto account = std::dynamic_pointer_cast<MISContactPublic>(contact_)) {
        // The message bar is the section's footer, in place of the button row the other kinds
        // have, so it is there even when the section has no rows.
        MISContactDetailSection section{headerViewForPublic(), messageBarView(), {}};
        if (detailPresent(signature))
            section.items.push_back(
                {"简介", signature, MISContactDetailRowType::Text, detailTextHeight(signature, font15, 150) + 10});
        built.push_back(std::move(section));
    } else if (std::dynamic_pointer_cast<MISContactParent>(contact_) ||
               std::dynamic_pointer_cast<MISContactStudent>(contact_)) {
        // A parent added as a friend, and a student.
        if (detailPresent(signature)) {
            // With a signature, the header stands over the text and the buttons get a section of
            // their own; without one, the buttons sit directly under the header.
            MISContactDetailSection words{headerViewForParent(), detailEmptyView(), {}};
            words.items.push_back({"成长宣言", signature, MISContactDetailRowType::Text,
                                   detailTextHeight(signature, font15, width - 20) + 20});
            MISContactDetailSection buttons{detailEmptyView(), detailEmptyView(), {detailButtonRow()}};
            built.push_back(std::move(words));
            built.push_back(std::move(buttons));
        } else {
            built.push_back({headerViewForParent(), detailEmptyView(), {detailButtonRow()}});
        }
    } else {
        // No contact, or one of a class not handled above: sections_ keeps what it had and the
        // table is not reloaded.
        return;
    }
    sections_ = std::move(built);
    // The new sections have to be in place before the reload, since the table's questions are
    // answered from them.
    if (isViewLoaded()) table()->reloadData();
}

void MISContactDetailViewController::updateView() {
    if (!isViewLoaded() || !contact_) return;
    // The contact data may hold a new object for the same person after a rebuild.
    if (auto again = MISContactDataHandler::handler()->getContact(contact_->contactID)) contact_ = again;
    setTitle(contact_->displayName().value_or(""));
    // Dropped before updateUI asks for a header again, so a teacher's or parent's header is not
    // carried over from before the change.
    headerViewForTeacher_.reset();
    headerViewForParent_.reset();
    updateUI();
}

// ---- Replies ------------------------------------------------------------------------------------

void MISContactDetailViewController::SafflowerCountNotify(const platform::Notification& notification) {
    const auto* reply = std::any_cast<std::shared_ptr<MISSafflowerCountProtocol>>(&notification.object);
    // Compared by identity with the request this page sent, so a count asked for elsewhere is
    // ignored. The next line clears the request, which makes a repeated notice fail this same
    // test.
    if (!reply || !*reply || !flowerCountRequest_ || *reply != flowerCountRequest_) return;
    flowerCountRequest_ = nullptr;
    flowerCount_ = (*reply)->totalCount;
    // A count of 0 adds no row, so there is nothing to rebuild.
    if (flowerCount_ > 0) updateUI();
}

void MISContactDetailViewController::countLost(const platform::Notification& notification) {
    // Forgetting a lost request leaves the page as it was built; the count is not asked for again
    // here.
    if (Notifications::isLossOf(notification, flowerCountRequest_)) flowerCountRequest_ = nullptr;
    if (Notifications::isLossOf(notification, topicCountRequest_)) topicCountRequest_ = nullptr;
}

void MISContactDetailViewController::getTopicCount(const platform::Notification& notification) {
    // Another page's count (the account's own, another contact's page) is not this one's.
    if (!MISMessageHandler::handler()->isAnswerTo(topicCountRequest_)) return;
    // The request is over whatever the reply holds, so it is cleared before the contents are
    // checked.
    topicCountRequest_ = nullptr;
    const auto* reply = std::any_cast<std::shared_ptr<MISHomePageTopicCountProtocol>>(&notification.object);
    // A reply for a user other than the one on show is dropped, even though it answered this
    // page's request.
    if (!reply || !*reply || !contact_ || (*reply)->userId != contact_->contactID) return;
    topicCount_ = (*reply)->topicCount;
    if (topicCount_ > 0) updateUI();
}

void MISContactDetailViewController::deleteContactRefused(const platform::Notification& notification) {
    // A refused deletion of another contact (the contact list's swipe) is not this page's.
    if (!MISMessageHandler::handler()->isAnswerTo(deleteWait_)) return;
    deleteWait_.end();
    Utils::hideWait();
    // Text that comes with the refusal is shown as it is; a missing or empty one gives way to
    // kDeleteLostText.
    const auto* text = std::any_cast<std::string>(&notification.object);
    Utils::showFailedWithMessage(text && !text->empty() ? *text : std::string(kDeleteLostText));
}

void MISContactDetailViewController::deleteContactNotify() {
    if (!contact_) return;
    auto contacts = MISContactDataHandler::handler();
    // The notice is not matched to deleteWait_: what counts is whether the person is still in one
    // of the three lists. A deletion made elsewhere therefore closes this page too, while that of
    // another contact leaves it open. This needs the lists to be up to date before the notice goes
    // out.
    if (detailListsPerson(contacts->contacts, *contact_) || detailListsPerson(contacts->applyContacts, *contact_) ||
        detailListsPerson(contacts->publicAccounts, *contact_))
        return;
    deleteWait_.end();
    Utils::hideWait();
    auto nav = navigationController();
    if (!nav) return;
    const auto& stack = nav->viewControllers();
    auto self = std::find(stack.begin(), stack.end(), shared_from_this());
    if (self == stack.end()) return;
    // The first page of the stack has none below it, and self - 1 would point before the start.
    if (self == stack.begin()) {
        goBack();
        return;
    }
    // Goes to the page just below this one instead of one step back, because others may lie on
    // top: from list, profile, alias editor it returns to the list.
    nav->popToViewController(*(self - 1), true);
}

// ---- Actions ------------------------------------------------------------------------------------

void MISContactDetailViewController::pushPage(const std::shared_ptr<UIViewController>& page) {
    // Set before the push, because the navigation controller reads the flag when the page is
    // pushed.
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void MISContactDetailViewController::clickMessage() {
    if (!contact_) return;
    // Keeps the page while the stack it lies in is taken back to its root.
    auto keep = shared_from_this();
    auto nav = Utils::navigationController();
    if (!nav) return;
    // Popped without animation, so the push is the only movement seen. The stack ends as root and
    // chat, and going back from the chat leads to the root, not to this profile.
    nav->popToRootViewControllerAnimated(false);
    auto chat = MISChatViewController::initWithUser(contact_);
    chat->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(chat, true);
}

void MISContactDetailViewController::goUserPage() {
    if (contact_) pushPage(MISUserPageViewController::initWithUserId(contact_->contactID));
}

void MISContactDetailViewController::goFlowerPage() {
    if (contact_) pushPage(MISFlowerInfoViewController::initWithParentId(contact_->contactID));
}

void MISContactDetailViewController::clickCall() {
    if (!contact_) return;
    // Tested before the sheet is made, so a device that cannot call gets the alert and is never
    // offered the call button.
    if (MISDeviceCall::deviceCannotCall()) {
        Utils::showAlert("您的设备不能拨打电话");
        return;
    }
    auto sheet = Utils::sheetWithTitle(contact_->phonenumber, sharedAs<UIActionSheetDelegate>(this), "取消",
                                       "拨打电话");
    // The tag is how didDismissWithButtonIndex knows which sheet was answered.
    sheet->setTag(kTagCall);
    sheet->showInView(view());
}

void MISContactDetailViewController::goMoreOperate() {
    if (!contact_) return;
    std::shared_ptr<UIActionSheet> sheet;
    // A preset contact is offered no deletion, and that shifts the indexes: the alias is button 0
    // in this sheet but button 1 in the other, where deletion takes 0. A change to the buttons has
    // to be followed in didDismissWithButtonIndex.
    if (contact_->isPreset) {
        sheet = Utils::sheetWithTitle("", sharedAs<UIActionSheetDelegate>(this), "取消", std::nullopt,
                                      {"修改备注名"});
        sheet->setTag(kTagPresetMore);
    } else {
        sheet = Utils::sheetWithTitle("", sharedAs<UIActionSheetDelegate>(this), "取消", "删除联系人",
                                      {"修改备注名"});
        sheet->setTag(kTagFriendMore);
    }
    sheet->showInView(UIApplication::sharedApplication()->keyWindow());
}

void MISContactDetailViewController::modifyAliasButtonPressed() { goMoreOperate(); }

void MISContactDetailViewController::didDismissWithButtonIndex(UIActionSheet& sheet, int64_t buttonIndex) {
    // Cancel is sorted out first, by the sheet's own index for it, so the tests below meet only
    // the action buttons.
    if (buttonIndex == sheet.cancelButtonIndex() || !contact_) return;
    const int64_t tag = sheet.tag();
    if ((tag == kTagPresetMore && buttonIndex == 0) || (tag == kTagFriendMore && buttonIndex == 1)) {
        pushPage(MISContactAliasModifyController::initWithCotactUser(contact_));
    } else if (tag == kTagFriendMore && buttonIndex == 0) {
        // Sent at once: the sheet was the confirmation.
        Utils::showWaitWithMessage("删除中");
        // The callback is for a request that got no answer; success arrives through
        // deleteContactNotify and a refusal through deleteContactRefused. Held weakly, a page that
        // has gone by then shows no message.
        std::weak_ptr<MISContactDetailViewController> weak =
            std::static_pointer_cast<MISContactDetailViewController>(shared_from_this());
        MISMessageHandler::handler()->deleteContact(contact_, deleteWait_, [weak] {
            if (!weak.lock()) return;
            Utils::hideWait();
            Utils::showFailedWithMessage(kDeleteLostText);
        });
    } else if (tag == kTagCall && buttonIndex == 0) {
        Utils::callPhone(contact_->phonenumber);
    }
}

// ---- Table --------------------------------------------------------------------------------------

std::shared_ptr<UITableViewCell> MISContactDetailViewController::cellForRowAtIndexPath(UITableView&,
                                                                                      const NSIndexPath& ip) {
    const auto* row = rowAt(ip);
    // The table must be given a cell even for an index outside the sections, so an empty one is
    // returned.
    if (!row) return UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    // The school parent's page has a cell for every kind of row; the others only the
    // button cell, the multi-line cell and the one-line cell.
    const bool presetParent = isPresetParent();
    // Stays null for rows that need no special cell and for kinds this page has no cell for; the
    // one-line cell is then made after the switch.
    std::shared_ptr<MISSettingTitleContentRow> titled;
    switch (row->type) {
    case MISContactDetailRowType::Buttons:
        return customContactCell();
    case MISContactDetailRowType::NameAlias:
        if (presetParent) {
            auto cell = MISContactDetailCell::create();
            cell->titleLabel()->setText(Utils::shownText(row->title, Utils::kShownLineLength));
            cell->contentLabel()->setText("备注名:" + Utils::shownText(row->content, Utils::kShownLineLength));
            cell->setDelegate(sharedAs<MISContactDetailCellDelegate>(this));
            return cell;
        }
        break;
    case MISContactDetailRowType::Child:
        if (presetParent) return customChildCell();
        break;
    case MISContactDetailRowType::Flowers:
        if (presetParent) titled = MISSettingTitleContentMultiSelectCell::initWithStyle(UITableViewCellStyle::Default, "");
        break;
    case MISContactDetailRowType::Text:
    case MISContactDetailRowType::Classes:
        // The same class whose heightForCellWithTitle measured the class rows, so height and
        // layout agree.
        titled = MISSettingTitleContentMultiCell::initWithStyle(UITableViewCellStyle::Default, "");
        break;
    case MISContactDetailRowType::Field:
        break;
    }
    if (!titled) titled = MISSettingTitleContentCell::initWithStyle(UITableViewCellStyle::Default, "");
    titled->titleLabel()->setText(row->title);
    titled->titleLabel()->setTextColor(UIColor::grayColor());
    // updateUI has already shortened the long texts, so the content goes in as stored.
    titled->contentLabel()->setText(row->content);
    return titled;
}

void MISContactDetailViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
    const auto* row = rowAt(ip);
    // Only the flower row leads anywhere; a tap on another row just ends its selection. rowAt
    // gives nullptr for an index that no longer exists, so that is tested first.
    if (row && row->type == MISContactDetailRowType::Flowers) goFlowerPage();
}
