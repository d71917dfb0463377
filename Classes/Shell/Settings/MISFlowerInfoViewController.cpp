/*
 * Loads flower records in pages and appends them to modelArray, from which the table is drawn.
 * viewDidLoad and the load-more footer both lead to requestRecords, which hands recordsWait_ to
 * the message handler. Replies and refusals arrive as notifications that other pages can cause
 * too, so each is checked against that wait first. The page number advances when records arrive,
 * which makes a retry after a failure ask for the same range.
 */
#include "Shell/Settings/MISFlowerInfoViewController.h"

#include "Core/Utils.h"
#include "Messaging/MISAutoRefreshTimeLabel.h"
#include "Platform/NotificationCenter.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/WeakAction.h"
#include "Protocol/Chat/MISSafflowerRecordsProtocol.h"
#include "Protocol/MISMessageHandler.h"

#include <any>

using namespace platform::ui;

namespace {
constexpr char kFlowerCellId[] = "FlowerInfoCellId";
}

std::shared_ptr<MISFlowerInfoViewController> MISFlowerInfoViewController::initWithParentId(int64_t parentId) {
    auto vc = platform::ui::create<MISFlowerInfoViewController>();
    vc->setTitle("小红花");
    vc->parentId = parentId;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both observers are in place before the first request can go out, as that one leaves from
    // viewDidLoad.
    center.addObserver(vc.get(), MISNotifyMISSafflowerRecords,
                       weakAction(vc, &MISFlowerInfoViewController::safflowerRecordsNotify));
    center.addObserver(vc.get(), MISNotifyMISSafflowerRecordsFailed,
                       weakAction(vc, &MISFlowerInfoViewController::safflowerRecordsFailedNotify));

    // The page's own table: plain, no header or footer of its own.
    auto table = UITableView::initWithFrame(vc->tableRect(), UITableViewStyle::Plain);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    table->setBackgroundColor(UIColor::clearColor());
    table->setRowHeight(44);
    table->setDataSource(sharedAs<UITableViewDataSource>(vc.get()));
    table->setDelegate(sharedAs<UITableViewDelegate>(vc.get()));
    vc->setTable(table);
    return vc;
}

MISFlowerInfoViewController::~MISFlowerInfoViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void MISFlowerInfoViewController::viewDidLoad() {
    MISTableViewController::viewDidLoad();
    requestRecords();
}

void MISFlowerInfoViewController::requestRecords() {
    // A second request now would ask for the same range, because page has not moved yet, and its
    // rows would be appended twice.
    if (recordsWait_.isWaiting()) return;
    auto body = MISSafflowerRecordsProtocol::create();
    // page counts from 1 while position counts records from 0: page 1 starts at 0, page 3 at 40.
    body->position = (page - 1) * kPageSize;
    body->length = kPageSize;
    body->parentID = parentId;
    std::weak_ptr<MISFlowerInfoViewController> weak =
        std::static_pointer_cast<MISFlowerInfoViewController>(shared_from_this());
    // The callback serves a request that will get no answer. Its weak capture lets the page be
    // closed in the meantime.
    MISMessageHandler::handler()->safflowerRecords(body, recordsWait_, [weak] {
        if (auto self = weak.lock()) self->recordsFailed(kLoadFailedText);
    });
}

// Refusals and lost requests both end here. page and modelArray are left untouched, so the rows
// already loaded stay visible.
void MISFlowerInfoViewController::recordsFailed(const std::string& text) {
    // A load-more that failed is tried again by the next scroll to the end.
    if (isLoadingMore()) endLoadMore();
    if (!text.empty()) Utils::showFailedWithMessage(text);
}

void MISFlowerInfoViewController::safflowerRecordsFailedNotify(const platform::Notification& notification) {
    // Another page's refused page of awards is not this one's.
    if (!MISMessageHandler::handler()->isAnswerTo(recordsWait_)) return;
    recordsWait_.end();
    // The pointer form of any_cast gives null for a payload of another type instead of throwing; a
    // missing or empty text is then replaced by kLoadFailedText.
    const auto* text = std::any_cast<std::string>(&notification.object);
    recordsFailed(text && !text->empty() ? *text : std::string(kLoadFailedText));
}

