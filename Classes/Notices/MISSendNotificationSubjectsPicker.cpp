/*
 * Covers the screen with a transparent view holding a scrolling column of buttons, and reports the
 * chosen one through a block. Rows are built during layout, and new titles only mark a built list
 * as outdated. The buttons show subjectArr_, but the answer is looked up by index in
 * kMISHomeworkSubjects, so both must keep the same order. A row tap and a tap beside the list both
 * end by taking the view off its superview.
 */
#include "Notices/MISSendNotificationSubjectsPicker.h"

#include "Notices/MISNoticeBaseCell.h"

#include "Platform/ui/CAGradientLayer.h"
#include "Platform/ui/UIApplication.h"
#include "Platform/ui/UIButton.h"
#include "Platform/ui/UILabel.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIScrollView.h"
#include "Platform/ui/UITapGestureRecognizer.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/WeakAction.h"

using namespace platform::ui;

namespace {
constexpr double kSubjectListWidth = 140;
constexpr double kSubjectListHeight = 135;
constexpr double kSubjectListTop = 64;
constexpr double kSubjectRowHeight = 30;
} // namespace

std::shared_ptr<MISSendNotificationSubjectsPicker> MISSendNotificationSubjectsPicker::create() {
    return platform::ui::create<MISSendNotificationSubjectsPicker>();
}

void MISSendNotificationSubjectsPicker::initialize() {
    UIView::initialize();
    setFrame(UIScreen::mainScreen()->bounds());
    setBackgroundColor(UIColor::clearColor());
    setHidden(true);
    addGestureRecognizer(UITapGestureRecognizer::initWithTarget(weakAction(this, &MISSendNotificationSubjectsPicker::tapped)));
}

void MISSendNotificationSubjectsPicker::setSubjectArr(const std::vector<std::string>& titles) {
    subjectArr_ = titles;
    // Before the first build there is nothing to redo: the coming layout reads the new titles
    // anyway.
    if (listBuilt_) {
        listBuilt_ = false;
        setNeedsLayout();
    }
}

std::shared_ptr<UIScrollView> MISSendNotificationSubjectsPicker::subjectScrollView() {
    if (!subjectScrollView_) {
        subjectScrollView_ = UIScrollView::initWithFrame(CGRect{{0, 0}, {kSubjectListWidth, kSubjectListHeight}});
        subjectScrollView_->setBackgroundColor(UIColor::whiteColor());
    }
    return subjectScrollView_;
}

void MISSendNotificationSubjectsPicker::show() {
    // Without a key window the picker is made visible but stays without a superview, so nothing
    // appears.
    if (!superview())
        if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(shared_from_this());
    setHidden(false);
}

void MISSendNotificationSubjectsPicker::layoutSubviews() {
    UIView::layoutSubviews();
    if (!listBuilt_) buildList();
}

// The container, its mask and the scroll view are made once and kept; the rows are thrown away and
// made again on every build.
void MISSendNotificationSubjectsPicker::buildList() {
    listBuilt_ = true;
    if (!listContainer_) {
        const double W = UIScreen::mainScreen()->bounds().width();
        listContainer_ = UIView::initWithFrame(
            CGRect{{(W - kSubjectListWidth) / 2, kSubjectListTop}, {kSubjectListWidth, kSubjectListHeight}});
        // The list fades out over its top and bottom tenth.
        auto fade = CAGradientLayer::layer();
        fade->frame = listContainer_->bounds();
        // A mask uses only the alpha of its colours: clear hides, white shows. It sits on the
        // container rather than the scroll view, so the fade stays at the edges while the rows
        // move.
        fade->colors = {UIColor::clearColor(), UIColor::whiteColor(), UIColor::whiteColor(), UIColor::clearColor()};
        fade->locations = {0, 0.1, 0.9, 1};
        listContainer_->layer().mask = fade;
        listContainer_->addSubview(subjectScrollView());
        addSubview(listContainer_);
    }
    auto list = subjectScrollView();
    // A copy, so removing the rows does not disturb the loop over them.
    const auto rows = list->subviews();
    for (auto& v : rows) v->removeFromSuperview();
    // Ten titles give 300 points of content in a window of 135, so the list scrolls.
    list->setContentSize(CGSize{kSubjectListWidth, kSubjectRowHeight * double(subjectArr_.size())});
    // The picker owns the buttons through its list; a strong pointer in their actions would be a
    // cycle that keeps it alive.
    std::weak_ptr<MISSendNotificationSubjectsPicker> weak =
        std::static_pointer_cast<MISSendNotificationSubjectsPicker>(shared_from_this());
    for (size_t row = 0; row < subjectArr_.size(); ++row) {
        auto button = UIButton::initWithFrame(
            CGRect{{0, kSubjectRowHeight * double(row)}, {kSubjectListWidth, kSubjectRowHeight}});
        button->setTitle(subjectArr_[row], UIControlStateNormal);
        button->setTitleColor(MISNoticeBaseCell::mainTextColor(), UIControlStateNormal);
        button->titleLabel()->setFont(UIFont::systemFontOfSize(14));
        button->addTarget(
            [weak, row] {
                if (auto self = weak.lock()) self->selectRow(row);
            },
            UIControlEventTouchUpInside);
        list->addSubview(button);
    }
}

void MISSendNotificationSubjectsPicker::selectRow(size_t row) {
    // Row n of the list is row n of the subject table; a row past the table names no subject.
    auto self = shared_from_this();
    if (row < kMISHomeworkSubjects.size() && selectedBlock) {
        // Row 3 answers with "布置物理作业" and 12, whatever title its button shows.
        const auto& subject = kMISHomeworkSubjects[row];
        // The call runs on a copy, so a block that clears or replaces selectedBlock does not
        // destroy the function being executed.
        auto block = selectedBlock;
        block(std::string(subject.title), subject.code);
    }
    removeFromSuperview();
}

void MISSendNotificationSubjectsPicker::tapped(UIGestureRecognizer& recognizer) {
    const CGPoint p = recognizer.locationInView(this);
    // The point and the container's frame are both in the picker's coordinates. Before the list is
    // built, a tap anywhere closes the picker.
    if (listContainer_ && listContainer_->frame().contains(p)) return;
    removeFromSuperview();
}
