/*
 * Computes a frame for each item in one pass and answers later lookups from the stored frames.
 * prepareLayout reads the counts cached by the collection view, so these must be current before it
 * runs. It walks the sections downwards with a running y and fills each row greedily; the queries
 * reflect that last pass until it runs again.
 */
#include "Platform/ui/UICollectionViewFlowLayout.h"

#include "Platform/ui/UICollectionView.h"

#include <algorithm>

namespace platform::ui {

namespace {
// Sizes are doubles: a row that fits exactly must not lose its last item to rounding.
constexpr double kFlowLayoutSlack = 1e-9;
} // namespace

std::shared_ptr<UICollectionViewFlowLayout> UICollectionViewFlowLayout::create() {
    return std::make_shared<UICollectionViewFlowLayout>();
}

void UICollectionViewFlowLayout::prepareLayout(UICollectionView& cv) {
    frames_.clear();
    // The cast gives null for a missing delegate or one of another type, and the layout's own
    // values then apply throughout.
    auto flow = std::dynamic_pointer_cast<UICollectionViewDelegateFlowLayout>(cv.delegate());
    const UIEdgeInsets content = cv.contentInset();
    // Insets wider than the view give a width of 0 rather than a negative one.
    const double viewWidth = std::max(0.0, cv.bounds().width() - content.left - content.right);
    double y = 0;
    for (int64_t section = 0; section < cv.numberOfSections(); ++section) {
        const UIEdgeInsets inset = flow ? flow->insetForSectionAtIndex(cv, *this, section).value_or(sectionInset)
                                        : sectionInset;
        const double lineSpacing =
            flow ? flow->minimumLineSpacingForSectionAtIndex(cv, *this, section).value_or(minimumLineSpacing)
                 : minimumLineSpacing;
        const double itemSpacing =
            flow ? flow->minimumInteritemSpacingForSectionAtIndex(cv, *this, section).value_or(minimumInteritemSpacing)
                 : minimumInteritemSpacing;
        const double width = std::max(0.0, viewWidth - inset.left - inset.right);
        const int64_t count = cv.numberOfItemsInSection(section);
        std::vector<CGSize> sizes;
        for (int64_t item = 0; item < count; ++item) {
            const NSIndexPath ip = NSIndexPath::indexPathForItem(item, section);
            sizes.push_back(flow ? flow->sizeForItemAtIndexPath(cv, *this, ip).value_or(itemSize) : itemSize);
        }
        std::vector<CGRect> frames(sizes.size());
        y += inset.top;
        size_t first = 0;
        bool firstRow = true;
        while (first < sizes.size()) {
            // A row takes its first item whatever its width, so the loop always advances. With a
            // width of 320, items of 100 and a spacing of 10, the row grows to 100, 210 and 320,
            // and a fourth item would need 430.
            size_t end = first + 1;
            double used = sizes[first].width;
            while (end < sizes.size() && used + itemSpacing + sizes[end].width <= width + kFlowLayoutSlack) {
                used += itemSpacing + sizes[end].width;
                ++end;
            }
            // Spacing goes only between rows, not before the first or after the last.
            if (!firstRow) y += lineSpacing;
            firstRow = false;
            const size_t n = end - first;
            const bool lastRow = end == sizes.size();
            // The check for n > 1 also prevents a division by zero. With a width of 340 and three
            // items of 100, used is 320, so the gap is 10 + 20 / 2 = 20 and the last item ends at
            // 340.
            const double gap = (n > 1 && !lastRow) ? itemSpacing + (width - used) / double(n - 1) : itemSpacing;
            double rowHeight = 0;
            for (size_t i = first; i < end; ++i) rowHeight = std::max(rowHeight, sizes[i].height);
            double x = inset.left;
            for (size_t i = first; i < end; ++i) {
                // An item 50 high in a row of 80 starts 15 below the top of the row.
                frames[i] = CGRect{{x, y + (rowHeight - sizes[i].height) / 2}, sizes[i]};
                x += sizes[i].width + gap;
            }
            y += rowHeight;
            first = end;
        }
        // An empty section has no rows but still takes up its top and bottom insets.
        y += inset.bottom;
        frames_.push_back(std::move(frames));
    }
    contentSize_ = CGSize{viewWidth, y};
}

std::optional<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const NSIndexPath& ip) const {
    // Paths outside the last layout give nullopt, as does any path before the first one.
    if (ip.section < 0 || ip.section >= int64_t(frames_.size())) return std::nullopt;
    const auto& section = frames_[size_t(ip.section)];
    if (ip.row < 0 || ip.row >= int64_t(section.size())) return std::nullopt;
    return UICollectionViewLayoutAttributes{ip, section[size_t(ip.row)]};
}

std::vector<UICollectionViewLayoutAttributes> UICollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const CGRect& rect) const {
    std::vector<UICollectionViewLayoutAttributes> out;
    for (size_t s = 0; s < frames_.size(); ++s)
        for (size_t i = 0; i < frames_[s].size(); ++i) {
            const CGRect& f = frames_[s][i];
            // The comparisons are strict, so an item that only touches an edge is left out: for a
            // rectangle ending at y = 400, an item starting at 400 is not in it.
            if (f.maxX() > rect.minX() && f.minX() < rect.maxX() && f.maxY() > rect.minY() && f.minY() < rect.maxY())
                out.push_back({NSIndexPath::indexPathForItem(int64_t(i), int64_t(s)), f});
        }
    return out;
}

} // namespace platform::ui
