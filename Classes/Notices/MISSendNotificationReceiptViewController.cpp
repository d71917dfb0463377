/*
 * Sorts the receipts into one flat list of rows when the page loads and serves the table from that
 * list. The receipts must be set before viewDidLoad, which creates the table and then calls
 * initData to build the rows and reload. The table callbacks only look rows up by index, and each
 * cell gets its flags and texts here but draws its state later, in its own layout.
 */
#include "Notices/MISSendNotificationReceiptViewController.h"

#include "Core/Utils.h"
#include "Data/Notices/MISNoticeReceipt.h"
#include "Notices/MISSendNotificationReceiptCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/ImageLoader.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

std::shared_ptr<MISSendNotificationReceiptViewController> MISSendNotificationReceiptViewController::create() {
    auto page = platform::ui::create<MISSendNotificationReceiptViewController>();
    page->setTitle("回执详情");
    return page;
}

void MISSendNotificationReceiptViewController::viewDidLoad() {
    auto list = UITableView::initWithFrame(tableRect(), UITableViewStyle::Plain);
    list->setBackgroundColor(UIColor::clearColor());
    list->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    list->setDataSource(sharedAs<UITableViewDataSource>(this));
    list->setDelegate(sharedAs<UITableViewDelegate>(this));
    setTable(list);
    MISTableViewController::viewDidLoad();
    initData();
}

void MISSendNotificationReceiptViewController::initData() {
    // The rows are appended to listArr_, so a second run would show every receipt twice. The flag
    // is set even when there are no receipts.
    if (dataBuilt_) return;
    dataBuilt_ = true;
    std::vector<Row> waiting;
    for (const auto& receipt : receiptArr_) {
        if (!receipt) continue;
        // A receipt counts as confirmed when it has a receiptTime. Confirmed rows go straight into
        // the list and the others wait, so one pass keeps the order within both groups: A
        // confirmed, B not, C confirmed gives A, C, spacer, B.
        if (receipt->receiptTime) listArr_.push_back(Row{false, true, receipt});
        else waiting.push_back(Row{false, false, receipt});
    }
    // The spacer depends on the confirmed rows alone, so it is also added, as the last row, when
    // nobody is left waiting.
    if (!listArr_.empty()) listArr_.push_back(Row{true, false, nullptr});
    listArr_.insert(listArr_.end(), waiting.begin(), waiting.end());
    table()->reloadData();
}

std::string MISSendNotificationReceiptViewController::getDateWithDate(const std::optional<platform::Date>& date) {
    return Utils::stringFromDate(date, "yyyy年MM月dd日 HH:mm");
}

int64_t MISSendNotificationReceiptViewController::numberOfRowsInSection(UITableView&, int64_t) {
    return static_cast<int64_t>(listArr_.size());
}

std::optional<double> MISSendNotificationReceiptViewController::heightForRowAtIndexPath(UITableView&,
                                                                                       const NSIndexPath& ip) {
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= listArr_.size()) return 0.0;
    return listArr_[static_cast<size_t>(ip.row)].isblank ? kSpacerHeight : kRowHeight;
}

std::shared_ptr<UITableViewCell> MISSendNotificationReceiptViewController::cellForRowAtIndexPath(UITableView&,
                                                                                                const NSIndexPath& ip) {
    // A new cell for every row: the rows are few and never reused.
    auto cell = MISSendNotificationReceiptCell::create();
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= listArr_.size()) return cell;
    const Row& row = listArr_[static_cast<size_t>(ip.row)];
    cell->setIsBlank(row.isblank);
    // A spacer carries no receipt, so the return must come before content is read.
    if (row.isblank || !row.content) return cell;
    cell->setIsReceipt(row.isreceipt);
    cell->nameLabel()->setText(Utils::shownText(row.content->userName, Utils::kShownLineLength));
    if (row.isreceipt) cell->timeLabel()->setText(getDateWithDate(row.content->receiptTime));
    // Without a picture address the avatar keeps the default head that headImageView gave it.
    if (!row.content->authorURL.empty())
        ImageLoader::setImageWithURL(cell->headImageView(), row.content->authorURL, UIImage::imageNamed(kDefaultHead),
                                     nullptr);
    return cell;
}
