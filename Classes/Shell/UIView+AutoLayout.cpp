/*
 * Makes views ready for constraint layout. Each factory creates its view and passes it through one
 * helper, which turns off the autoresizing translation. Callers still have to add the view to a
 * parent and constrain it, since the factories do neither.
 */
#include "Shell/UIView+AutoLayout.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UISlider.h"
#include "Platform/ui/UISwitch.h"
#include "Platform/ui/UITableView.h"
#include "Platform/ui/UITextField.h"
#include "Platform/ui/UITextView.h"
#include "Platform/ui/UIWebView.h"
#include "Shell/XButton.h"

using namespace platform::ui;

namespace AutoLayout {

namespace {
// Left on, the flag would make the system add constraints from the view's frame, which would clash
// with the caller's own. The template returns the type it was given, so a label stays a UILabel
// without a cast. The view must not be null.
template <class V>
std::shared_ptr<V> forConstraints(std::shared_ptr<V> view) {
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}
} // namespace

std::shared_ptr<UIView> autoLayoutView() { return forConstraints(UIView::create()); }
std::shared_ptr<UILabel> autoLayoutLabel() { return forConstraints(UILabel::create()); }
std::shared_ptr<UIImageView> autoLayoutImageView() { return forConstraints(UIImageView::create()); }
std::shared_ptr<UIButton> autoLayoutButton() { return forConstraints(UIButton::create()); }
std::shared_ptr<XButton> autoLayoutXButton() { return forConstraints(XButton::create()); }
std::shared_ptr<UITextField> autoLayoutTextField() { return forConstraints(UITextField::create()); }
std::shared_ptr<UITextView> autoLayoutTextView() { return forConstraints(UITextView::create()); }
std::shared_ptr<UIScrollView> autoLayoutScrollView() { return forConstraints(UIScrollView::create()); }
// The zero frame is only a start; the caller's constraints give the size. A table's style cannot
// be changed after creation, hence one factory for each style.
std::shared_ptr<UITableView> autoLayoutPlainTableView() {
    return forConstraints(UITableView::initWithFrame(CGRectZero, UITableViewStyle::Plain));
}
std::shared_ptr<UITableView> autoLayoutGroupedTableView() {
    return forConstraints(UITableView::initWithFrame(CGRectZero, UITableViewStyle::Grouped));
}
std::shared_ptr<UISwitch> autoLayoutSwitch() { return forConstraints(UISwitch::create()); }
std::shared_ptr<UIWebView> autoLayoutWebView() { return forConstraints(UIWebView::create()); }
std::shared_ptr<UISlider> autoLayoutSlider() { return forConstraints(UISlider::create()); }

} // namespace AutoLayout
