/*
 * Shows, receiver by receiver, whether a group message has arrived. The request goes out when the
 * view loads and is tried again at each reply notification; its answer comes back through the
 * notification center, and statusWait_ tells this page's answer from those meant for others. A
 * good answer is split into modelArray, section 0 for receivers still waiting and section 1 for
 * those reached, and the table is reloaded from it. Each section is one foldable row holding a
 * grid of avatars. A refusal raises an alert whose dismissal closes the page, while a lost request
 * only shows an error.
 */
#include "Messaging/Chat/MISGroupMessageStatusViewController.h"

#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageStatus.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISContactUser.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/Chat/MISMassMessageStatusProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISHUD.h"
#include "Shell/XButton.h"

#include <cmath>
#include <numbers>

using namespace platform::ui;

namespace {

constexpr int8_t kGroupStatusContactParent = 2;

double groupStatusScreenWidth() { return UIScreen::mainScreen()->bounds().width(); }

// The icon of a canned reply; none for any other text.
const char* groupStatusReplyIcon(const std::string& reply) {
    // The whole text must match, the closing full stop included. A reply that differs by one
    // character gets no icon, but a tap on the avatar still shows it.
    if (reply == "老师您辛苦了。") return "Reply_type_1.png";
    if (reply == "谢谢老师关心。") return "Reply_type_2.png";
    if (reply == "已收到，谢谢老师。") return "Reply_type_3.png";
    return nullptr;
}

} // namespace

// A null message is accepted: the page then opens empty, sends no request and ignores the answers.
std::shared_ptr<MISGroupMessageStatusViewController>
MISGroupMessageStatusViewController::initWithMessage(std::shared_ptr<MISMessage> message) {
    auto page = platform::ui::create<MISGroupMessageStatusViewController>();
    page->message = std::move(message);
    page->setTitle("群发状态");
    auto& center = platform::NotificationCenter::defaultCenter();
    // The center gets the page's raw address as the observer's key and a weak action as its
    // target, so being registered does not keep the page alive. The destructor removes all three
    // by the same address.
    center.addObserver(page.get(), MISNotifyMessageMassStatusSucess,
                       weakAction(page, &MISGroupMessageStatusViewController::msgMassStatusSucessNotify));
    center.addObserver(page.get(), MISNotifyMessageMassStatusFaild,
                       weakAction(page, &MISGroupMessageStatusViewController::msgMassStatusFaildNotify));
    center.addObserver(page.get(), MISNotifyMessageReplied,
                       weakAction(page, &MISGroupMessageStatusViewController::messageRepliedNotify));

    // The page's own table: plain, no separators, on a light grey.
    auto table = UITableView::initWithFrame(page->tableRect(), UITableViewStyle::Plain);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    table->setBackgroundColor(UIColor::rgb(247, 247, 247));
    table->setDataSource(sharedAs<UITableViewDataSource>(page.get()));
    table->setDelegate(sharedAs<UITableViewDelegate>(page.get()));
    page->setTable(table);
    return page;
}

MISGroupMessageStatusViewController::~MISGroupMessageStatusViewController() {
    // view() is asked for only when the view exists, so that a page closed before it was shown
    // does not build its view while being destroyed.
    if (isViewLoaded()) Utils::hideWaitInView(view());
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Four avatars share the width less 20 points: a 320 point screen gives (320 - 20) / 4 = 75. The
// grid puts kGap before, between and after them, five gaps in a full line, so 20 and kGap have to
// be changed together.
double MISGroupMessageStatusViewController::avatarSide() { return (groupStatusScreenWidth() - 20) / 4; }

// The 30 points below the avatar hold the name label: a 75 point avatar makes a line of 105.
double MISGroupMessageStatusViewController::gridRowHeight() { return avatarSide() + 30; }

// ---- Screen ----------------------------------------------------------------------------------

void MISGroupMessageStatusViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    // These are the same conditions askStatus() tests. They are checked here first because the
    // wait view may go up only when a request will follow; otherwise no answer or loss would take
    // it down.
    if (!MISMessageHandler::handler()->isConnected()) return;
    if (!message || message->mOriginateMessageID() == 0) return;
    // Put up before the request goes out, so that an outcome reported at once finds it there to
    // hide.
    Utils::showWaitInView(view());
    askStatus();
}

