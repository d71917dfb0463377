// The chat screen's answers to a tapped news article and a tapped web link in a text:
// both open the address in the in-app browser, pushed with its action button and
// without the tab bar, so articles and links are read inside the app.
#include "Messaging/Chat/MISChatViewController.h"

#include "Campus/MISWebViewController.h"

#include "Platform/ui/UINavigationController.h"

namespace {

void chatLinksOpenPage(MISChatViewController& screen, const std::string& url) {
    auto page = MISWebViewController::initWithURLString(url);
    page->showActionButton = true;
    page->setHidesBottomBarWhenPushed(true);
    if (auto stack = screen.navigationController()) stack->pushViewController(page, true);
}

} // namespace

void MISChatViewController::didClickdNewsURL(MISChatMessageView&, const std::string& url) {
    chatLinksOpenPage(*this, url);
}

void MISChatViewController::didclickedWithHttp(MISChatMessageView&, const std::string& url) {
    chatLinksOpenPage(*this, url);
}
