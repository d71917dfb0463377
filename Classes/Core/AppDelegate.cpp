#include "Core/AppDelegate.h"

// The page loaders switch the window's root page; they are completed with the launch sequence.
void AppDelegate::loadPages() {}
void AppDelegate::loadSplashPage() {}
void AppDelegate::loadLoginPage() {}
void AppDelegate::loadVisitorMainPage() {}
