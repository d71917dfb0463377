#pragma once
// The flow layout of a collection view, vertical: each section's items go in rows from
// left to right, as many to a row as fit between the section's insets with the minimum
// spacing between them (at least one). The space a full row leaves over is shared out
// evenly among its gaps, so its first item touches the left inset and its last the right
// one; the last row of a section keeps the minimum spacing from the left. Items sit
// centred in the height of their row; rows are the minimum line spacing apart. The
// collection view's delegate, when it is a UICollectionViewDelegateFlowLayout, may give
// sizes, insets and spacings per item or section instead of the layout's own.
#include "Platform/ui/Geometry.h"

#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

class UICollectionView;

struct UICollectionViewLayoutAttributes {
    NSIndexPath indexPath;
    CGRect frame;
};

class UICollectionViewFlowLayout {
public:
    static std::shared_ptr<UICollectionViewFlowLayout> create();

    CGSize itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    UIEdgeInsets sectionInset;

    // Lays out the collection view's items as its data source counts them now.
    void prepareLayout(UICollectionView& collectionView);
    // The content's size from the last layout: the view's width inside its content insets.
    CGSize collectionViewContentSize() const { return contentSize_; }
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& ip) const;
    // The items whose frames meet `rect`, in order.
    std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const CGRect& rect) const;

private:
    // Frames per section, per item.
    std::vector<std::vector<CGRect>> frames_;
    CGSize contentSize_;
};

} // namespace platform::ui
