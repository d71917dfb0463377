#pragma once
// The banner records of an open-API banner list ("/getAd2" for the campus tab, "/getAd4"
// for the care page), as the pages that show them in a carousel keep them.
//
// A record is one JSON object of the reply's "data" array: "atturl" is its picture and
// "url" the page a tap opens. Only a reply whose "status" is 1 replaces the records
// ("data" that is no array empties them); any other status, a reply that is not JSON and
// a transport error leave them as they are.
//
// A carousel makes a view for every record, so a list keeps at most kMaxBanners of them
// (the first, in the reply's order): no real reply comes near, and one of millions of
// entries would otherwise freeze the screen and fill memory. The reply of a fetch is read
// off the main thread; the records it keeps are taken in on the main loop, unless a
// reply to a later request was taken in already.
#include "Core/MISConfig.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class UINavigationController;
}

class MISBannerList {
public:
    static constexpr size_t kMaxBanners = 24;

    MISBannerList();
    ~MISBannerList();
    MISBannerList(const MISBannerList&) = delete;
    MISBannerList& operator=(const MISBannerList&) = delete;

    // POSTs "Operate" = operate and "API_KEY" (service-signed, form-encoded) to the path
    // apiName of the server. On a reply with "status" 1 the records are replaced and
    // onReplaced runs; it never runs after this list is gone.
    void fetch(const std::string& operate, const std::string& apiName, MISConfig::HttpServer server,
               std::function<void()> onReplaced);

    // Replaces the records from a reply's text as fetch does, at once; true when they changed.
    bool takeReply(const std::string& replyText);

    // The two halves of takeReply, as fetch runs them: the reading of a reply (any
    // thread; the records it gives, or none when the old ones stay) and its taking in.
    struct Reading;
    static std::shared_ptr<const Reading> readReply(const std::string& replyText);
    bool take(const std::shared_ptr<const Reading>& reading);

    size_t count() const;
    // "atturl" and "url" of a record; "" for a missing key or an index out of range.
    std::string pictureURL(size_t index) const;
    std::string pageURL(size_t index) const;

    // A banner's page opened as the banner pages are: the web-app browser with the
    // user's information and the action button, pushed over the stack with the tab bar
    // hidden. Nothing happens without a stack.
    static void openPage(const std::string& url, const std::shared_ptr<platform::ui::UINavigationController>& stack);

private:
    struct Records;
    std::shared_ptr<Records> records_;
};
