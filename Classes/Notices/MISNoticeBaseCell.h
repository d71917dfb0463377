#pragma once
// The base of the rows of the notice pages. The pages keep their few rows as long-lived
// objects (never dequeued): a row is made once with create(), which turns the platform's
// selection highlight off and calls prepare(), where each kind of row builds its views
// and sets its height, the height the page gives the table for it.
#include "Platform/ui/TextMetrics.h"
#include "Platform/ui/UIColor.h"
#include "Platform/ui/UITableViewCell.h"

#include <memory>
#include <string>

namespace platform::ui {
class UIImageView;
class UILabel;
} // namespace platform::ui

class MISNoticeBaseCell : public platform::ui::UITableViewCell {
public:
    using UITableViewCell::UITableViewCell;
    // The default style without a reuse identifier.
    static std::shared_ptr<MISNoticeBaseCell> create();
    static std::shared_ptr<MISNoticeBaseCell> initWithStyle(platform::ui::UITableViewCellStyle style,
                                                            const std::string& reuseIdentifier);
    void initialize() override;

    // Builds the row's views and sets its height; nothing in the base.
    virtual void prepare() {}

    double height() const { return height_; }
    // Also sizes the row: as wide as the main screen, this high.
    void setHeight(double height);

    // The colours of the notice pages: the main text, the hints and counters, the
    // accent green, and the hairline under each row of the composer and detail page.
    static platform::ui::UIColor mainTextColor() { return platform::ui::UIColor::rgb(71, 71, 71); }
    static platform::ui::UIColor hintColor() { return platform::ui::UIColor::rgb(188, 188, 188); }
    static platform::ui::UIColor greenColor() { return platform::ui::UIColor::rgb(58, 193, 54); }
    static platform::ui::UIColor lineColor() { return platform::ui::UIColor::rgb(237, 237, 237); }

protected:
    // A full-width line one device pixel high along the bottom of the row (it stays there
    // when the row changes size); the line.
    std::shared_ptr<platform::ui::UIView> addBottomLine(const platform::ui::UIColor& color = lineColor());
    // A caption in the rows' 15-point dark grey, in the content view.
    std::shared_ptr<platform::ui::UILabel> addCaptionLabel(const std::string& text, const platform::ui::CGRect& frame);
    // The disclosure arrow of a selectable row, 15 points from the right edge, centred
    // on a row of `rowHeight`.
    std::shared_ptr<platform::ui::UIImageView> addNextArrow(double rowHeight);
    // A label of the rows in the system font of `fontSize`, not yet placed.
    static std::shared_ptr<platform::ui::UILabel> rowLabel(double fontSize, const platform::ui::UIColor& color,
                                                           platform::ui::NSTextAlignment alignment =
                                                               platform::ui::NSTextAlignment::Left);

private:
    double height_ = 0;
};
