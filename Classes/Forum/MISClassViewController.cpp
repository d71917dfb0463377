/*
 * Lists the user's forums with their unread marks and opens a forum's topic list on a tap.
 * Appearing, pulling to refresh and selecting the tab each ask the model for the forums; its reply
 * reloads the table, which reads the model's forumArray. Changes to the unread notice count, the
 * avatar URL or the topic count reload it as well, without a request. With two or more forums a
 * title row comes first, so the row count, the row lookup and the tap handling must agree on that
 * shift by one.
 */
#include "Forum/MISClassViewController.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Data/Forum/MISForum.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Forum/MISClassCell.h"
#include "Forum/MISTopicListViewController.h"
#include "Messaging/MISBadgeView.h"
#include "Messaging/MISRedPointView.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {
constexpr const char* kClassListTitle = "班级圈";
// The title row is measured with this text; both are one line.
constexpr const char* kClassListMeasuredTitle = "班级论坛";
} // namespace

std::shared_ptr<MISClassViewController> MISClassViewController::create() {
    auto page = platform::ui::create<MISClassViewController>();
    page->setTitle(kClassListTitle);
    page->forumModel_ = MISForumModel::initWithDelegate(sharedAs<MISForumModelDelegate>(page.get()));
    // The observers hold the page weakly. A strong capture would let the observed objects keep the
    // page alive, and the destructor that removes the observers would not run.
    std::weak_ptr<MISClassViewController> weak = page;
    auto notices = MISNoticeDataHandler::handler();
    // The observed object is remembered so that the destructor unregisters from this very one and
    // need not ask for the handler again.
    page->observedNotices_ = notices;
    notices->unReadNoticeCount.addObserver(page.get(), [weak](const int64_t&, const int64_t&) {
        if (auto self = weak.lock()) self->updateUnReadNoticeCount();
    });
    auto setting = MISSetting::sharedSetting();
    page->observedSetting_ = setting;
    setting->avatarURL.addObserver(page.get(), [weak](const std::string&, const std::string&) {
        if (auto self = weak.lock()) self->reloadIfLoaded();
    });
    setting->topicCount.addObserver(page.get(), [weak](const int32_t&, const int32_t&) {
        if (auto self = weak.lock()) self->reloadIfLoaded();
    });
    return page;
}

MISClassViewController::~MISClassViewController() {
    // A lock that fails means the observed object is already gone, and there is nothing left to
    // unregister from.
    if (auto notices = observedNotices_.lock()) notices->unReadNoticeCount.removeObserver(this);
    if (auto setting = observedSetting_.lock()) {
        setting->avatarURL.removeObserver(this);
        setting->topicCount.removeObserver(this);
    }
}

void MISClassViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    useRefresh();
}

void MISClassViewController::viewDidAppear(bool animated) {
    MISTableViewController::viewDidAppear(animated);
    // Runs on every appearance, so coming back from a pushed topic list also asks for the forums
    // again.
    forumModel_->requestForums();
}

void MISClassViewController::didStartRefresh() { forumModel_->requestForums(); }

void MISClassViewController::didSelectTabBar() { forumModel_->requestForums(); }

CGRect MISClassViewController::tableRect() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // Fixed amounts of 113 in all come off the screen's height: 568 leaves 455.
    return CGRect{{0, 0}, {screen.width(), screen.height() - 20 - 44 - 49}};
}

void MISClassViewController::reloadIfLoaded() {
    // The observers are registered in create, so a change can arrive before the view is loaded;
    // the rows are then read when the table first appears.
    if (isViewLoaded()) table()->reloadData();
}

// The array passed in is ignored: the rows come from forumModel_->forumArray, which must already
// hold the new list when this is called.
void MISClassViewController::didReceiveForumArray(MISForumModel&, const std::vector<std::shared_ptr<MISForum>>&) {
    endRefresh();
    reloadIfLoaded();
}

// Only the refresh ends; the rows already shown stay.
void MISClassViewController::modelFailed(MISModel&) { endRefresh(); }

void MISClassViewController::updateUnReadNoticeCount() { reloadIfLoaded(); }

