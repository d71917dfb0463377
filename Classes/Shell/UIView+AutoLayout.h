#pragma once
// The constraint-layout factories (the AutoLayout categories of the view classes): each
// makes a view of exactly its class with the plain initialiser and turns off the
// translation of its autoresizing mask into constraints.
#include <memory>

namespace platform::ui {
class UIView;
class UILabel;
class UIImageView;
class UIButton;
class UITextField;
class UITextView;
class UIScrollView;
class UITableView;
class UISwitch;
class UIWebView;
class UISlider;
} // namespace platform::ui

class XButton;

namespace AutoLayout {

std::shared_ptr<platform::ui::UIView> autoLayoutView();
std::shared_ptr<platform::ui::UILabel> autoLayoutLabel();
std::shared_ptr<platform::ui::UIImageView> autoLayoutImageView();
std::shared_ptr<platform::ui::UIButton> autoLayoutButton();
std::shared_ptr<XButton> autoLayoutXButton();
std::shared_ptr<platform::ui::UITextField> autoLayoutTextField();
std::shared_ptr<platform::ui::UITextView> autoLayoutTextView();
std::shared_ptr<platform::ui::UIScrollView> autoLayoutScrollView();
// Zero frame, plain or grouped style.
std::shared_ptr<platform::ui::UITableView> autoLayoutPlainTableView();
std::shared_ptr<platform::ui::UITableView> autoLayoutGroupedTableView();
std::shared_ptr<platform::ui::UISwitch> autoLayoutSwitch();
std::shared_ptr<platform::ui::UIWebView> autoLayoutWebView();
std::shared_ptr<platform::ui::UISlider> autoLayoutSlider();

} // namespace AutoLayout
