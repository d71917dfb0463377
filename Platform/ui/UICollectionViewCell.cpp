/*
 * Gives a collection view's cell its content view and turns finished touches into item taps. The
 * collection view sets the index path and a weak back reference when it shows the cell, and its
 * userTapItemInternal decides what a tap selects.
 */
#include "Platform/ui/UICollectionViewCell.h"

#include "Platform/ui/UICollectionView.h"

#include <string>

namespace platform::ui {

void UICollectionViewCell::initialize() {
    UIView::initialize();
    contentView_ = UIView::create();
    contentView_->setFrame(CGRect{{0, 0}, bounds().size});
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
}

void UICollectionViewCell::prepareForReuse() {
    // The fields are written directly, so overrides of setSelected and setHighlighted do not run
    // here.
    selected_ = false;
    highlighted_ = false;
}

void UICollectionViewCell::layoutSubviews() {
    UIView::layoutSubviews();
    contentView_->setFrame(CGRect{{0, 0}, bounds().size});
}

void UICollectionViewCell::describe(Description& d) const {
    d.kind = "item";
    // Row 3 of section 0 reads "item 0.3"; a queued cell has no index path and stays "item".
    if (indexPath_) d.kind = "item " + std::to_string(indexPath_->section) + "." + std::to_string(indexPath_->row);
    if (selected_) d.flags.push_back("selected");
}

void UICollectionViewCell::touchesBegan(const std::vector<UITouch>&) { highlighted_ = true; }

void UICollectionViewCell::touchesEnded(const std::vector<UITouch>&) {
    highlighted_ = false;
    auto cv = collectionView_.lock();
    if (cv && indexPath_) cv->userTapItemInternal(*indexPath_);
}

void UICollectionViewCell::touchesCancelled(const std::vector<UITouch>&) { highlighted_ = false; }

} // namespace platform::ui
