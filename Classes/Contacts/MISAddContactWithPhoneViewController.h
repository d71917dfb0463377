#pragma once
// The search for a user by number ("查找号码"), opened from the contacts tab's menu: one
// row with the number field and the "查找" button. A search sends the text as typed
// (0x1207) under a wait overlay; the reply packet comes back undecoded, and the page reads
// its result itself: a refusal is shown in an alert, a found user who already is a cached
// contact opens that contact's profile, anyone else the found-user page. A reply cut
// short anywhere in its body pushes nothing. The page observes the reply for its whole
// life, also under the pages it opened. A search that got no answer (no connection, the
// connection lost, no answer in time) says kSearchLostText and can be made again.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include <memory>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIButton;
class UITextField;
} // namespace platform::ui

class MISMessagePacket;

class MISAddContactWithPhoneViewController : public MISTableViewController {
public:
    static constexpr double kSearchButtonWidth = 60;

    // Said when a search got no answer.
    static constexpr const char* kSearchLostText = "查找失败，请稍后再试";

    // Title "查找号码"; observes MISNotifySearchContactResult (handlerMessage) until it goes.
    static std::shared_ptr<MISAddContactWithPhoneViewController> create();
    ~MISAddContactWithPhoneViewController() override;

    // The field takes the keyboard once the page is on screen.
    void viewDidAppear(bool animated) override;
    // Takes the window's wait overlay away, then pops the page, animated.
    void goBack() override;

    // Made on first use: placeholder "请输入手机号或栖枫园号", system 14, number pad, a clear
    // button while editing.
    std::shared_ptr<platform::ui::UITextField> textField();
    // Made on first use: "查找" in white bold 14 on the green button picture; runs goSearch.
    std::shared_ptr<platform::ui::UIButton> searchButton();

    // Empty: the alert "输入内容不能为空"; anything but one to eleven digits: the alert
    // "请输入正确手机号或栖枫园号"; else the keyboard goes, the overlay comes and the text
    // is searched exactly as typed.
    void goSearch();
    // The search reply: the overlay goes; then the result code, and the error text or
    // the found user (see the header comment).
    void handlerMessage(const platform::Notification& notification);
    // The same for the reply packet itself, its cursor behind the command code.
    void handleSearchReply(MISMessagePacket& packet);

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    // Dragging the table puts the keyboard away.
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;

private:
    void pushPage(const std::shared_ptr<platform::ui::UIViewController>& page, bool hideTabBar);

    std::shared_ptr<platform::ui::UITableViewCell> searchCell_;
    std::shared_ptr<platform::ui::UITextField> textField_;
    std::shared_ptr<platform::ui::UIButton> searchButton_;
    MISRequestWait searchWait_;
};