// ---- Rows ----------------------------------------------------------------------------------------

int64_t MISClassViewController::numberOfRowsInSection(UITableView&, int64_t) {
    const auto n = static_cast<int64_t>(forumModel_->forumArray.size());
    // No forum gives 0 rows, one gives 1, and three give 4 with the title row.
    return n > 1 ? n + 1 : n;
}

std::shared_ptr<MISForum> MISClassViewController::forumAtRow(int64_t row) const {
    const auto& forums = forumModel_->forumArray;
    // With three forums row 0 becomes -1 and returns nullptr, which callers take as the title row,
    // while row 3 becomes index 2. A lone forum keeps row 0. A row past the end also returns
    // nullptr.
    const int64_t index = forums.size() > 1 ? row - 1 : row;
    if (index < 0 || index >= static_cast<int64_t>(forums.size())) return nullptr;
    return forums[static_cast<size_t>(index)];
}

std::optional<double> MISClassViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    auto forum = forumAtRow(ip.row);
    // The name is shortened just as contentCellWithForum does it; measuring the full name could
    // give a row taller than its text.
    return MISClassCell::heigthForCellWithTitle(
        forum ? Utils::shownText(forum->forumName, Utils::kShownLineLength) : kClassListMeasuredTitle);
}

std::shared_ptr<UITableViewCell> MISClassViewController::cellForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    auto forum = forumAtRow(ip.row);
    if (!forum) return titleCell();
    // A lone forum has no title row above it, so its own row carries the icon.
    return contentCellWithForum(forum, forumModel_->forumArray.size() == 1);
}

std::shared_ptr<MISClassCell> MISClassViewController::titleCell() {
    auto cell = MISClassCell::initWithStyle(UITableViewCellStyle::Default, "");
    // The title row leads nowhere, so it drops the arrow and the selection highlight that the
    // other rows have.
    cell->setAccessoryType(UITableViewCellAccessoryType::None);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    cell->iconImageView()->setHidden(false);
    cell->titleLabel()->setText(kClassListTitle);
    return cell;
}

std::shared_ptr<MISClassCell> MISClassViewController::contentCellWithForum(const std::shared_ptr<MISForum>& forum,
                                                                           bool isHasLeftIcon) {
    auto cell = MISClassCell::initWithStyle(UITableViewCellStyle::Default, "");
    cell->iconImageView()->setHidden(!isHasLeftIcon);
    cell->titleLabel()->setText(Utils::shownText(forum->forumName, Utils::kShownLineLength));
    auto notices = MISNoticeDataHandler::handler();
    ImageLoader::setImageWithURL(cell->avatarImageView(), notices->latestCommentAvatarURLWithForumId(forum->forumId),
                                 UIImage::imageNamed("Avatar_default_small"), nullptr);
    const int64_t comments = notices->unReadCommentCountWithForumId(forum->forumId);
    const int64_t topics = notices->unReadTopicCountWithForumId(forum->forumId);
    // Unread comments win over unread topics: 3 comments and 2 topics show the avatar with a count
    // of 3 and no dot, 0 and 2 show the dot alone, and 0 and 0 show neither.
    if (comments >= 1) {
        cell->badgeView()->setBadgeValue(comments);
        cell->avatarImageView()->setHidden(false);
        cell->notifyRedView()->setHidden(true);
    } else {
        cell->notifyRedView()->setHidden(topics < 1);
        cell->badgeView()->setBadgeValue(0);
        cell->avatarImageView()->setHidden(true);
    }
    return cell;
}

void MISClassViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    const int64_t rows = tableView.numberOfRowsInSection(0);
    // Two or more rows mean that row 0 is the title. With a single row, row 0 is a forum and must
    // stay tappable.
    if (rows >= 2 && ip.row == 0) return;
    if (auto forum = forumAtRow(ip.row)) {
        auto feed = MISTopicListViewController::initWithForum(forum);
        // Has to be set before the push, which is when the navigation controller reads it.
        feed->setHidesBottomBarWhenPushed(true);
        if (auto stack = navigationController()) stack->pushViewController(feed, true);
    }
    tableView.deselectRowAtIndexPath(ip, true);
}
