/*
 * Draws the templates as layers of picture, mark and clear button, and turns a tap into a
 * selection, a mark and a callback. The button calls templateTapped, which updates the selected
 * flags, lets setCurrentIndex change the marks, and then hands the text to selectedBlock. Flags
 * and marks are separate state: setCurrentIndex, when called directly, changes only the marks.
 * prepare has to run before any mark is changed or read, because it creates the image views.
 */
#include "Notices/MISSendNotificationEvaluateCell.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UIScreen.h"

#include <cstdio>

using namespace platform::ui;

namespace {
constexpr double kEvaluateMarkSide = 18;
const char* const kEvaluateUnchecked = "EvaluationIconBundle.bundle/MISEvaluationUncheck";
// isMarkTicked compares the shown image's name with this string, so a ticked mark drawn from
// another image would read as unticked.
const char* const kEvaluateChecked = "EvaluationIconBundle.bundle/MISSendNotifiSelectCkecked";
} // namespace

std::shared_ptr<MISSendNotificationEvaluateCell> MISSendNotificationEvaluateCell::create() {
    return platform::ui::create<MISSendNotificationEvaluateCell>();
}

// Filled on the first call and kept. templateTapped indexes the list by tile number, so it needs
// one text for each of the kTemplateCount tiles, in tile order.
const std::vector<std::string>& MISSendNotificationEvaluateCell::titles() {
    if (titles_.empty())
        titles_ = {"该生是品德优、学习棒的好学生！", "该生活泼可爱、乖巧聪明！", "该生进步明显，继续努力哦！",
                   "该生成绩优异，名列前茅！", "该生是关心同学，热爱集体的好学生！", "该生充满活力，是班级的运动健将！",
                   "继续努力，进步空间还很大哦！", "该生表现积极，是劳动小能手！", "该生是班级的小管理员，老师的好助手！"};
    return titles_;
}

void MISSendNotificationEvaluateCell::prepare() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double W = screen.width(), side = W / 3;
    setHeight(W);
    // Small screens put the mark nearer the corner.
    const CGPoint markAt = screen.height() <= 480 ? CGPoint{side - 18, 12} : CGPoint{side - 25, 25};
    std::weak_ptr<MISSendNotificationEvaluateCell> weak =
        std::static_pointer_cast<MISSendNotificationEvaluateCell>(shared_from_this());
    for (size_t i = 0; i < kTemplateCount; ++i) {
        // Column is i % 3 and row is i / 3: on a screen 300 wide, tile 5 starts at (200, 100).
        const CGRect tile{{double(i % 3) * side, double(i / 3) * side}, {side, side}};
        char name[64];
        std::snprintf(name, sizeof name, "EvaluationIconBundle.bundle/MISEvaluationStyle_0%zu", i);
        auto picture = UIImageView::create();
        picture->setImage(UIImage::imageNamed(name));
        picture->setContentMode(UIViewContentMode::Center);
        // A missing image gives a view of zero size in the middle of the tile; the tile's button
        // still works.
        const CGSize s = picture->image() ? picture->image()->size() : CGSize{};
        picture->setFrame(CGRect{{tile.midX() - s.width / 2, tile.midY() - s.height / 2}, s});
        contentView()->addSubview(picture);

        marks_[i] = UIImageView::initWithFrame(
            CGRect{{tile.minX() + markAt.x, tile.minY() + markAt.y}, {kEvaluateMarkSide, kEvaluateMarkSide}});
        marks_[i]->setImage(UIImage::imageNamed(kEvaluateUnchecked));
        contentView()->addSubview(marks_[i]);

        buttons_[i] = UIButton::initWithFrame(tile);
        buttons_[i]->setBackgroundColor(UIColor::clearColor());
        buttons_[i]->addTarget(
            [weak, i] {
                if (auto self = weak.lock()) self->templateTapped(i);
            },
            UIControlEventTouchUpInside);
        // Added last so that it lies above the picture and the mark and takes touches over the
        // whole tile.
        contentView()->addSubview(buttons_[i]);
    }
}

void MISSendNotificationEvaluateCell::templateTapped(size_t i) {
    if (i >= kTemplateCount) return;
    for (size_t k = 0; k < kTemplateCount; ++k)
        if (k != i) selected_[k] = false;
    selected_[i] = !selected_[i];
    const auto index = static_cast<int64_t>(i);
    // A first tap on tile 2 makes it current and ticked. A second tap finds it current with its
    // flag now off, so only the mark is cleared and currentIndex stays 2.
    if (index == currentIndex_) setCurrentIndex(selected_[i] ? kTickCurrent : kUntickCurrent);
    else setCurrentIndex(index);
    if (selectedBlock) {
        // Called through a copy, so the callable stays alive even if the receiver replaces
        // selectedBlock while it runs.
        auto block = selectedBlock;
        block(titles()[i], index);
    }
}

// kTickCurrent has the same value as "no current template", so with none chosen it ends at the
// first test; kUntickCurrent then reaches setMark, which ignores −1.
void MISSendNotificationEvaluateCell::setCurrentIndex(int64_t index) {
    if (index == currentIndex_) return;
    if (index == kTickCurrent || index == kUntickCurrent) {
        setMark(currentIndex_, index == kTickCurrent);
        return;
    }
    if (index < 0 || index >= static_cast<int64_t>(kTemplateCount)) return;
    setMark(currentIndex_, false);
    currentIndex_ = index;
    setMark(currentIndex_, true);
}

void MISSendNotificationEvaluateCell::setMark(int64_t i, bool ticked) {
    if (i < 0 || i >= static_cast<int64_t>(kTemplateCount)) return;
    marks_[size_t(i)]->setImage(UIImage::imageNamed(ticked ? kEvaluateChecked : kEvaluateUnchecked));
}

bool MISSendNotificationEvaluateCell::isMarkTicked(size_t i) const {
    if (i >= kTemplateCount) return false;
    const auto& image = marks_[i]->image();
    return image && image->name() == kEvaluateChecked;
}
