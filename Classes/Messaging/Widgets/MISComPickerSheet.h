#pragma once
// A bottom sheet with a picker wheel: a white panel at the foot of the screen, a toolbar
// with "完成" near its right edge over the picker, and above them a clear area. "完成"
// hands the picker to the block (when one is set) and closes the sheet; a tap on the
// clear area closes it without calling the block. The caller gives the picker its data
// source and delegate and reads the chosen rows in the block.
#include "Platform/ui/UIView.h"

#include <functional>
#include <memory>

namespace platform::ui {
class UIPickerView;
class UIPickerViewDataSource;
class UIPickerViewDelegate;
class UIToolbar;
} // namespace platform::ui

class MISComPickerSheet : public platform::ui::UIView {
public:
    // As large as the main screen, its subviews built.
    static std::shared_ptr<MISComPickerSheet> create();

    // Made on first use, of its own default size.
    std::shared_ptr<platform::ui::UIPickerView> picker();
    std::function<void(const std::shared_ptr<platform::ui::UIPickerView>&)> confrimBlock;

    void setPickerDelegate(const std::shared_ptr<platform::ui::UIPickerViewDelegate>& delegate,
                           const std::shared_ptr<platform::ui::UIPickerViewDataSource>& dataSource);

    // Onto the key window (nothing without one) at opacity 0, faded in over 0.2 s.
    void show();
    // "完成": the block gets the picker, then the sheet closes.
    void confirm();
    // Fades out over 0.2 s, then leaves its superview.
    void cancel();

    const std::shared_ptr<platform::ui::UIToolbar>& toolbar() const { return toolbar_; }
    const std::shared_ptr<platform::ui::UIView>& tapArea() const { return tapArea_; }
    const std::shared_ptr<platform::ui::UIView>& panel() const { return panel_; }
    const std::shared_ptr<platform::ui::UIView>& hairline() const { return hairline_; }

private:
    void prepare();

    std::shared_ptr<platform::ui::UIPickerView> picker_;
    std::shared_ptr<platform::ui::UIToolbar> toolbar_;
    std::shared_ptr<platform::ui::UIView> tapArea_;
    std::shared_ptr<platform::ui::UIView> panel_;
    std::shared_ptr<platform::ui::UIView> hairline_;
};
