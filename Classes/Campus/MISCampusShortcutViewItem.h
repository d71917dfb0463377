#pragma once
// One cell of the campus grid: a round 60-point icon button 10 points above the cell's
// centre, the 12-point caption over the button's last 10 points, and a 20-point numeric
// badge 10 points into the button's top and the cell's right edge.
#include "Messaging/Sessions/MISShortcutViewItem.h"

#include <memory>

class MISCampusShortcutViewItem : public MISShortcutViewItem {
public:
    static std::shared_ptr<MISCampusShortcutViewItem> autoLayoutShortcutViewItem();

protected:
    void layoutParts() override;
};
