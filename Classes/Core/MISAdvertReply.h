#pragma once
// The reply of an advert request as the two advert pages read it, with the tolerant
// getters: the pop-up ad's ("/api/ad.do": "isOpen", "url", "imageUrl") and the splash
// page's ("/si/startoverImage.do": "imageUrl", "url", "isSid").
//
// Only the HTTP client bounds a reply (16 MB), and reading one of 12 MB takes more
// than a second; the advert is asked for as the main page or the splash page comes up.
// So a reply is read on the global queue, as the banner replies are, and the main loop
// is handed these few fields. Lists are read past without being built: the pages read
// none.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct MISAdvertReply {
    bool isOpen = false;  // "isOpen"
    std::string url;      // "url": the advert's page
    std::string imageUrl; // "imageUrl": its picture
    int32_t isSid = 0;    // "isSid": 1 when the page wants the web session id

    // The longest address kept, in bytes: far past any real page or picture address.
    // A longer one is taken as absent (""), never cut: a cut address is another one. The
    // reply is kept for as long as its page waits for the picture, and a megabyte address
    // would be copied, checked and loaded whole.
    static constexpr size_t kMaxURLLength = 8 * 1024;

    // Any thread. A text that is no JSON, nests too deep or holds no dictionary reads as
    // the empty values (NO, "", 0); an address over kMaxURLLength reads as "".
    static MISAdvertReply read(std::string_view text);
    // Reads the text on the global queue and hands what it read to `take` on the main loop.
    static void readOffMainLoop(std::string text, std::function<void(const MISAdvertReply&)> take);
};
