#pragma once
// The demo school's campus web: the pages the app's web tabs and web-app browsers show
// (the featured page, asked for by a POST of the web server's root, with its article,
// its share and class-circle buttons and the web app's link; the study page with the
// partner apps and the web app; the score mall with its pay button and the page of its
// pencils with theirs; a web app at "/demo/apps" with its pay link and the partner app;
// an app's order page; the pay result pages of meals, the mall and other payments) and
// the app centre's two partner apps, "口算天天练" (app id "3001", linked from the web app
// and the study page) and "英语绘本屋" ("3002", from the study page), each with its icon
// and two 300 × 500 screenshots under "/media/". 英语绘本屋 is ordered ("ordered" "1")
// from the start; 口算天天练 once its order page was asked for (the page's token names
// the app), "0" before. The campus tab's two banners ("/getAd2", pictures under
// "/media/", pages under "/demo/banner/"), the check-in page (it logs the mobile its
// token carries), the class-invitation list (each class of the school with the
// parents it holds, as the school counts them) and the care page's banner list ("/getAd4":
// one banner, its picture under "/media/" and a page of the campus web) are there too.
// Every page is a small HTML page with its title; its links lead where the app's pages
// lead (the pay hand-offs, the open-app links, the featured page's hooks). The owner
// calls every method under its own lock.
#include "support/LoopbackHttpServer.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

class DemoSchoolCampus {
public:
    // What the campus web asks of the school.
    struct Host {
        // A path ("/media/…") as a whole URL.
        std::function<std::string(const std::string&)> address;
        std::function<void(const std::string&)> say;
        // Serves bytes at a path of the HTTP server with a content type.
        std::function<void(const std::string&, std::string, const std::string&)> serve;
        // The school's classes, each with how many parents it holds, for the
        // class-invitation page.
        struct ClassParents {
            std::string name;
            size_t parents = 0;
        };
        std::function<std::vector<ClassParents>()> classes;
    };

    static constexpr const char* kAppId = "3001";

    // Serves the app's icon and screenshots.
    void start(Host host);
    // The page at the request's path; nothing for a path that is none of the campus's.
    std::optional<LoopbackHttpServer::Reply> page(const LoopbackHttpServer::Request& request);
    // The campus tab's banners ("/getAd2"): two, with their pictures and pages, then
    // `extraEntries` of the cheapest entries ("{}").
    LoopbackHttpServer::Reply campusBanners(const LoopbackHttpServer::Request& request, size_t extraEntries = 0);
    // The app centre's answer to "/thirdPartyApp/searchAppInfo.do".
    LoopbackHttpServer::Reply appInfo(const LoopbackHttpServer::Request& request);

private:
    Host host_;
    std::set<std::string> ordered_; // the partner apps ordered, by id
};

} // namespace testsupport
