#pragma once
// "添加分类": names a new favourites folder and asks the server for it. The name is
// trimmed and checked (something left, connected, no folder of that name) before it
// goes; the favourites manager stores the folder when the server's id arrives, and the
// screen, if still shown, goes back to the folder list then.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UITextField.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
struct Notification;
}
class MISSettingTextFieldCell;

class MISAddFavoriteViewController : public MISTableViewController, public platform::ui::UITextFieldDelegate {
public:
    // The longest name, in UTF-16 units.
    static constexpr size_t kMaxNameLength = 10;

    // Title "添加分类"; observes MISNotifyFavoriteAdd (notifyFavoriteAdd) until it is freed.
    static std::shared_ptr<MISAddFavoriteViewController> create();
    ~MISAddFavoriteViewController() override;

    // The trimmed name of the last save.
    std::string favoriteName;

    // The text field becomes first responder each time the screen is shown.
    void viewDidAppear(bool animated) override;
    // The OK item, running clickSave.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // Made on first use: placeholder "请输入分类的名字", this screen as delegate.
    std::shared_ptr<MISSettingTextFieldCell> textFieldCell();

    // Hides the keyboard; "请输入新的名字" for an empty field, "不支持特殊字符" when only
    // white space is left, "没有连接网络" offline, "该分类已存在" for a name in use;
    // otherwise the folder is asked for (operation 3).
    void clickSave();
    // The server made the folder asked for here (the answer to this screen's own request,
    // another screen's leaves it waiting): back to the folder list.
    void notifyFavoriteAdd(const platform::Notification& note);
    // The folder's answer will not come (the request could not go out, the connection
    // closed, or the server kept silent): the page stays, with kAddLostText.
    static constexpr const char* kAddLostText = "添加分类失败，请稍后再试";
    bool isWaiting() const { return addWait_.isWaiting(); }

    // An edit that makes the name longer than 10 units cuts the field to its first 10
    // (never inside a character, never keeping a line break) and is refused.
    std::optional<bool> shouldChangeCharactersInRange(platform::ui::UITextField& textField,
                                                      platform::ui::NSRange range, const std::string& string) override;

    // The rule of both folder-name fields: the text the edit would make, when longer than
    // `maxUnits`, is cut to that many units without its line breaks and put in the field,
    // and the edit refused; an edit that brings a line break is refused too.
    // The name a folder-name field holds, trimmed; none after the failure overlay that says
    // why: "请输入新的名字" for an empty field, "不支持特殊字符" when only white space is left.
    static std::optional<std::string> trimmedFavoriteName(const std::string& text);
    static bool limitFavoriteName(platform::ui::UITextField& textField, platform::ui::NSRange range,
                                  const std::string& string, size_t maxUnits);

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    // Dragging the table hides the keyboard.
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;

private:
    std::shared_ptr<MISSettingTextFieldCell> textFieldCell_;
    // A request has gone and its folder has not arrived yet.
    MISRequestWait addWait_;
};
