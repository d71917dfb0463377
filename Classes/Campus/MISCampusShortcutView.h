#pragma once
// The campus tab's grid of service shortcuts: square cells a quarter of the screen wide,
// four to a row, split by thin grey lines. A tap reports the item's number (its tag less
// 1000); the campus tab decides what opens.
//
// Every item of the catalogue is made, in catalogue order; shown are attendance,
// contacts, public accounts, the lamp, the placeholder service, class invitations and the
// mall, or the same without class invitations for a self-registered account (as the flag
// stands when the grid is built; the list never changes afterwards).
#include "Messaging/Sessions/MISShortcutItemsView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>


namespace platform::ui {
class UIImageView;
}

class MISCampusShortcutView : public MISShortcutItemsView {
public:
    // The items and the lines of a grid of that frame.
    static std::shared_ptr<MISCampusShortcutView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    // The items shown (MISCampusShortcutViewItem), in grid order; built on first use.
    const std::vector<std::shared_ptr<MISShortcutViewItem>>& items();

    // The separator lines: three vertical, then the horizontal ones.
    const std::vector<std::shared_ptr<platform::ui::UIImageView>>& lines() const { return lines_; }

private:
    void layoutGrid();

    std::vector<std::shared_ptr<platform::ui::UIImageView>> lines_;
};
