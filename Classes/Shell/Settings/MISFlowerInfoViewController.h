#pragma once
// The flower records page ("小红花"): the little red flowers a parent's child was given,
// newest pages appended, twenty at a time from the message server. The first page is
// asked for when the page loads, each further one through the load-more footer, which
// stays while full pages come.
//
// Replies carry no request id: the page takes a reply only while its own request is out,
// and asks for one page at a time, so a page another screen asked for is never appended.
// A refused page, or one that will not come (the connection closed, or the server kept
// silent), ends the wait with a toast; the page asks for it again on the next load.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {
struct Notification;
}

class MISFlowerInfoViewController : public MISTableViewController {
public:
    static constexpr int8_t kPageSize = 20;
    static constexpr int64_t kTextTag = 1001;
    static constexpr int64_t kTimeTag = 1002;

    // Title "小红花"; observes the records replies; the first page is page 1.
    static std::shared_ptr<MISFlowerInfoViewController> initWithParentId(int64_t parentId);
    ~MISFlowerInfoViewController() override;

    // The base's set-up, then the first page is asked for.
    void viewDidLoad() override;

    // The parent account whose child's records are shown.
    int64_t parentId = 0;
    // The next page to ask for, from 1.
    int32_t page = 1;
    // The rows so far: each record's text and date.
    std::vector<std::pair<std::string, platform::Date>> modelArray;

    // Asks for `page` (0x210D); nothing while a request of this page is out.
    void requestRecords();
    // Whether a request of this page waits for its reply.
    bool awaitsRecords() const { return recordsWait_.isWaiting(); }
    void didStartLoadMore() override;
    void safflowerRecordsNotify(const platform::Notification& notification);
    // A refusal, while this page's request is out: its text as a toast.
    void safflowerRecordsFailedNotify(const platform::Notification& notification);
    static constexpr const char* kLoadFailedText = "加载失败";

    // A plain row, not selectable: the flower picture, the text (tag 1001) and the
    // record's time (a MISAutoRefreshTimeLabel, tag 1002).
    static std::shared_ptr<platform::ui::UITableViewCell> customCellWithIdentifier(const std::string& identifier);

    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;

private:
    // The wait ended without records: the footer's spinner stops and `text` is said.
    void recordsFailed(const std::string& text);

    MISRequestWait recordsWait_;
};
