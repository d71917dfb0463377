#pragma once
// The details page of the open conversation: "聊天详情" for a one-contact chat, "通知详情"
// for every other kind. It shows the members as a grid of avatars (eight at most, a row
// to all members beyond that), and offers renaming, saving a several-contact
// conversation as a custom contact group, pinning, clearing the history and deleting the
// conversation. It follows the chat data handler's open conversation while that stays
// the conversation it shows (the saved group takes its place under the same id).
#include "Protocol/MISRequestWait.h"
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIActionSheet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MISContactGroup;
class MISMessageDataHandler;
class MISTopic;

namespace platform {
struct Notification;
}
namespace platform::ui {
class UIControl;
}

class MISChatDetailViewController : public MISTableViewController, public platform::ui::UIActionSheetDelegate {
public:
    // The row kinds ("contentType").
    enum ContentType : int64_t {
        kChatDetailRowName = 1,
        kChatDetailRowAllMembers = 2,
        kChatDetailRowGrid = 3,
        kChatDetailRowSaveToContacts = 4,
        kChatDetailRowPin = 5,
        kChatDetailRowClear = 6,
    };
    // One row of `sections`: "title", "content" and "contentType".
    struct Row {
        std::string title;
        std::string content;
        int64_t contentType = 0;
    };
    // One section of `sections`: its "items".
    struct Section {
        std::vector<Row> items;
    };
    // The action sheets' tags.
    static constexpr int64_t kClearSheetTag = 1001;
    static constexpr int64_t kDeleteSheetTag = 1002;
    // Avatars drawn at most; the all-members row shows beyond that.
    static constexpr size_t kMaxGridMembers = 8;
    // Said when a save got no answer or was refused.
    static constexpr const char* kSaveLostText = "保存失败，请稍后再试";

    // Shows the chat data handler's open conversation and follows its changes.
    static std::shared_ptr<MISChatDetailViewController> create();
    ~MISChatDetailViewController() override;

    std::shared_ptr<MISTopic> topic;
    bool isPersonalType = false;
    std::vector<Section> sections;

    // Sections rebuilt on every appearance, so a new name shows on return.
    void viewWillAppear(bool animated) override;
    // Rebuilds `sections` for the kind of conversation and reloads the table.
    void buildSections();

    // A plain cell with the avatars and names of the first eight members, each avatar
    // covered by a button that opens the member's profile.
    std::shared_ptr<platform::ui::UITableViewCell> layoutCellWithReuseIdentifier(const std::string& reuseIdentifier);
    // Rows of four avatars (none, one or two rows) with their indents.
    double heightForLayoutCell() const;
    // The member ids shown in the grid, the first eight.
    std::vector<int64_t> gridMemberIds() const;

    // Made once: W × 60 with the red "删除聊天"/"删除通知" button.
    std::shared_ptr<platform::ui::UIView> footerView() override;

    // The pin switch: unpins, or pins unless three are pinned already.
    void toggleSwitch();
    // The name row: the rename page, but a class keeps the name the school gave it.
    void goModifyTopicTitlePage();
    // The footer button: asks before deleting the conversation.
    void goDeleteChat();
    // The clear row: asks before clearing the history.
    void goClearChat();
    // The save row: a several-contact conversation becomes a custom contact group. The
    // save waits under the page's overlay, and a tap meanwhile sends nothing more; the
    // session says "对话已保存至通讯录" when it is done. A save that got no answer (no
    // connection, the connection lost, no answer in time, a refusal or an unreadable
    // reply) says kSaveLostText, and the conversation stays as it was.
    void saveToContacts();
    // A save is out and its answer awaited.
    bool isSaving() const { return saveWait_.isWaiting(); }
    // An avatar: the profile page of the member's contact (none for an unknown member).
    void avatarButtonClicked(platform::ui::UIControl& sender);

    // ---- Table ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    // The cell of a row, of the class its identifier names.
    std::shared_ptr<platform::ui::UITableViewCell> buildTableViewCell(platform::ui::UITableView& tableView,
                                                                      const std::string& cellId, const Row& row);

    // ---- Action sheets ----
    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;

private:
    // The handler's "topic" changed.
    void topicDidChange(const std::shared_ptr<MISTopic>& newTopic);
    const Row* rowAt(const platform::ui::NSIndexPath& ip) const;
    void showSheet(const std::string& title, int64_t tag);
    void push(const std::shared_ptr<platform::ui::UIViewController>& page);

    // The server confirmed a save (MISNotifyQuickGroupCreate): this page's, when it
    // names the group the page handed over.
    void groupCreated(const platform::Notification& notification);

    std::weak_ptr<MISMessageDataHandler> observed_;
    std::shared_ptr<platform::ui::UIView> footerView_;
    MISRequestWait saveWait_;
    // The group handed with the save out, which its confirmation names.
    std::shared_ptr<MISContactGroup> savingGroup_;
};
