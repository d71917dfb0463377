#pragma once
// The kept messages of the favourites manager's current folder, titled with the folder's
// name, one conversation-like row each; a row opens the message on its own page.
//
// The edit icon puts the list into edit mode: rows are chosen one by one or all at once,
// then deleted together (after a confirmation) or moved to another folder, which is
// chosen on the folder list in its move mode. Out of edit mode a row is deleted by a
// swipe, without confirmation. Every change is the favourites manager's (memory and store
// first, then the server).
#include "Shell/MISTableViewController.h"

#include "Platform/ui/UIActionSheet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIButton;
}

class MISFavoriteMessageViewController : public MISTableViewController,
                                         public platform::ui::UITableViewCommitEditing,
                                         public platform::ui::UIActionSheetDelegate {
public:
    // Titled with the current folder's name; nothing selected.
    static std::shared_ptr<MISFavoriteMessageViewController> create();

    // The confirmation of a deletion of the selection.
    static constexpr int64_t kTagDeleteSheet = 1001;
    static constexpr double kRowHeight = 66;
    static constexpr double kFooterHeight = 44;

    // The rows chosen in edit mode, in the order chosen.
    std::vector<platform::ui::NSIndexPath> selecteIndexPaths;

    // A footer button of both kept-message pages: bold 16, a white title on the app's green.
    static std::shared_ptr<platform::ui::UIButton> footerButton(const std::string& title);

    // ---- Views, made on first use ----
    // "全选" (or "取消选择" while every row is chosen), "删除" and "重新分组" side by side.
    std::shared_ptr<platform::ui::UIButton> selectButton();
    std::shared_ptr<platform::ui::UIButton> deleteButton();
    std::shared_ptr<platform::ui::UIButton> reGroupButton();
    // Under the table, (0, H − 108, W, 44), shown (alpha 1) in edit mode only.
    std::shared_ptr<platform::ui::UIView> editFooterView();

    // ---- Screen ----
    // A plain table with single-line separators over the screen less 20, 44 and 44.
    void viewDidLoad() override;
    platform::ui::CGRect tableRect() override;
    // The right item is enabled only while the folder holds messages.
    void viewDidAppear(bool animated) override;
    // The edit icon; the cancel item takes its place in edit mode.
    std::shared_ptr<platform::ui::UIBarButtonItem> rightBarButtonItem() override;
    void goBack() override;

    // ---- Edit mode ----
    void goEdit();
    void goCancelEdit();
    void goSelecteAll();
    void goDeSelecteAll();
    // The confirmation "确定删除所选消息吗？".
    void goDelete();
    // Deletes the chosen rows' messages; edit mode ends when the folder is left empty.
    void toggleDelete();
    // The chosen messages, in the order chosen, go to the folder list to be moved.
    void goReGroup();
    // After a row is chosen or given up by hand: "全选" or "取消选择" as the choice says,
    // and delete and regroup enabled exactly while something is chosen.
    void toggleFooterViewState();

    // ---- Table ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    std::optional<bool> canEditRowAtIndexPath(platform::ui::UITableView& tableView,
                                              const platform::ui::NSIndexPath& ip) override;
    std::optional<platform::ui::UITableViewCellEditingStyle> editingStyleForRowAtIndexPath(
        platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void commitEditingStyle(platform::ui::UITableView& tableView, platform::ui::UITableViewCellEditingStyle style,
                            const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;
    void didDeselectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

    void didDismissWithButtonIndex(platform::ui::UIActionSheet& sheet, int64_t buttonIndex) override;

private:
    // The select button calls `action` under `title`.
    void setSelectButton(const std::string& title, void (MISFavoriteMessageViewController::*action)());
    void updateEditButtons();
    void setRightItemEnabled(bool enabled);
    size_t folderCount() const;

    std::shared_ptr<platform::ui::UIButton> selectButton_, deleteButton_, reGroupButton_;
    std::shared_ptr<platform::ui::UIView> editFooterView_;
};
