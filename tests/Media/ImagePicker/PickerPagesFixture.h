#pragma once
// The picker's pages over the fake photo library: a screen to present from, album access
// granted, pictures whose sizes tell them apart, and helpers to wait for the pages.
#include "Media/ImagePicker/ImagePickerFixture.h"

#include "Media/ImagePicker/MISImagePickerAlbumsController.h"
#include "Media/ImagePicker/MISImagePickerController.h"
#include "Media/ImagePicker/MISImagePickerThumbController.h"
#include "Platform/ui/UINavigationController.h"
#include "Platform/ui/UIScreen.h"
#include "Platform/ui/UIWindow.h"
#include "Platform/ui/UIViewController.h"

#include <string>
#include <vector>

namespace testsupport {

class PickerPagesFixture : public ImagePickerFixture {
protected:
    void SetUp() override {
        ImagePickerFixture::SetUp();
        library->setAuthorizationStatus(3);
        const platform::ui::CGRect bounds{{0, 0}, screenSize()};
        platform::ui::UIScreen::mainScreen()->setBounds(bounds);
        window->setFrame(bounds);
        screen = platform::ui::UIViewController::create();
        screen->setTitle("我的信息");
        nav = platform::ui::UINavigationController::initWithRootViewController(screen);
        show(nav);
    }

    // The main screen's size (and the window's) for the test.
    virtual platform::ui::CGSize screenSize() const { return {375, 667}; }

    // An album of `count` pictures, the i-th (from 0) 40 + i pixels wide and 30 high,
    // dated in the order added; returns the album's identifier.
    std::string albumOf(const std::string& title, int count, int64_t type = 1, int64_t subtype = 2) {
        const auto album = library->addAlbum(title, type, subtype);
        for (int i = 0; i < count; ++i) library->addPhoto(album, redPNG(40 + i, 30), 100 + i);
        return album;
    }

    // Presents the picker and waits until something is presented over the screen.
    bool presentAndWait(const std::shared_ptr<MISImagePickerController>& picker) {
        picker->presentImagePickerInViewController(screen);
        const bool shown = runUntil([&] { return presented() != nullptr; });
        driver.settle();
        return shown;
    }

    // The presented navigation stack.
    std::vector<std::shared_ptr<platform::ui::UIViewController>> presentedStack() {
        auto stack = std::dynamic_pointer_cast<platform::ui::UINavigationController>(presented());
        return stack ? stack->viewControllers() : std::vector<std::shared_ptr<platform::ui::UIViewController>>{};
    }

    // Waits for the grid the album page pushes once its albums are loaded, and for its
    // scroll to the newest picture.
    std::shared_ptr<MISImagePickerThumbController> waitForGrid() {
        runUntil([&] { return presentedStack().size() == 2; });
        driver.advance(0.01);
        const auto stack = presentedStack();
        return stack.size() == 2 ? std::dynamic_pointer_cast<MISImagePickerThumbController>(stack[1]) : nullptr;
    }

    // A multi-select picker over the albums, recording what it hands back.
    std::shared_ptr<MISImagePickerController> multiPicker() {
        auto p = MISImagePickerController::create();
        p->setSelectedFinishBlock([this](const std::vector<MISImagePickerController::Image>& images) {
            picked.push_back(images);
            pickerGoneBeforeBlock = presented() == nullptr;
        });
        return p;
    }

    // What the screen's stack presents (nullptr when nothing).
    std::shared_ptr<platform::ui::UIViewController> presented() const { return nav->presentedViewController(); }

    std::shared_ptr<platform::ui::UIViewController> screen;
    std::shared_ptr<platform::ui::UINavigationController> nav;
    std::vector<std::vector<MISImagePickerController::Image>> picked;
    bool pickerGoneBeforeBlock = false;
};

} // namespace testsupport
