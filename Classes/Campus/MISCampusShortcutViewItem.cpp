/*
 * Creates a campus grid cell and places the icon, badge and caption obtained from the base class.
 */
#include "Campus/MISCampusShortcutViewItem.h"

#include "Messaging/MISBadgeView.h"

#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"

using namespace platform::ui;

std::shared_ptr<MISCampusShortcutViewItem> MISCampusShortcutViewItem::autoLayoutShortcutViewItem() {
    return platform::ui::create<MISCampusShortcutViewItem>();
}

void MISCampusShortcutViewItem::layoutParts() {
    auto self = shared_from_this();
    const auto& icon = button();
    // In a cell 80 points square the icon's centre is at 30, so it spans 0 to 60 downwards; the
    // caption then covers 50 to 70 and the badge 10 to 30.
    makeConstraints(icon, {icon->centerX() == self->centerX(), icon->centerY() == self->centerY() - 10,
                           size(icon) == CGSize{60, 60}});
    makeConstraints(badgeView(), {badgeView()->top() == icon->top() + 10, badgeView()->right() == self->right() - 10,
                                  size(badgeView()) == CGSize{20, 20}});
    makeConstraints(label(), {label()->top() == icon->bottom() - 10, label()->centerX() == self->centerX(),
                              label()->width() == self->width(), label()->height() == 20});
}
