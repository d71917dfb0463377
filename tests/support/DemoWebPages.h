#pragma once
// The demo school's web pages: the feedback page (asked for with the user's session
// path, "/sid/platform:ios" and the web session id when there is one) and the sign-in
// screen's registration, password and administrator pages, each a small HTML page with
// its title, so that the app's browser shows them by name.
#include "support/LoopbackHttpServer.h"

#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

// The page at the request's path, and a line saying what was asked for; nothing for a
// path that is none of these pages.
std::optional<LoopbackHttpServer::Reply> demoWebPage(const LoopbackHttpServer::Request& request, std::string& said);

// A small HTML page with its title as the page's title and heading, and one paragraph
// (the school's news articles are pages of this kind too).
std::string demoHTMLPage(std::string_view title, std::string_view text);
// A page with its title as the page's title and heading, then the given body HTML.
std::string demoHTMLPageWithBody(std::string_view title, std::string_view body);

} // namespace testsupport
