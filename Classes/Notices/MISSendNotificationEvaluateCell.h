#pragma once
// The grid of the nine evaluation templates, three to a row in square tiles as wide as a
// third of the screen (the row is as high as the screen is wide). A tap on a template
// toggles its selected flag (clearing the others') and moves or toggles the tick mark,
// then reports the template's text and index, also when the tap clears the mark.
// `currentIndex` is the template whose mark the cell manages (−1: none).
#include "Notices/MISNoticeBaseCell.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::ui {
class UIButton;
class UIImageView;
} // namespace platform::ui

class MISSendNotificationEvaluateCell : public MISNoticeBaseCell {
public:
    static constexpr size_t kTemplateCount = 9;
    // Marks the current template ticked or unticked, keeping currentIndex (setCurrentIndex).
    static constexpr int64_t kTickCurrent = -1;
    static constexpr int64_t kUntickCurrent = -2;

    static std::shared_ptr<MISSendNotificationEvaluateCell> create();
    void prepare() override;

    std::function<void(const std::string& text, int64_t index)> selectedBlock;

    int64_t currentIndex() const { return currentIndex_; }
    // Equal to currentIndex: nothing. kTickCurrent / kUntickCurrent: the current
    // template's mark ticked / unticked. 0 to 8: the old template's mark unticked, that
    // template's ticked and current; the selected flags stay as they are.
    void setCurrentIndex(int64_t index);
    // The nine template texts.
    const std::vector<std::string>& titles();

    // A tap on template i (what its button does).
    void templateTapped(size_t i);

    bool isTemplateSelected(size_t i) const { return i < kTemplateCount && selected_[i]; }
    const std::shared_ptr<platform::ui::UIImageView>& markImageView(size_t i) const { return marks_.at(i); }
    const std::shared_ptr<platform::ui::UIButton>& templateButton(size_t i) const { return buttons_.at(i); }
    // Whether template i shows the ticked mark.
    bool isMarkTicked(size_t i) const;

private:
    void setMark(int64_t i, bool ticked);

    int64_t currentIndex_ = -1;
    std::vector<std::string> titles_;
    std::array<bool, kTemplateCount> selected_{};
    std::array<std::shared_ptr<platform::ui::UIImageView>, kTemplateCount> marks_;
    std::array<std::shared_ptr<platform::ui::UIButton>, kTemplateCount> buttons_;
};
