/*
 * Shows the members of a chat topic as a grid inside a single table row and opens a member's
 * profile when the avatar is tapped. The page starts from the topic it is given, then follows the
 * message handler: an alias change or a change of the handler's topic leads to updateView, which
 * reads the topic again and reloads. Row height and row content are both worked out from the
 * member ids of the same stored topic, so they must keep using the same list.
 */
#include "Contacts/MISContactGridsViewController.h"

#include "Contacts/MISContactDetailViewController.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISTopic.h"
#include "Data/Contacts/MISContactUser.h"
#include "Messaging/Chat/MISChatDetailLayout.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/XButton.h"

#include "Platform/NotificationCenter.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UITableViewCell.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

std::shared_ptr<MISContactGridsViewController> MISContactGridsViewController::initWithTopic(
    const std::shared_ptr<MISTopic>& topic) {
    auto page = platform::ui::create<MISContactGridsViewController>();
    // Without a topic the page has no title, observes nothing and shows a grid of no members.
    if (!topic) return page;
    page->topic_ = topic;
    page->setTitle(topic->mTopicTilte);
    platform::NotificationCenter::defaultCenter().addObserver(
        page.get(), MISNotifyModifyContactAlias, weakAction(page, &MISContactGridsViewController::updateView));
    auto chat = MISMessageDataHandler::handler();
    std::weak_ptr<MISContactGridsViewController> weak = page;
    // The handler keeps this callback, so it holds the page weakly; a strong pointer would keep
    // the page alive for as long as it stayed registered.
    chat->topic.addObserver(page.get(), [weak](const std::shared_ptr<MISTopic>&, const std::shared_ptr<MISTopic>&) {
        if (auto self = weak.lock()) self->updateView();
    });
    // Remembers the very handler subscribed to, so the destructor unsubscribes from that one and
    // not from whichever is current by then.
    page->observed_ = chat;
    return page;
}

// Both registrations are keyed by the page's raw address, so they must end before that address can
// be reused.
MISContactGridsViewController::~MISContactGridsViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (auto chat = observed_.lock()) chat->topic.removeObserver(this);
}

void MISContactGridsViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    table()->reloadData();
}

void MISContactGridsViewController::updateView() {
    topic_ = MISMessageDataHandler::handler()->topic.get();
    // A change can arrive before the view is loaded; the stored topic is then enough, since
    // viewDidLoad reloads the table.
    if (isViewLoaded()) table()->reloadData();
}

double MISContactGridsViewController::heightForGrid() const {
    return MISChatDetailLayout::memberGridHeight(topic_ ? topic_->getContactIds().size() : 0);
}

void MISContactGridsViewController::avatarButtonClicked(UIControl& sender) {
    auto* button = dynamic_cast<XButton*>(&sender);
    // The pointer form of any_cast gives null instead of throwing when the button carries
    // something else. The stored type must match exactly: a shared_ptr to a subclass of
    // MISContactUser would not be found.
    const auto* contact = button ? std::any_cast<std::shared_ptr<MISContactUser>>(&button->obj) : nullptr;
    if (!contact || !*contact) return;
    auto profile = MISContactDetailViewController::initWithContactUser(*contact);
    // Has to be set before the push, which is when the navigation controller reads it.
    profile->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(profile, true);
}

std::optional<int64_t> MISContactGridsViewController::numberOfSectionsInTableView(UITableView&) { return 1; }

int64_t MISContactGridsViewController::numberOfRowsInSection(UITableView&, int64_t) { return 1; }

std::shared_ptr<UITableViewCell> MISContactGridsViewController::cellForRowAtIndexPath(UITableView&,
                                                                                     const NSIndexPath&) {
    // No reuse: every reload draws the members as the topic and the contacts have them now.
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, "GridIdentifier");
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    // Ids come from the stored topic, as in heightForGrid; a different list here would leave the
    // row too short or too tall for its avatars.
    MISChatDetailLayout::addMemberGrid(*cell->contentView(),
                                       topic_ ? topic_->getContactIds() : std::vector<int64_t>{},
                                       weakAction(this, &MISContactGridsViewController::avatarButtonClicked));
    return cell;
}

std::optional<double> MISContactGridsViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return heightForGrid();
}

std::optional<double> MISContactGridsViewController::heightForHeaderInSection(UITableView&, int64_t) { return 0.0; }
