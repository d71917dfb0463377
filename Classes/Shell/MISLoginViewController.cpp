#include "Shell/MISLoginViewController.h"

#include "Core/AppDelegate.h"
#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Protocol/MISMessageHandler.h"
#include "Shell/MISHUD.h"

std::shared_ptr<MISLoginViewController> MISLoginViewController::create() {
    auto vc = platform::ui::create<MISLoginViewController>();
    std::weak_ptr<MISLoginViewController> weak = vc;
    auto handler = [weak](const platform::Notification& note) {
        if (auto self = weak.lock()) self->loginFaildNotifaction(note);
    };
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(vc.get(), MISNotifyLoginFailed, handler);
    center.addObserver(vc.get(), MISUserActiveFaildNotifaction, handler);
    return vc;
}

MISLoginViewController::~MISLoginViewController() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void MISLoginViewController::loginFaildNotifaction(const platform::Notification& note) {
    MISHUD::hideWait(*this);
    // The server's error text; anything else shows as an empty message.
    std::string text;
    if (auto* s = std::any_cast<std::string>(&note.object))
        text = *s;
    else if (auto* c = std::any_cast<const char*>(&note.object); c && *c)
        text = *c;
    Utils::showAlert(text);
}

void MISLoginViewController::doVisitorLogin() {
    auto keep = shared_from_this(); // the page loader replaces this page
    MISSetting::sharedSetting()->isVisitorLogin = true;
    if (auto app = std::dynamic_pointer_cast<AppDelegate>(Utils::appDeletegate())) app->loadVisitorMainPage();
}