void MISFlowerInfoViewController::didStartLoadMore() { requestRecords(); }

void MISFlowerInfoViewController::safflowerRecordsNotify(const platform::Notification& notification) {
    if (!MISMessageHandler::handler()->isAnswerTo(recordsWait_)) return;
    const auto* reply = std::any_cast<std::shared_ptr<MISSafflowerRecordsProtocol>>(&notification.object);
    if (!reply || !*reply) return;
    // Ended before the footer and table are touched, so that a load started from then on is not
    // turned away by requestRecords.
    recordsWait_.end();

    const auto& records = **reply;
    std::vector<std::pair<std::string, platform::Date>> rows;
    // Texts and dates come in two lists and are paired up to the shorter one: 3 texts with 2 dates
    // give 2 rows.
    for (size_t i = 0; i < records.contents.size() && i < records.dates.size(); ++i)
        rows.emplace_back(records.contents[i], records.dates[i]);
    // The footer stays only while full pages come.
    if (rows.size() >= static_cast<size_t>(kPageSize))
        useLoadMore();
    else
        loadMoreCompleted();
    // Advances after a short page as well. 45 records come as 20, 20 and 5, and the 5 retires the
    // footer; with 40 records a third, empty page does so.
    ++page;
    modelArray.insert(modelArray.end(), rows.begin(), rows.end());
    table()->reloadData();
}

// Creates the parts that are the same in each row; cellForRowAtIndexPath finds the two labels by
// tag and fills them, also in a reused cell.
std::shared_ptr<UITableViewCell> MISFlowerInfoViewController::customCellWithIdentifier(const std::string& identifier) {
    auto cell = UITableViewCell::initWithStyle(UITableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    const double width = UIScreen::mainScreen()->bounds().width();

    // 4.5 points above and below centre the picture of 35 in the row height of 44 set on the
    // table.
    auto flower = UIImageView::initWithFrame(CGRect{{10, 4.5}, {35, 35}});
    flower->setImage(UIImage::imageNamed("Message.Bundle/MessageFlower"));
    flower->setContentMode(UIViewContentMode::ScaleAspectFill);
    cell->contentView()->addSubview(flower);

    // On a screen 320 points wide the text runs from 55 to 240 and the time from 240 to 310, so
    // the two meet without overlapping.
    auto text = UILabel::initWithFrame(CGRect{{55, 0}, {width - 80 - 55, 44}});
    text->setTag(kTextTag);
    text->setNumberOfLines(2);
    text->setFont(UIFont::systemFontOfSize(14));
    text->setTextColor(UIColor::blackColor());
    text->setBackgroundColor(UIColor::clearColor());
    cell->contentView()->addSubview(text);

    auto time = MISAutoRefreshTimeLabel::create();
    time->setFrame(CGRect{{width - 80, 0}, {70, 44}});
    time->setTag(kTimeTag);
    time->setFont(UIFont::systemFontOfSize(12));
    time->setTextColor(UIColor::lightGrayColor());
    time->setTextAlignment(NSTextAlignment::Right);
    time->setBackgroundColor(UIColor::clearColor());
    cell->contentView()->addSubview(time);
    return cell;
}

int64_t MISFlowerInfoViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(modelArray.size());
}

std::shared_ptr<UITableViewCell> MISFlowerInfoViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                   const NSIndexPath& ip) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kFlowerCellId);
    if (!cell) cell = customCellWithIdentifier(kFlowerCellId);
    // Keeps the index below within modelArray; the table still needs a cell, so one is returned.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= modelArray.size()) return cell;
    const auto& [text, date] = modelArray[static_cast<size_t>(ip.row)];
    // The casts skip a view that is missing or of another type instead of calling through a wrong
    // pointer.
    if (auto label = std::dynamic_pointer_cast<UILabel>(cell->viewWithTag(kTextTag))) label->setText(text);
    if (auto time = std::dynamic_pointer_cast<MISAutoRefreshTimeLabel>(cell->viewWithTag(kTimeTag))) time->setDate(date);
    return cell;
}
