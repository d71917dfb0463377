/*
 * Lays a fixed catalogue of shortcuts out as a grid of square cells with separator lines.
 * initWithFrame sizes the view and runs layoutGrid, which takes the shown items from items(), pins
 * each one to a row and column by its index, and adds the lines above them. items() makes the
 * whole catalogue first and then picks from it by a separate list of tags, so an item's place does
 * not depend on when it was made.
 */
#include "Campus/MISCampusShortcutView.h"

#include "Campus/MISCampusShortcutViewItem.h"
#include "Core/MISConfig.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"

#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIScreen.h"

using namespace platform::ui;

namespace {
// Every item, in the order they are made.
constexpr MISShortcutItemsView::ItemSpec kCampusShortcuts[] = {
    {1001, "考勤", "Campus.bundle/Attendance"},
    {1002, "通讯录", "Campus.bundle/Contact"},
    {1003, "订阅号", "Campus.bundle/Public"},
    {1004, "护眼灯", "Campus.bundle/EyeLight"},
    {1005, "助守", "Campus.bundle/HelpGuard"},
    {1007, "一卡通", "Campus.bundle/OmnipotentCard"},
    {1008, "澄川学.优拣", "Campus.bundle/Mall"},
    {1006, "班级邀请", "Campus.bundle/ClassInvite"},
    {1009, MISConfig::kMealServiceName, "Campus.bundle/NutritiousFood"},
};
// The tags shown, in grid order.
constexpr int64_t kCampusShownTags[] = {1001, 1002, 1003, 1004, 1005, 1006, 1008};
constexpr int64_t kCampusRegisteredUserHiddenTag = 1006;
constexpr int kCampusColumns = 4;
constexpr double kCampusLineWidth = 0.5;

UIColor campusLineColor() { return UIColor::colorWithRed(0.89, 0.88, 0.89, 1); }
} // namespace

std::shared_ptr<MISCampusShortcutView> MISCampusShortcutView::initWithFrame(const CGRect& frame) {
    auto grid = platform::ui::create<MISCampusShortcutView>();
    // The frame has to be set before layoutGrid runs, since the lengths of the lines are read from
    // it.
    grid->setFrame(frame);
    grid->layoutGrid();
    return grid;
}

void MISCampusShortcutView::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);
}

void MISCampusShortcutView::layoutGrid() {
    for (const auto& item : items()) addSubview(item);
    // The cell size comes from the screen and not from the frame, so cells and lines match only in
    // a grid as wide as the screen.
    const double cell = UIScreen::mainScreen()->bounds().width() / kCampusColumns;
    auto self = shared_from_this();
    for (size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        // The division is done on integers before the cast. Item 6 gets row 1 and column 2, which
        // on a 320-point screen is top 80 and left 160.
        const double row = static_cast<double>(i / kCampusColumns), column = static_cast<double>(i % kCampusColumns);
        makeConstraints(item, {item->top() == self->top() + row * cell, item->left() == self->left() + column * cell,
                               item->width() == cell, item->height() == cell});
    }
    auto addLine = [this](const CGRect& frame) {
        auto line = UIImageView::initWithImage(Utils::imageWithColor(campusLineColor()));
        line->setFrame(frame);
        addSubview(line);
        lines_.push_back(line);
    };
    const double width = frame().width(), height = frame().height();
    // k runs from 1 to 3, so lines stand between the columns and none on the outer edges.
    for (int k = 1; k < kCampusColumns; ++k) addLine(CGRectMake(k * cell, 0, kCampusLineWidth, height));
    addLine(CGRectMake(0, cell, width, kCampusLineWidth));
    // Seven items: a line under the second row too, on the grid's lower edge when the
    // grid is two rows high (and so clipped there).
    if (items_.size() == 7) addLine(CGRectMake(0, 2 * cell, width, kCampusLineWidth));
}

const std::vector<std::shared_ptr<MISShortcutViewItem>>& MISCampusShortcutView::items() {
    if (!items_.empty()) return items_;
    std::vector<std::shared_ptr<MISShortcutViewItem>> made;
    for (const auto& spec : kCampusShortcuts) {
        auto item = MISCampusShortcutViewItem::autoLayoutShortcutViewItem();
        prepareItem(item, spec);
        made.push_back(item);
    }
    const bool registeredUser = MISSetting::sharedSetting()->isRegisterUser != 0;
    // The outer loop runs over the tags, so the grid follows their order: 1006 comes before 1008
    // although it is made after it. When 1006 is skipped, 1008 moves from index 6 to index 5 and
    // no gap is left.
    for (int64_t tag : kCampusShownTags) {
        if (registeredUser && tag == kCampusRegisteredUserHiddenTag) continue;
        for (const auto& item : made)
            if (item->tag() == tag) items_.push_back(item);
    }
    return items_;
}
