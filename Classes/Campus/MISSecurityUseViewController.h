#pragma once
// The safe-use page "安全使用": the two partner safety apps of the configuration, one per
// section, each with the button that opens the app when the system can open its URL
// scheme ("打开", orange) and otherwise its store page ("下载", blue); either first
// sends the app's analytics event. Pushed with the tab bar hidden.
//
// The page can also lead to the location service (showStatementPage, which nothing
// calls): the disclaimer unless it is hidden, then the school choice.
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIActionSheet.h"

#include <memory>
#include <string>

class MISSecurityUseViewController : public MISTableViewController, public platform::ui::UIActionSheetDelegate {
public:
    // Title "安全使用".
    static std::shared_ptr<MISSecurityUseViewController> create();

    // The list's set-up: the table fills the view, rows of the cell's height.
    void viewDidLoad() override;

    // The disclaimer before queryEcCode, unless it is hidden (then queryEcCode at once).
    void showStatementPage();
    // Sends the location service's analytics event, then the school choice: two or more
    // schools → the sheet "选择学校"; one → setUserInfoWithEcCode and goLocationPage;
    // none → the error overlay "没有安全信息".
    void queryEcCode();
    // hasSafeNotice off and the bars opaque; no page opens.
    void goLocationPage();
    // The location service takes no EC code here: nothing.
    void setUserInfoWithEcCode(const std::string& ecCode);
    // The school picked on the school sheet (tag 1000) goes on as a single school does.
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;

    // The button of a partner app's row (its index in the configuration): its event,
    // then its URL scheme when the system can open it, else its store page.
    void jumpWithAppAtIndex(size_t index);

    // ---- Table ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
};
