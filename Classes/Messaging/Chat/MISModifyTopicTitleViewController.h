#pragma once
// "修改通知名称": renames a conversation on this phone. The name holds at most ten units
// of word characters and Chinese characters; an empty or other name is refused with an
// alert, a good one is stored (the lists hear of it) and the page goes back.
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UITextField.h"

#include <memory>
#include <string>

class MISTopic;

class MISModifyTopicTitleViewController : public MISTableViewController, public platform::ui::UITextFieldDelegate {
public:
    // The longest name, in UTF-16 units.
    static constexpr size_t kMaxTopicTitleLength = 10;

    static std::shared_ptr<MISModifyTopicTitleViewController> initWithTopic(const std::shared_ptr<MISTopic>& topic);
    ~MISModifyTopicTitleViewController() override;

    std::shared_ptr<MISTopic> topic;

    // The keyboard opens as soon as the page is shown.
    void viewDidAppear(bool animated) override;
    // The OK image item, running goSave.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    // Made on first use: the conversation's title, placeholder "请输入新通知名称".
    std::shared_ptr<platform::ui::UITextField> textField();

    void goSave();

    // A change that would make the name longer than ten units leaves its first ten
    // (never half a character) and is refused; a line break never enters the name.
    std::optional<bool> shouldChangeCharactersInRange(platform::ui::UITextField& textField,
                                                      platform::ui::NSRange range, const std::string& string) override;

    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    // Dragging the table hides the keyboard.
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;

private:
    std::shared_ptr<platform::ui::UITextField> textField_;
};
