#pragma once
// The name editor: one text field with the user's name (at most 10 characters), a hint
// below it, and the OK item, which checks the name and sends it as a profile update
// (type 2). When the server confirms, the name sent is the user's name (the account takes
// it, MISSetting::profileUpdateConfirmed, also once the screen is gone) and the screen
// closes; a failed reply leaves the screen open with the text as typed.
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UITextField.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
struct Notification;
}

class MISSettingTextFieldCell;
class MISUserInfoUpdateNewProtocol;

class MISModifyNameViewController : public MISTableViewController, public platform::ui::UITextFieldDelegate {
public:
    // The longest name, in UTF-16 units.
    static constexpr size_t kMaxNameLength = 10;
    // Said when a name saved cannot go out (no connection): it is owed, and sent once the
    // session signs in again (MISOwedChanges); the page stays with the name as typed.
    static constexpr const char* kSaveOwedText = "没有连接网络，联网后将自动保存";

    // Title "修改姓名"; observes MISNotifyUserInfoUpdate2 (modifyNameNofify).
    static std::shared_ptr<MISModifyNameViewController> initWithNibName();
    static std::shared_ptr<MISModifyNameViewController> create() { return initWithNibName(); }
    ~MISModifyNameViewController() override;

    // The text field becomes first responder each time the screen has appeared.
    void viewDidAppear(bool animated) override;
    // The OK picture item running goSave.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // Screen-wide, 60 high: the grey hint "让更多的人认识你，记住你".
    std::shared_ptr<platform::ui::UIView> footerView() override;

    // Made on first use: placeholder "请输入您的名字", the user's name, this screen as delegate.
    std::shared_ptr<MISSettingTextFieldCell> textFieldCell();

    // An empty name: the alert "请输入您的名字"; a name with anything but letters, marks,
    // digits, connectors and CJK ideographs: "不支持特殊字符"; otherwise editing ends and the
    // name is sent (and kept until the reply), or, with no connection, owed and
    // kSaveOwedText shown.
    void goSave();
    // The name sent is the user's name now (the account took it); the screen goes back.
    void modifyNameNofify(const platform::Notification& notification);
    // The name's update will have no answer: as a refused one, the page stays with the
    // name as typed and the account keeps its name.
    void nameLostNotify(const platform::Notification& notification);
    // Whether a name sent waits for its answer.
    bool awaitsUpdate() const { return nameRequest_ != nullptr; }

    // A change that would make the name longer than 10 units cuts the field's text to its
    // first 10 (never inside a character) and is refused, unless it brings a line feed.
    std::optional<bool> shouldChangeCharactersInRange(platform::ui::UITextField& textField, platform::ui::NSRange range,
                                                      const std::string& string) override;

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    // Dragging the table ends editing.
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;

private:
    std::shared_ptr<MISSettingTextFieldCell> textFieldCell_;
    // The name of the last update sent, until its answer.
    std::optional<std::string> sentName_;
    // The request of the name sent last, until its confirmation.
    std::shared_ptr<MISUserInfoUpdateNewProtocol> nameRequest_;
};
