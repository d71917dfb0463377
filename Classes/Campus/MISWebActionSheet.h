#pragma once
// The page sheet of the web screens: a dimmed cover over the whole screen and, sliding
// up from the bottom, a panel with the share targets (by style), the refresh and
// back-to-home actions and a cancel button. Tapping the cover or "取消" closes it;
// tapping an item closes it and then hands the item's type to the action block. Shown
// in the key window, which holds it until it is hidden.
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class UIButton;
}

// Which rows the sheet shows.
enum MISWebActionSheetStyle : int64_t {
    MISWebActionSheetStylePlain = 0,       // the actions only
    MISWebActionSheetStyleShare = 1,       // WeChat chat and moments, then the actions
    MISWebActionSheetStyleClassCircle = 2, // the class circle, then the actions
};

// What an item does; its button's tag is 1000 + the type.
enum MISWebActionSheetItemType : int64_t {
    MISWebActionSheetItemTypeWXSession = 0,
    MISWebActionSheetItemTypeWXTimeLine = 1,
    MISWebActionSheetItemTypeClassCircle = 2,
    MISWebActionSheetItemTypeRefresh = 3,
    MISWebActionSheetItemTypeBack = 4,
};

class MISWebActionSheet : public platform::ui::UIView {
public:
    static constexpr int64_t kItemTagBase = 1000;
    static constexpr double kAnimationDuration = 0.25;

    // As large as the main screen; the cover, then the panel.
    static std::shared_ptr<MISWebActionSheet> initWithStyle(int64_t style);
    // Style 0.
    static std::shared_ptr<MISWebActionSheet> create();

    int64_t style() const { return style_; }
    const std::function<void(int64_t)>& actionBlock() const { return actionBlock_; }
    void setActionBlock(std::function<void(int64_t)> block) { actionBlock_ = std::move(block); }
    // Black at alpha 0.65 over the screen; a tap cancels.
    std::shared_ptr<platform::ui::UIView> bgView();
    // The panel: as wide as the screen, 270 points high with a share row, else 140.
    std::shared_ptr<platform::ui::UIView> contentView();

    // Into the key window, fading in over 0.25 s as the panel slides up.
    void show();
    void cancel();
    // Fades out over 0.25 s as the panel slides down; then the block and the removal.
    void hideWithCompletion(std::function<void()> completion);
    // Hides, then calls the action block with the button's tag − 1000.
    void tapIcon(platform::ui::UIButton& button);
    // A 60 × 80 item: the picture's button (50 × 50, tag 1000 + type) over its text.
    std::shared_ptr<platform::ui::UIView> itemWithTitle(const std::string& title, const std::string& imageName,
                                                        int64_t type);

private:
    std::shared_ptr<platform::ui::UIView> makeContentView();

    int64_t style_ = MISWebActionSheetStylePlain;
    std::function<void(int64_t)> actionBlock_;
    std::shared_ptr<platform::ui::UIView> bgView_;
    std::shared_ptr<platform::ui::UIView> contentView_;
};
