#pragma once
// The alias editor ("修改备注名"): one text field holding the remark name under which the
// signed-in user sees a contact, at most 10 characters (UTF-16 units), and the OK item,
// which sends it to the server (0x1245) under a wait overlay, also when unchanged. The
// reply stores the alias and is announced to every screen that shows it; the editor
// closes on the first such announcement after it was made. A refusal is shown by the
// session; a save that got no answer (no connection, the connection lost, no answer in
// time) says kSaveLostText. Either way the overlay goes and the editor stays, its text
// kept, to save again.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UITextField.h"

#include <memory>
#include <optional>
#include <string>

class MISContactUser;
class MISSettingTextFieldCell;

class MISContactAliasModifyController : public MISTableViewController, public platform::ui::UITextFieldDelegate {
public:
    // The longest alias, in UTF-16 units.
    static constexpr size_t kMaxAliasLength = 10;
    // Said when the save got no answer.
    static constexpr const char* kSaveLostText = "修改失败，请稍后再试";

    // Title "修改备注名"; observes MISNotifyModifyContactAlias (processNotify) for its life.
    static std::shared_ptr<MISContactAliasModifyController> initWithCotactUser(const std::shared_ptr<MISContactUser>& user);
    ~MISContactAliasModifyController() override;

    // The text field becomes first responder each time the screen has appeared.
    void viewDidAppear(bool animated) override;
    // The OK picture item running goSave.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;

    const std::shared_ptr<MISContactUser>& user() const { return user_; }
    // Made on first use: placeholder "请输入备注名", the contact's alias, this screen as delegate.
    std::shared_ptr<MISSettingTextFieldCell> textFieldCell();

    // An empty field: the alert "请输入备注名" and nothing sent. Otherwise editing ends, the
    // wait overlay goes on the page and the alias is sent by the contact's relation id.
    void goSave();
    // Takes the overlay away and goes back.
    void processNotify();
    // A refused save: the overlay goes (the session shows the server's text).
    void processRefusal();

    // A change that would make the alias longer than 10 units cuts the field's text to its
    // first 10 (never inside a character) and is refused, whatever it inserts.
    std::optional<bool> shouldChangeCharactersInRange(platform::ui::UITextField& textField, platform::ui::NSRange range,
                                                      const std::string& string) override;

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    // Dragging the table ends editing.
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;

private:
    std::shared_ptr<MISContactUser> user_;
    std::shared_ptr<MISSettingTextFieldCell> textFieldCell_;
    MISRequestWait saveWait_;
};
