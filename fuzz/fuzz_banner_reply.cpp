// Arbitrary bytes as the campus tab's banner reply: a reply the tab accepts replaces its
// banners and the carousel lays out one page per record (with its two copies), reading
// each record's picture and page through the tab; any other leaves the banners as they
// were. A tap on the page in view opens the banner's page or nothing. However many
// records a reply holds, the tab keeps at most kMaxBanners (scripts/fuzz lets the reply
// reach 16 MB, the largest the HTTP client takes). No input may crash.
#include "Campus/MISAdScrollView.h"
#include "Campus/MISBannerList.h"
#include "Campus/MISCampusViewController.h"
#include "FuzzApp.h"
#include "Shell/MISNavigationViewController.h"

#include "Platform/ui/UIPageControl.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzapp::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzapp::signIn();
    const std::string reply(reinterpret_cast<const char*>(data), size);
    auto campus = MISCampusViewController::create();
    auto stack = MISNavigationViewController::initWithRootViewController(campus);
    (void)campus->view();
    // Two banners first, so a refused reply has something to keep.
    campus->takeBannerReply(R"({"status":1,"data":[{"atturl":"/a.jpg","url":"http://p.test/a"},{"url":"x"}]})");
    MISBannerList expected;
    (void)expected.takeReply(R"({"status":1,"data":[{},{}]})");
    const bool accepted = expected.takeReply(reply);

    campus->takeBannerReply(reply);
    const size_t banners = campus->adInfos().count();
    if (banners != (accepted ? expected.count() : 2u)) __builtin_trap();
    if (banners > MISBannerList::kMaxBanners) __builtin_trap();
    auto carousel = campus->adScrollView();
    if (carousel->pageControl()->numberOfPages() != static_cast<int64_t>(banners)) __builtin_trap();
    for (size_t i = 0; i < banners; ++i) {
        (void)campus->imageURLAtPageIndex(*carousel, static_cast<int64_t>(i));
        if (campus->adInfos().pageURL(i) != expected.pageURL(i) && accepted) __builtin_trap();
    }
    if (banners > 0) campus->touchedAtPageIndex(*carousel, 0);
    fuzzapp::settle();
    return 0;
}
