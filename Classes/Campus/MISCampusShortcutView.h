#pragma once
// The campus tab's grid of service shortcuts: square cells a quarter of the screen wide,
// four to a row, split by thin grey lines. A tap reports the item's number (its tag less
// 1000); the campus tab decides what opens.
//
// Every item of the catalogue is made, in catalogue order; shown are attendance,
// contacts, public accounts, the lamp, the placeholder service, class invitations and the
// mall, or the same without class invitations for a self-registered account (as the flag
// stands when the grid is built; the list never changes afterwards).
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MISCampusShortcutViewItem;

namespace platform::ui {
class UIImageView;
}

class MISCampusShortcutView : public platform::ui::UIView {
public:
    // The items and the lines of a grid of that frame.
    static std::shared_ptr<MISCampusShortcutView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    // The items shown, in grid order; built on first use.
    const std::vector<std::shared_ptr<MISCampusShortcutViewItem>>& items();
    // Kept as a copy; an empty callback is ignored and the old one stays.
    void setSelectBlock(std::function<void(int64_t)> block);
    // The tapped button: its tag minus 1000 goes to the callback.
    void selectItem(const platform::ui::UIView& button);
    // The badge of the item at that index; nothing for an index outside the items.
    void setBadgeValue(int64_t value, int64_t index);

    // The separator lines: three vertical, then the horizontal ones.
    const std::vector<std::shared_ptr<platform::ui::UIImageView>>& lines() const { return lines_; }

private:
    void layoutGrid();

    std::vector<std::shared_ptr<MISCampusShortcutViewItem>> items_;
    std::vector<std::shared_ptr<platform::ui::UIImageView>> lines_;
    std::function<void(int64_t)> selectBlock_;
};
