#pragma once
// "消息内容": one kept message (the favourites manager's current one) as a chat bubble,
// with "删除" and "重新分组" under it. Its links open in the in-app browser or the call
// sheet, its picture in the photo browser, its avatar on the profile or contact page.
// Moving goes back to the folder list in its move mode, for this message alone.
#include "Messaging/Chat/MISChatMessageView.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIActionSheet.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class UIButton;
}

class MISFavoriteMessageDetailViewController : public MISTableViewController,
                                               public MISChatMessageViewDelegate,
                                               public platform::ui::UIActionSheetDelegate {
public:
    // Title "消息内容".
    static std::shared_ptr<MISFavoriteMessageDetailViewController> create();

    // The confirmation of the deletion and the call sheet.
    static constexpr int64_t kTagDeleteSheet = 1001;
    static constexpr int64_t kTagCallSheet = 1011;
    static constexpr double kFooterHeight = 44;

    // The bubble and the height its row takes; none before the view loads.
    struct MessageItem {
        std::shared_ptr<MISChatMessageView> view;
        double height = 0;
    };
    const std::optional<MessageItem>& messageItem() const { return messageItem_; }
    // The number waiting for the call sheet's answer.
    std::string tempPhoneNumber;
    // Kept with the page; nothing reads it.
    int64_t offsetType = 0;

    // ---- Screen ----
    // A plain table without separators over the screen less 20, 44 and 44, the footer
    // under it, and the bubble.
    void viewDidLoad() override;
    platform::ui::CGRect tableRect() override;
    // (0, the table's bottom, W, 44): "删除" and "重新分组".
    std::shared_ptr<platform::ui::UIView> detailFooterView();
    std::shared_ptr<platform::ui::UIButton> deleteButton();
    std::shared_ptr<platform::ui::UIButton> reGroupButton();

    // The bubble of the current kept message, with this page as its delegate.
    void buildMessageItem();
    // The same bubble at its new height.
    void reloadMessageItem(MISChatMessageView& view);

    // ---- Actions ----
    // "删除该条消息吗？".
    void showDeleteAlertView();
    // Deletes the message from the folder, tells the lists, and leaves the page.
    void clickDelete();
    // Back to the folder list to move this message alone.
    void clickReallot();
    // Does nothing; nothing calls it.
    void clickCopy();

    // ---- The bubble's calls ----
    void didRelayoutMessage(MISChatMessageView& view) override;
    void didGoUserPage(int64_t userId) override;
    void didClickdNewsURL(MISChatMessageView& view, const std::string& url) override;
    void didclickedWithHttp(MISChatMessageView& view, const std::string& url) override;
    void didclickedWithTel(MISChatMessageView& view, const std::string& tel) override;
    void didClicekWithImageView(MISChatMessageView& view,
                                const std::shared_ptr<platform::ui::UIImageView>& imageView) override;

    // ---- Table ----
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;

    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;

private:
    void openWebPage(const std::string& url);
    void popToFolders();

    std::optional<MessageItem> messageItem_;
    std::shared_ptr<platform::ui::UIView> footerView_;
    std::shared_ptr<platform::ui::UIButton> deleteButton_, reGroupButton_;
};
