/*
 * Draws a fixed-size introduction panel whose parts come into being during layout. Each layout
 * pass first puts the parts in place and then sets their frames, and both steps reach a part
 * through its getter, which makes it on the first call and returns the kept one afterwards. The
 * frames run from top to bottom, most of them measured from the part above, so moving one part
 * shifts those below it. The panel itself is placed only once, when it is made.
 */
#include "Notices/MISEvaluationBriefView.h"

#include "Platform/ui/Create.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UIImage.h"
#include "Platform/ui/UIImageView.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
constexpr double kBriefLineHeight = 21;
// The steps start 80 points in and run to the panel's right edge, which leaves them 305 − 80 = 225
// points of width.
constexpr double kBriefStepLeft = 80;

UIColor briefGreen() { return UIColor::rgb(58, 193, 54); }
UIColor briefGrey() { return UIColor::rgb(133, 133, 133); }

// Sets everything about a label except its frame, which layoutViews gives it later. Text is held
// to one line unless the caller asks for more.
std::shared_ptr<UILabel> briefLabel(const std::string& text, double size, const UIColor& colour,
                                    NSTextAlignment alignment, int64_t lines = 1) {
    auto label = UILabel::create();
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setNumberOfLines(lines);
    return label;
}

std::shared_ptr<UIImageView> briefPicture(const char* name) {
    auto picture = UIImageView::create();
    picture->setImage(UIImage::imageNamed(name));
    // Center draws the picture at its own size in the middle of the frame, so the frames in
    // layoutViews place it but do not scale it.
    picture->setContentMode(UIViewContentMode::Center);
    return picture;
}
} // namespace

// The frame has to be set before anything asks for contentView(), since the panel takes its place
// from the bounds at that moment.
std::shared_ptr<MISEvaluationBriefView> MISEvaluationBriefView::initWithFrame(const CGRect& frame) {
    auto view = platform::ui::create<MISEvaluationBriefView>();
    view->setFrame(frame);
    return view;
}

// ---- Parts ---------------------------------------------------------------------------------------

std::shared_ptr<UIImageView> MISEvaluationBriefView::contentView() {
    if (!contentView_) {
        contentView_ = UIImageView::create();
        contentView_->setImage(UIImage::imageNamed("EvaluationIconBundle.bundle/MISEvaluationBriefBack"));
        contentView_->setContentMode(UIViewContentMode::ScaleToFill);
        contentView_->layer().cornerRadius = 5;
        // Without clipping, the background picture would cover the rounded corners.
        contentView_->setClipsToBounds(true);
        // The close button lies on the panel.
        contentView_->setUserInteractionEnabled(true);
        // Worked out once: in bounds of 320 × 568 the panel's origin is (160 − 152.5, 284 − 200) =
        // (7.5, 84). A later change of the overlay's size does not move the panel, because
        // layoutViews sets only the frames of the parts on it.
        const CGRect b = bounds();
        contentView_->setFrame(CGRect{{b.midX() - kPanelWidth / 2, b.midY() - kPanelHeight / 2}, {kPanelWidth, kPanelHeight}});
    }
    return contentView_;
}

std::shared_ptr<UILabel> MISEvaluationBriefView::titleLabel() {
    if (!titleLabel_) titleLabel_ = briefLabel("功能介绍", 23, briefGreen(), NSTextAlignment::Center);
    return titleLabel_;
}

std::shared_ptr<UILabel> MISEvaluationBriefView::subTitleLabel() {
    if (!subTitleLabel_) subTitleLabel_ = briefLabel("如果您想表扬或者激励您的学生只要", 15, briefGreen(), NSTextAlignment::Center);
    return subTitleLabel_;
}

std::shared_ptr<UILabel> MISEvaluationBriefView::stepOneLabel() {
    if (!stepOneLabel_) stepOneLabel_ = briefLabel("1.选择你要表扬的学生", 13, briefGrey(), NSTextAlignment::Left);
    return stepOneLabel_;
}

std::shared_ptr<UILabel> MISEvaluationBriefView::stepTwoLabel() {
    if (!stepTwoLabel_) stepTwoLabel_ = briefLabel("2.选择萌萌哒的表扬图片", 13, briefGrey(), NSTextAlignment::Left);
    return stepTwoLabel_;
}

std::shared_ptr<UIImageView> MISEvaluationBriefView::centerImageView() {
    if (!centerImageView_) centerImageView_ = briefPicture("EvaluationIconBundle.bundle/MISEvaluationBriefCenter");
    return centerImageView_;
}

std::shared_ptr<UIImageView> MISEvaluationBriefView::leftImageView() {
    if (!leftImageView_) leftImageView_ = briefPicture("EvaluationIconBundle.bundle/MISEvaluationBriefLeft");
    return leftImageView_;
}

std::shared_ptr<UIImageView> MISEvaluationBriefView::rightImageView() {
    if (!rightImageView_) rightImageView_ = briefPicture("EvaluationIconBundle.bundle/MISEvaluationBriefRight");
    return rightImageView_;
}

std::shared_ptr<UILabel> MISEvaluationBriefView::stepThreeLabel() {
    // The second line starts with a space, under the text after "3.".
    if (!stepThreeLabel_)
        stepThreeLabel_ =
            briefLabel("3.选择“发布”，学生和家长就\n 可以看到您的评价了", 13, briefGrey(), NSTextAlignment::Left, 2);
    return stepThreeLabel_;
}

