#pragma once
// "重命名": gives the favourites manager's current folder a new name. The change is made
// on the phone at once, marked pending, and sent (operation 4); while the connection is
// down it waits for the next replay of pending changes.
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UITextField.h"

#include <memory>
#include <string>

class MISSettingTextFieldCell;

class MISFavoriteRenameViewController : public MISTableViewController, public platform::ui::UITextFieldDelegate {
public:
    // The longest name, in UTF-16 units.
    static constexpr size_t kMaxNameLength = 10;

    // Title "重命名".
    static std::shared_ptr<MISFavoriteRenameViewController> create();
    ~MISFavoriteRenameViewController() override;

    // The OK item, running clickSave.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // Made on first use: empty, placeholder "请输入新的名字", this screen as delegate.
    std::shared_ptr<MISSettingTextFieldCell> fieldCell();

    // "请输入新的名字" for an empty field, "不支持特殊字符" when only white space is left,
    // the neutral "该分类已存在" for a name any folder has (this one's included);
    // otherwise the folder is renamed and the screen goes back.
    void clickSave();

    // As on the add-folder screen.
    std::optional<bool> shouldChangeCharactersInRange(platform::ui::UITextField& textField,
                                                      platform::ui::NSRange range, const std::string& string) override;

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    // Dragging the table hides the keyboard.
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;

private:
    std::shared_ptr<MISSettingTextFieldCell> fieldCell_;
};
