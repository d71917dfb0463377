#pragma once
// The pad of icon buttons under the chat's input bar ("+"): one row of 80 points, each
// item showing its picture above its title, separated by thin grey lines. Items after
// the fourth start a new row of four.
#include "Platform/ui/Geometry.h"
#include "Platform/ui/UIView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class UIButton;
}

class MISAddInputPadView : public platform::ui::UIView {
public:
    static std::shared_ptr<MISAddInputPadView> initWithFrame(const platform::ui::CGRect& frame);
    void initialize() override;

    // Appends an item whose touch-up-inside runs the action.
    void addItemWithImageName(const std::string& imageName, const std::string& title, std::function<void()> action);
    const std::vector<std::shared_ptr<platform::ui::UIButton>>& buttonArray() const { return buttonArray_; }

    // A separator: a line 0.5 wide from `from` to `to`, in the pad's coordinates.
    struct Line {
        platform::ui::CGPoint from, to;
        bool operator==(const Line&) const = default;
    };
    // The separators the pad draws for its items (none without items).
    std::vector<Line> separatorLines() const;

    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<platform::ui::UIButton>> buttonArray_;
    // The separators as thin views, remade by every layout.
    std::vector<std::shared_ptr<platform::ui::UIView>> lineViews_;
};
