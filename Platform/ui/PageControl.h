#pragma once
// A page indicator drawn from images: every page has a key, one character of the key
// string ("aaaa" = four pages of key 'a'), and every key a normal image and one for
// the current page. Headless: it keeps what it would draw. The snapshot prints it as
// "pages <current page, from 1>/<pages>" ("pages 1/4"; "pages 0/0" with no pages).
#include "Platform/ui/UIView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace platform::ui {

class UIImage;

class PageControl : public UIView {
public:
    static std::shared_ptr<PageControl> create();
    static std::shared_ptr<PageControl> initWithFrame(const CGRect& frame);

    // The images of the pages whose key is `key`: `normal` on the other pages, `current`
    // on the current page (nil: the normal one).
    void setImagesForKey(char key, const std::shared_ptr<UIImage>& normal, const std::shared_ptr<UIImage>& current);
    std::shared_ptr<UIImage> imageForKey(char key) const;
    std::shared_ptr<UIImage> currentImageForKey(char key) const;

    // One page per character; the current page stays within the new count.
    void setKeyString(const std::string& keys);
    const std::string& keyString() const { return keys_; }
    int64_t numberOfPages() const { return static_cast<int64_t>(keys_.size()); }

    int64_t currentPage() const { return currentPage_; }
    // Clamped to 0 … numberOfPages − 1 (0 when there are no pages).
    void setCurrentPage(int64_t page);

    // What page `page` shows: its key's current image on the current page, else the
    // normal one; nil outside the pages or for a key without images.
    std::shared_ptr<UIImage> imageForPage(int64_t page) const;

    void describe(Description& d) const override;

private:
    struct Images {
        std::shared_ptr<UIImage> normal, current;
    };
    std::map<char, Images> images_;
    std::string keys_;
    int64_t currentPage_ = 0;
};

} // namespace platform::ui
