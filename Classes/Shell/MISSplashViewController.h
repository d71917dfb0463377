#pragma once
// The splash page shown once per run while the network is reachable. Its launch picture,
// advertisement and countdown come with the splash feature; marking the splash as shown
// and handing over to the start-page decision are here.
#include "Platform/ui/UIViewController.h"

class MISSplashViewController : public platform::ui::UIViewController {
public:
    static std::shared_ptr<MISSplashViewController> create();

    // Marks the splash as shown in this run, then shows the advertisement.
    void showAdAndStartTimer();
    // Shows the advertisement and starts its countdown.
    void showAd();
    // Ends the page: marks the splash as shown, and after a 0.3 s animation hides the
    // page and goes on with goMainView.
    void hidenAd();
    // The application delegate's start-page decision (loadPages).
    void goMainView();
};