// Returns whether a request went out. The server's verdict arrives later in one of the two status
// notifications; the callback given here reports only the loss of the request.
bool MISGroupMessageStatusViewController::askStatus() {
    // Without the server's id there is nothing the server could answer for.
    if (!message || message->mOriginateMessageID() == 0) return false;
    auto session = MISMessageHandler::handler();
    if (!session->isConnected()) return false;
    // The session may hold the callback longer than the page lives. With a weak pointer a page
    // closed in the meantime is released, and the callback does nothing.
    std::weak_ptr<MISGroupMessageStatusViewController> weak =
        std::static_pointer_cast<MISGroupMessageStatusViewController>(shared_from_this());
    session->checkMsgMassStatus(message, statusWait_, [weak] {
        if (auto page = weak.lock()) page->statusLost();
    });
    return true;
}

// Unlike a refusal, a loss keeps the page open and leaves modelArray alone, so a list from an
// earlier answer stays on screen.
void MISGroupMessageStatusViewController::statusLost() {
    if (!isViewLoaded()) return;
    Utils::hideWaitInView(view());
    MISHUD::showErrorMessage(*this, kLoadFailedText);
}

// Builds the strip that lies directly under a section's header bar. It starts hidden and is
// revealed by toggleFold(); close is the handler of its own button, which lets both strips share
// this code.
std::shared_ptr<UIView> MISGroupMessageStatusViewController::noteView(const std::string& text, double labelWidth,
                                                                     void (MISGroupMessageStatusViewController::*close)()) {
    const double w = groupStatusScreenWidth();
    auto note = UIView::initWithFrame(CGRect{{0, kHeaderHeight}, {w, kNoteHeight}});
    note->setBackgroundColor(UIColor::darkGrayColor());
    note->setHidden(true);
    auto label = UILabel::initWithFrame(CGRect{{10, 0}, {labelWidth, kNoteHeight}});
    label->setBackgroundColor(UIColor::clearColor());
    label->setTextColor(UIColor::whiteColor());
    label->setFont(UIFont::systemFontOfSize(12));
    label->setText(text);
    note->addSubview(label);
    auto button = UIButton::initWithFrame(CGRect{{w - 40, 0}, {30, 30}});
    button->setBackgroundColor(UIColor::clearColor());
    button->setTitle(std::string("关闭"), UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(12));
    button->addTarget(weakAction(this, close), UIControlEventTouchUpInside);
    note->addSubview(button);
    return note;
}

std::shared_ptr<UIView> MISGroupMessageStatusViewController::waitSendInfoView() {
    // The label starts at 10 and is the screen width less 50 wide, so it ends at width - 40, just
    // where the close button begins.
    if (!waitSendInfoView_)
        waitSendInfoView_ = noteView("消息暂未送达到对方手机，将在对方联网后送达。", groupStatusScreenWidth() - 50,
                                     &MISGroupMessageStatusViewController::hidenWaitSendInfoView);
    return waitSendInfoView_;
}

std::shared_ptr<UIView> MISGroupMessageStatusViewController::sendInfoView() {
    if (!sendInfoView_)
        sendInfoView_ =
            noteView("消息已送达到对方手机。", 270, &MISGroupMessageStatusViewController::hidenSendInfoView);
    return sendInfoView_;
}

// ---- Answers ---------------------------------------------------------------------------------

