#pragma once
// "查找公众号": a standalone form that asks the server for public accounts by name, one
// row holding the text field and the green "查找" button. Nothing in the app opens it.
// An empty text is refused with "输入内容不能为空"; a search waits under an overlay in the
// page's view until the answer comes, and is sent only while the session is connected.
// A refusal shows the server's text, a search that got no answer kSearchLostText; the
// overlay goes either way and the page searches again.
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UITextField.h"

#include <memory>

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIButton;
}

class MISSearchPubAccountViewController : public MISTableViewController, public platform::ui::UITextFieldDelegate {
public:
    // Titled "查找公众号"; hears the search's success and refusal for the page's life.
    static std::shared_ptr<MISSearchPubAccountViewController> create();
    ~MISSearchPubAccountViewController() override;

    // The base's grouped list with its one row.
    void viewDidLoad() override;
    // The field takes the keyboard.
    void viewDidAppear(bool animated) override;
    // Takes the window's wait overlay away, then pops.
    void goBack() override;

    // Made on first use.
    const std::shared_ptr<platform::ui::UITextField>& textField();
    const std::shared_ptr<platform::ui::UIButton>& searchButton();

    // "查找".
    void clickSearch();
    // The search's answer: the overlay in the page's view goes.
    void handlerSearchPubAccount();
    // A refused search: the overlay goes and the server's text shows.
    void handlerSearchPubAccountError(const platform::Notification& notification);
    // Said when a search got no answer.
    static constexpr const char* kSearchLostText = "查找失败，请稍后再试";

    // ---- Table ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    // The field gives up the keyboard when the list starts moving.
    void scrollViewWillBeginDragging(platform::ui::UIScrollView& scrollView) override;

private:
    std::shared_ptr<platform::ui::UITextField> textField_;
    std::shared_ptr<platform::ui::UIButton> searchButton_;
    std::shared_ptr<platform::ui::UITableViewCell> cell_;
    MISRequestWait searchWait_;
};
