/*
 * Collects icon buttons and lays them out in rows of up to four, with thin grey views as
 * separators. Adding an item only appends its button and asks for a layout; layoutSubviews then
 * places the whole set again, because up to the fourth item each new one narrows the others. The
 * same layout asks separatorLines for the line positions and gives each line the view at the same
 * index. Both take their width from the main screen, not from the pad's frame, so buttons and
 * lines agree with each other whatever frame the pad has.
 */
#include "Messaging/Chat/MISAddInputPadView.h"

#include "Core/Utils.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"

#include <algorithm>

using namespace platform::ui;

namespace {

constexpr double kPadItemHeight = 80;
constexpr double kPadLineWidth = 0.5;

double padScreenWidth() { return UIScreen::mainScreen()->bounds().width(); }

} // namespace

std::shared_ptr<MISAddInputPadView> MISAddInputPadView::initWithFrame(const CGRect& frame) {
    auto pad = platform::ui::create<MISAddInputPadView>();
    pad->setFrame(frame);
    return pad;
}

void MISAddInputPadView::initialize() {
    UIView::initialize();
    setBackgroundColor(UIColor::rgb(235, 235, 235));
    // A flexible top margin keeps the pad at the bottom edge when its superview changes height.
    setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin);
    // Only room set aside in advance, not a limit on the number of items.
    buttonArray_.reserve(6);
}

void MISAddInputPadView::addItemWithImageName(const std::string& imageName, const std::string& title,
                                              std::function<void()> action) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    auto image = UIImage::imageNamed(imageName);
    button->setImage(image, UIControlStateNormal);
    button->setImage(image, UIControlStateHighlighted);
    button->setTitle(title, UIControlStateNormal);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
    button->setTitleColor(UIColor::rgb(153, 153, 153), UIControlStateNormal);
    button->setBackgroundImage(Utils::imageWithColor(UIColor::lightGrayColor()), UIControlStateHighlighted);
    button->addTarget(std::move(action), UIControlEventTouchUpInside);
    buttonArray_.push_back(button);
    addSubview(button);
    setNeedsLayout();
}

std::vector<MISAddInputPadView::Line> MISAddInputPadView::separatorLines() const {
    std::vector<Line> lines;
    const size_t n = buttonArray_.size();
    if (n == 0) return lines;
    const double w = padScreenWidth();
    const double columns = static_cast<double>(std::min<size_t>(n, 4));
    lines.push_back({{0, 0}, {w, 0}});
    const double bottom = n > 4 ? 2 * kPadItemHeight : kPadItemHeight;
    // One line between neighbouring columns, so one fewer than the columns. With three items on a
    // width of 320 they stand at about 106.7 and 213.3 and reach down to 80; from the fifth item
    // on they reach down to 160.
    for (size_t i = 1; i < std::min<size_t>(n, 4); ++i) {
        const double x = static_cast<double>(i) * w / columns;
        lines.push_back({{x, 0}, {x, bottom}});
    }
    for (size_t i = 1; i < n; ++i) {
        if (i % 3 == 0) continue;
        const double y = static_cast<double>(i % 3) * kPadItemHeight;
        lines.push_back({{0, y}, {w, y}});
    }
    return lines;
}

void MISAddInputPadView::layoutSubviews() {
    UIView::layoutSubviews();
    const size_t n = buttonArray_.size();
    const double w = padScreenWidth();
    // Up to three items share the whole width, and from four on each takes a quarter: on 320
    // points, two items are 160 wide and six are 80. The inner test avoids dividing by zero on an
    // empty pad.
    const double itemWidth = n > 3 ? w / 4 : (n > 0 ? w / static_cast<double>(n) : 0);
    for (size_t i = 0; i < n; ++i) {
        // Four to a row, a new row after every fourth.
        const double x = static_cast<double>(i % 4) * itemWidth;
        const double y = static_cast<double>(i / 4) * kPadItemHeight;
        auto& button = buttonArray_[i];
        button->setFrame(CGRect{{x, y}, {itemWidth, kPadItemHeight}});
        // The picture above the title.
        const auto image = button->imageForState(UIControlStateNormal);
        const double imageWidth = image ? image->size().width : 0;
        const double titleWidth = button->titleLabel()->intrinsicContentSize().width;
        // A button puts its picture and title side by side and centres the pair. Beside a picture
        // 40 wide the title's centre is 20 too far right, and a left inset of -40 pulls it back by
        // half of that, 20. The picture's right inset does the same with the title's width, while
        // the top insets move the title down and the picture up.
        button->setTitleEdgeInsets(UIEdgeInsets{50, -imageWidth, 0, 0});
        button->setImageEdgeInsets(UIEdgeInsets{-10, 0, 0, -titleWidth});
    }
    const auto lines = separatorLines();
    // The line views are made again only when their number changes, so that a layout
    // that adds none asks for no further layout.
    if (lineViews_.size() != lines.size()) {
        for (auto& v : lineViews_) v->removeFromSuperview();
        lineViews_.clear();
        for (size_t i = 0; i < lines.size(); ++i) {
            auto view = UIView::create();
            view->setBackgroundColor(UIColor::lightGrayColor());
            // The lines are added above the buttons already there, so they must let touches
            // through to them.
            view->setUserInteractionEnabled(false);
            addSubview(view);
            lineViews_.push_back(view);
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const bool vertical = line.from.x == line.to.x;
        // Centres the thickness on the line's position: a vertical line at x = 80 covers 79.75 to
        // 80.25.
        lineViews_[i]->setFrame(vertical ? CGRect{{line.from.x - kPadLineWidth / 2, line.from.y},
                                                  {kPadLineWidth, line.to.y - line.from.y}}
                                         : CGRect{{line.from.x, line.from.y - kPadLineWidth / 2},
                                                  {line.to.x - line.from.x, kPadLineWidth}});
    }
}