void MISGroupMessageStatusViewController::msgMassStatusSucessNotify(const platform::Notification& note) {
    // Every page of this kind hears every answer: only the answer to its own request,
    // about its own message, is its.
    if (!MISMessageHandler::handler()->isAnswerTo(statusWait_)) return;
    // The pointer form of any_cast gives null for another type instead of throwing. The type must
    // match exactly: a shared_ptr to a base or derived class would not be found.
    const auto* found = std::any_cast<std::shared_ptr<MISMassMessageStatusProtocol>>(&note.object);
    const auto reply = found ? *found : nullptr;
    if (!reply || !message || reply->messageID != message->mOriginateMessageID()) return;
    // The wait ends only after both checks, so an answer that belongs elsewhere leaves this page
    // still waiting for its own.
    statusWait_.end();
    Utils::hideWaitInView(view());

    auto contacts = MISContactDataHandler::handler();
    const bool flower = message->mType == MISMessageContentType::Flower;
    std::vector<std::shared_ptr<MISMessageStatus>> pending, delivered;
    size_t kept = 0;
    for (const auto& entry : reply->status) {
        if (!entry) continue;
        // A flower counts only for the parents the school put there.
        if (flower) {
            // A receiver missing from the contacts is dropped too, since nothing shows that it is
            // a preset parent.
            auto contact = contacts->getContact(entry->receiver);
            if (!contact || !contact->isPreset || contact->contactType != kGroupStatusContactParent) continue;
        }
        // Counted after the filter, so the page title agrees with the sections: of 10 entries with
        // 3 filtered out it says 7, and the two section counts add up to 7.
        ++kept;
        (entry->isReceived ? delivered : pending).push_back(entry);
    }
    setTitle("群发状态(" + std::to_string(kept) + "人)");
    modelArray.clear();
    // The order of the two pushes is fixed: index 0 means waiting and 1 means delivered in the
    // header, note and fold code. Within the braces the title is evaluated before the list is
    // moved, so size() still counts the full list.
    modelArray.push_back(Section{"待送达(" + std::to_string(pending.size()) + "人)", std::move(pending), true});
    modelArray.push_back(Section{"送达(" + std::to_string(delivered.size()) + "人)", std::move(delivered), true});
    // Both sections start folded again after each answer, and a folded section shows no note.
    waitSendInfoView()->setHidden(true);
    sendInfoView()->setHidden(true);
    table()->reloadData();
}

void MISGroupMessageStatusViewController::msgMassStatusFaildNotify(const platform::Notification& note) {
    // A failure names no message: it is this page's only when it answers its own request,
    // not another page's refused while this one waits.
    if (!MISMessageHandler::handler()->isAnswerTo(statusWait_)) return;
    statusWait_.end();
    Utils::hideWaitInView(view());
    // A notification that carries no string still raises the alert, with an empty text, because
    // its dismissal is what closes the page.
    const auto* text = std::any_cast<std::string>(&note.object);
    auto alert = Utils::alertWithTitle("提示", text ? *text : "", sharedAs<UIAlertViewDelegate>(this),
                                       std::string("确定"));
    // The tag lets didDismissWithButtonIndex() recognise this alert and leave the page for no
    // other.
    alert->setTag(kTagFailureAlert);
    alert->show();
}

// The notification's message is not looked at, so a reply to another message also asks again. No
// wait view is shown, and the current list stays until the new answer replaces it.
void MISGroupMessageStatusViewController::messageRepliedNotify(const platform::Notification&) { askStatus(); }

void MISGroupMessageStatusViewController::didDismissWithButtonIndex(UIAlertView& alert, int64_t buttonIndex) {
    if (alert.tag() != kTagFailureAlert || buttonIndex != 0) return;
    // The refusal is this page's: it leaves, whatever page lies above it.
    leavePage();
}

// ---- Touches ---------------------------------------------------------------------------------

void MISGroupMessageStatusViewController::toggleFold(UIControl& sender) {
    const auto* button = dynamic_cast<XButton*>(&sender);
    const auto* ip = button ? std::any_cast<NSIndexPath>(&button->obj) : nullptr;
    // The index was stored when the header was built, so it is checked against the present
    // modelArray before use.
    if (!ip || ip->section < 0 || static_cast<size_t>(ip->section) >= modelArray.size()) return;
    Section& section = modelArray[static_cast<size_t>(ip->section)];
    // Read before the flag is flipped: a section that was folded is now opening. Its note then
    // appears unless the user has closed it before; on folding, the note is hidden in either case.
    const bool opening = section.isFold;
    section.isFold = !section.isFold;
    if (ip->section == 0)
        waitSendInfoView()->setHidden(opening ? isHidenWaitView : true);
    else
        sendInfoView()->setHidden(opening ? isHidenSendView : true);
    // The reload asks again for the row count and the header height, both of which depend on what
    // was just changed.
    table()->reloadData();
}

void MISGroupMessageStatusViewController::hidenWaitSendInfoView() {
    // Remembers the user's choice for the later openings of the section; hiding the view alone
    // would last only until the next toggleFold().
    isHidenWaitView = true;
    waitSendInfoView()->setHidden(true);
    table()->reloadData();
}