std::shared_ptr<UILabel> MISEvaluationBriefView::extraOneLabel() {
    if (!extraOneLabel_) extraOneLabel_ = briefLabel("现在支持", 17, UIColor::whiteColor(), NSTextAlignment::Center, 2);
    return extraOneLabel_;
}

std::shared_ptr<UILabel> MISEvaluationBriefView::extraTwoLabel() {
    if (!extraTwoLabel_)
        extraTwoLabel_ = briefLabel("“品学兼优” “进步神速” “再接再厉”等", 12, UIColor::whiteColor(), NSTextAlignment::Center);
    return extraTwoLabel_;
}

std::shared_ptr<UILabel> MISEvaluationBriefView::extraThreeLabel() {
    if (!extraThreeLabel_)
        extraThreeLabel_ = briefLabel("众多评价模板赶紧来试试吧！", 12, UIColor::whiteColor(), NSTextAlignment::Center);
    return extraThreeLabel_;
}

std::shared_ptr<UIButton> MISEvaluationBriefView::closeBtn() {
    if (!closeBtn_) {
        closeBtn_ = UIButton::create();
        closeBtn_->setImage(UIImage::imageNamed("EvaluationIconBundle.bundle/MISEvaluationBriefClose"), UIControlStateNormal);
        closeBtn_->setAccessibilityLabel("关闭");
        // The view owns the button and the button keeps its action, so an action holding the view
        // strongly would form a cycle and keep both alive.
        closeBtn_->addTarget(weakAction(this, &MISEvaluationBriefView::closeBtnClicked), UIControlEventTouchUpInside);
    }
    return closeBtn_;
}

// ---- Layout ----------------------------------------------------------------------------------------

void MISEvaluationBriefView::layoutSubviews() {
    // The parts are put in place before they are measured. On later passes addViews finds them
    // there and adds nothing, while layoutViews writes the same frames again.
    addViews();
    layoutViews();
    UIView::layoutSubviews();
}

void MISEvaluationBriefView::addViews() {
    auto panel = contentView();
    if (panel->superview().get() != this) addSubview(panel);
    // The order of the list is the stacking order on the first pass: the close button comes last
    // and so lies above the labels. The common UIView element type lets labels, pictures and the
    // button share one loop.
    for (const auto& part : std::initializer_list<std::shared_ptr<UIView>>{
             titleLabel(), subTitleLabel(), stepOneLabel(), stepTwoLabel(), centerImageView(), leftImageView(),
             rightImageView(), stepThreeLabel(), extraOneLabel(), extraTwoLabel(), extraThreeLabel(), closeBtn()})
        if (part->superview() != panel) panel->addSubview(part);
}

void MISEvaluationBriefView::layoutViews() {
    const double W = kPanelWidth;
    const double stepWidth = W - kBriefStepLeft;
    // Reads the frame a part has now, so a part must have been given its frame in this pass before
    // another is placed below it.
    auto below = [](const std::shared_ptr<UIView>& v, double gap) { return v->frame().maxY() + gap; };
    // Down the panel this gives the title 25 to 46, the subtitle 59 to 80, step one 100 to 121 and
    // step two 126 to 147.
    titleLabel()->setFrame(CGRect{{0, 25}, {W, kBriefLineHeight}});
    subTitleLabel()->setFrame(CGRect{{0, below(titleLabel(), 13)}, {W, kBriefLineHeight}});
    stepOneLabel()->setFrame(CGRect{{kBriefStepLeft, below(subTitleLabel(), 20)}, {stepWidth, kBriefLineHeight}});
    stepTwoLabel()->setFrame(CGRect{{kBriefStepLeft, below(stepOneLabel(), 5)}, {stepWidth, kBriefLineHeight}});
    // Centred across the panel at x = (305 − 96) / 2 = 104.5, and 157 to 244 down it.
    const CGRect centre{{(W - 96) / 2, below(stepTwoLabel(), 10)}, {96, 87}};
    centerImageView()->setFrame(centre);
    // The side pictures are 59 high and share the centre picture's middle line: 200.5 − 29.5 =
    // 171.
    const double sideTop = centre.midY() - 59.0 / 2;
    // The left picture starts at 104.5 − 15 − 70 = 19.5 and the right one ends at 285.5, so both
    // keep 19.5 points to the panel's edge.
    leftImageView()->setFrame(CGRect{{centre.minX() - 15 - 70, sideTop}, {70, 59}});
    rightImageView()->setFrame(CGRect{{centre.maxX() + 15, sideTop}, {70, 59}});
    // 42 is two lines of 21, for the line break in this step's text.
    stepThreeLabel()->setFrame(CGRect{{kBriefStepLeft, centre.maxY() + 10}, {stepWidth, 42}});
    // The three closing lines take 321 to 342, 344 to 365 and 367 to 388, which leaves 12 points
    // of the panel's 400. Added height further up has to fit into that.
    extraOneLabel()->setFrame(CGRect{{0, below(stepThreeLabel(), 25)}, {W, kBriefLineHeight}});
    extraTwoLabel()->setFrame(CGRect{{0, below(extraOneLabel(), 2)}, {W, kBriefLineHeight}});
    extraThreeLabel()->setFrame(CGRect{{0, below(extraTwoLabel(), 2)}, {W, kBriefLineHeight}});
    closeBtn()->setFrame(CGRect{{W - 7 - 20, 7}, {20, 20}});
}

// Only detaches the overlay. The parts stay in their fields, so adding the same view again would
// show the same ones.
void MISEvaluationBriefView::closeBtnClicked() { removeFromSuperview(); }
