#pragma once
// The demo school's web pages: the feedback page (asked for with the user's session
// path, "/sid/platform:ios" and the web session id when there is one) and the sign-in
// screen's registration, password and administrator pages, each a small HTML page with
// its title, so that the app's browser shows them by name. The feedback and registration
// pages carry a form, sent back to them: a feedback written is received (its text in the
// log), a registration with a mobile number, a password of 6 to 16 characters and the
// terms accepted has a code sent to that number; either answers with a page saying so,
// and a form short of what it needs comes back with the reason above it.
#include "support/LoopbackHttpServer.h"

#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

// The name of the school's web site, as its pages' addresses show it to a person (a forum
// topic's link): it is no host of the internet (".example" never is), and the app reaches
// it at the demo server through the device's own name for it (MIS_HOSTS).
inline constexpr std::string_view kDemoWebSiteHost = "www.sunshineschool.example";

// The page at the request's path, and a line saying what was asked for; nothing for a
// path that is none of these pages.
std::optional<LoopbackHttpServer::Reply> demoWebPage(const LoopbackHttpServer::Request& request, std::string& said);

// A text set into a page as text, never as markup.
std::string demoHTMLEscaped(std::string_view text);

// A small HTML page with its title as the page's title and heading, and one paragraph
// (the school's news articles are pages of this kind too).
std::string demoHTMLPage(std::string_view title, std::string_view text);
// A page with its title as the page's title and heading, then the given body HTML.
std::string demoHTMLPageWithBody(std::string_view title, std::string_view body);

} // namespace testsupport
