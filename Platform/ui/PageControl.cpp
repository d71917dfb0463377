/*
 * Keeps a key string, a current page and a pair of images per key, and works out from them which
 * picture a page shows. The string gives both the page count and each page's key, and images are
 * looked up when asked for, so the two can be set in either order.
 */
#include "Platform/ui/PageControl.h"

#include "Platform/ui/Create.h"

#include <algorithm>

namespace platform::ui {

std::shared_ptr<PageControl> PageControl::create() { return ui::create<PageControl>(); }

std::shared_ptr<PageControl> PageControl::initWithFrame(const CGRect& frame) {
    auto p = create();
    p->setFrame(frame);
    return p;
}

void PageControl::setImagesForKey(char key, const std::shared_ptr<UIImage>& normal,
                                  const std::shared_ptr<UIImage>& current) {
    // Replaces both images of a key already set, so a null `current` drops the earlier one.
    images_[key] = Images{normal, current};
}

std::shared_ptr<UIImage> PageControl::imageForKey(char key) const {
    auto it = images_.find(key);
    return it == images_.end() ? nullptr : it->second.normal;
}

std::shared_ptr<UIImage> PageControl::currentImageForKey(char key) const {
    auto it = images_.find(key);
    return it == images_.end() ? nullptr : it->second.current;
}

void PageControl::setKeyString(const std::string& keys) {
    keys_ = keys;
    // Clamps the old page to the new count: page 3 of "aaaa" becomes page 1 under "aa".
    setCurrentPage(currentPage_);
}

void PageControl::setCurrentPage(int64_t page) {
    // With no pages the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; the inner max makes it 0.
    currentPage_ = std::clamp<int64_t>(page, 0, std::max<int64_t>(0, numberOfPages() - 1));
}

std::shared_ptr<UIImage> PageControl::imageForPage(int64_t page) const {
    if (page < 0 || page >= numberOfPages()) return nullptr;
    auto it = images_.find(keys_[static_cast<size_t>(page)]);
    if (it == images_.end()) return nullptr;
    if (page == currentPage_ && it->second.current) return it->second.current;
    return it->second.normal;
}

void PageControl::describe(Description& d) const {
    const int64_t shown = numberOfPages() == 0 ? 0 : currentPage_ + 1;
    d.kind = "pages " + std::to_string(shown) + "/" + std::to_string(numberOfPages());
    d.leaf = true;
}

} // namespace platform::ui
