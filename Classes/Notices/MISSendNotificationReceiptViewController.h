#pragma once
// "回执详情": who has confirmed a sent notice and who has not, from the receipts the
// detail page hands over (the page asks nothing and changes nothing). Built once when
// the page loads: the confirmed receivers in the server's order, a grey spacer row when
// at least one has confirmed, then the others in the server's order.
#include "Shell/MISTableViewController.h"

#include "Platform/Clock.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MISNoticeReceipt;

class MISSendNotificationReceiptViewController : public MISTableViewController {
public:
    static constexpr double kSpacerHeight = 17;
    static constexpr double kRowHeight = 44;
    static constexpr const char* kDefaultHead = "MISSendNotifiSelectUserDefaultHead";

    // One row: the spacer (`isblank`), or a receipt and whether it was confirmed.
    struct Row {
        bool isblank = false;
        bool isreceipt = false;
        std::shared_ptr<MISNoticeReceipt> content;
    };

    // Titled "回执详情".
    static std::shared_ptr<MISSendNotificationReceiptViewController> create();

    const std::vector<std::shared_ptr<MISNoticeReceipt>>& receiptArr() const { return receiptArr_; }
    // Before the page loads; later changes are not shown.
    void setReceiptArr(const std::vector<std::shared_ptr<MISNoticeReceipt>>& receipts) { receiptArr_ = receipts; }
    const std::vector<Row>& listArr() const { return listArr_; }

    // The page's plain table, then initData.
    void viewDidLoad() override;
    void initData();
    // "yyyy年MM月dd日 HH:mm".
    static std::string getDateWithDate(const std::optional<platform::Date>& date);

    // ---- Table ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;

private:
    std::vector<std::shared_ptr<MISNoticeReceipt>> receiptArr_;
    std::vector<Row> listArr_;
    bool dataBuilt_ = false;
};