void MISGroupMessageStatusViewController::hidenSendInfoView() {
    isHidenSendView = true;
    sendInfoView()->setHidden(true);
    table()->reloadData();
}

void MISGroupMessageStatusViewController::avatarButtonClicked(UIControl& sender) {
    const auto* button = dynamic_cast<XButton*>(&sender);
    const auto* entry = button ? std::any_cast<std::shared_ptr<MISMessageStatus>>(&button->obj) : nullptr;
    // The toast shows a line of it, as every toast does.
    if (entry && *entry && !(*entry)->content.empty()) Utils::showSucessWithMessage((*entry)->content);
}

// ---- Table -----------------------------------------------------------------------------------

std::shared_ptr<UIView> MISGroupMessageStatusViewController::headerViewWithSection(int64_t section) {
    // The caller must have checked the section, since modelArray is indexed without a test. A new
    // header is built on each call, but the note added at its end is the page's single instance
    // and moves into the newest one.
    const double w = groupStatusScreenWidth();
    const Section& model = modelArray[static_cast<size_t>(section)];
    auto header = UIView::create();
    header->setBackgroundColor(UIColor::clearColor());
    auto bar = UIImageView::initWithFrame(CGRect{{0, 0}, {w, kHeaderHeight}});
    bar->setImage(UIImage::imageNamed("TableViewSectionTitleBg.png"));
    header->addSubview(bar);
    auto title = UILabel::initWithFrame(CGRect{{5, 0}, {w - 20, kHeaderHeight}});
    title->setBackgroundColor(UIColor::clearColor());
    title->setTextColor(UIColor::grayColor());
    title->setFont(UIFont::boldSystemFontOfSize(14));
    title->setText(model.title);
    auto button = XButton::initWithFrame(bar->frame());
    // The tap handler receives only the sender, so the button carries its section with it.
    // toggleFold() reads it back as exactly this type.
    button->obj = NSIndexPath{section, 0};
    button->addTargetWithSender(weakAction(this, &MISGroupMessageStatusViewController::toggleFold),
                                UIControlEventTouchUpInside);
    header->addSubview(button);
    auto arrow = UIImageView::initWithFrame(CGRect{{button->frame().width() - 30, 14.5}, {15, 15}});
    arrow->setImage(UIImage::imageNamed("arrowDown.png"));
    arrow->setContentMode(UIViewContentMode::ScaleAspectFit);
    arrow->setTag(kTagArrow);
    // A full turn looks the same as no turn, so a folded section shows the arrow as drawn in the
    // image.
    arrow->setTransform(CGAffineTransformMakeRotation(model.isFold ? 2 * std::numbers::pi : kArrowOpenAngle));
    button->addSubview(arrow);
    // The title lies over the button and takes no touches: a tap on it opens the section.
    header->addSubview(title);
    header->addSubview(section == 0 ? waitSendInfoView() : sendInfoView());
    return header;
}

// Lays the whole section out in one new cell. Nothing is reused, so each reload builds the views
// of all receivers again; positions here must agree with heightForLayoutCellWithSection().
std::shared_ptr<UITableViewCell> MISGroupMessageStatusViewController::layoutCellWithSection(int64_t section) {
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->setBackgroundColor(UIColor::clearColor());
    cell->contentView()->setClipsToBounds(true);
    const double side = avatarSide(), row = gridRowHeight();
    auto contacts = MISContactDataHandler::handler();
    auto placeholder = UIImage::imageNamed("Avatar_default_small.png");
    const auto& entries = modelArray[static_cast<size_t>(section)].status;
    double x = kGap, y = kGap;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        // A receiver without a contact still takes its place in the grid, with the placeholder
        // picture and an empty name.
        auto contact = entry ? contacts->getContact(entry->receiver) : nullptr;
        const CGRect frame{{x, y}, {side, side}};
        auto avatar = UIImageView::initWithFrame(frame);
        avatar->setClipsToBounds(true);
        avatar->layer().cornerRadius = 5;
        const auto address = contact ? Utils::smallAvatarURLFromURLString(contact->avatarAdress) : std::nullopt;
        if (address)
            ImageLoader::setImageWithURL(avatar, *address, placeholder, nullptr);
        else
            avatar->setImage(placeholder);
        cell->contentView()->addSubview(avatar);
        // The reply icon has the avatar's frame and draws its image in the bottom right corner,
        // over the picture.
        auto icon = UIImageView::initWithFrame(frame);
        icon->setClipsToBounds(true);
        icon->setContentMode(UIViewContentMode::BottomRight);
        if (const char* name = entry ? groupStatusReplyIcon(entry->content) : nullptr)
            icon->setImage(UIImage::imageNamed(name));
        cell->contentView()->addSubview(icon);
        auto name = UILabel::initWithFrame(CGRect{{x, y + side}, {side, row - side}});
        name->setBackgroundColor(UIColor::clearColor());
        name->setFont(UIFont::systemFontOfSize(12));
        name->setTextAlignment(NSTextAlignment::Center);
        name->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
        name->setText(Utils::shownText(contact ? contact->alias : std::string(), Utils::kShownLineLength));
        cell->contentView()->addSubview(name);
        auto button = XButton::initWithFrame(frame);
        // The button shares ownership of the entry, so a tap can still read it after a new answer
        // has replaced modelArray.
        button->obj = entry;
        button->setAccessibilityLabel(name->text()); // the avatar is spoken as its receiver's name
        button->addTargetWithSender(weakAction(this, &MISGroupMessageStatusViewController::avatarButtonClicked),
                                    UIControlEventTouchUpInside);
        cell->contentView()->addSubview(button);
        // After the fourth, eighth and so on avatar the position returns to the left edge and one
        // line down. With index 3, (3 + 1) % 4 is 0, so index 4 starts the second line.
        if ((i + 1) % 4 != 0) {
            x += side + kGap;
        } else {
            x = kGap;
            y += row + kGap;
        }
    }
    return cell;
}

double MISGroupMessageStatusViewController::heightForLayoutCellWithSection(int64_t section) const {
    const size_t n = modelArray[static_cast<size_t>(section)].status.size();
    // Rounds up to whole lines: 5 receivers give (5 + 3) / 4 = 2 lines, with three gaps around
    // them. An empty section has 0 lines and keeps the height of one gap.
    const auto rows = static_cast<double>((n + 3) / 4);
    return rows * gridRowHeight() + (rows + 1) * kGap;
}

bool MISGroupMessageStatusViewController::noteShown(int64_t section) const {
    // Reads the fields and not the getters, which would create a note merely to find it hidden.
    const auto& note = section == 0 ? waitSendInfoView_ : sendInfoView_;
    return note && !note->isHidden();
}

std::optional<int64_t> MISGroupMessageStatusViewController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int64_t>(modelArray.size());
}

int64_t MISGroupMessageStatusViewController::numberOfRowsInSection(UITableView&, int64_t section) {
    if (section < 0 || static_cast<size_t>(section) >= modelArray.size()) return 0;
    // A section has at most one row, and an index outside modelArray has none. The cell and row
    // height methods rely on this, as they pass the section on unchecked.
    return modelArray[static_cast<size_t>(section)].isFold ? 0 : 1;
}

std::shared_ptr<UITableViewCell> MISGroupMessageStatusViewController::cellForRowAtIndexPath(UITableView&,
                                                                                           const NSIndexPath& ip) {
    return layoutCellWithSection(ip.section);
}

std::optional<double> MISGroupMessageStatusViewController::heightForRowAtIndexPath(UITableView&,
                                                                                   const NSIndexPath& ip) {
    return heightForLayoutCellWithSection(ip.section);
}

std::optional<double> MISGroupMessageStatusViewController::heightForHeaderInSection(UITableView&, int64_t section) {
    if (section < 0 || static_cast<size_t>(section) >= modelArray.size()) return kHeaderHeight;
    const bool open = !modelArray[static_cast<size_t>(section)].isFold;
    // The note hangs below the bar inside the header, so the header must grow by its height while
    // it shows; otherwise it would lie over the avatars.
    return open && noteShown(section) ? kHeaderHeight + kNoteHeight : kHeaderHeight;
}

std::shared_ptr<UIView> MISGroupMessageStatusViewController::viewForHeaderInSection(UITableView&, int64_t section) {
    if (section < 0 || static_cast<size_t>(section) >= modelArray.size()) return nullptr;
    return headerViewWithSection(section);
}
