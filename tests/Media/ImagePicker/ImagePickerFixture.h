#pragma once
// The image picker's manager over the fake photo library: a fresh app with a window for
// the access alerts, the library filled per test, and helpers to read back what the
// manager delivered.
#include "support/Pictures.h"
#include "support/UIFixture.h"

#include "Media/ImagePicker/MISImagePickerAlbum.h"
#include "Media/ImagePicker/MISImagePickerManager.h"
#include "Platform/Bundle.h"
#include "Platform/media/ALAsset.h"
#include "Platform/media/PHAsset.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/UIImage.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class ImagePickerFixture : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        library = platform::media::PhotoLibrary::shared();
        platform::Bundle::setInfoValue("CFBundleDisplayName", "家校通");
    }

    // The system version decides the back end; set it before the manager is made.
    static void useSystemVersion(const std::string& version) { platform::Device::setSystemVersion(version); }

    std::shared_ptr<MISImagePickerManager> manager() { return MISImagePickerManager::defaultManager(); }

    // Loads the albums and waits for the completion on the main loop.
    bool loadAlbums() {
        bool done = false;
        manager()->fetchAlbumsWithCompletion([&done] { done = true; });
        return runUntil([&done] { return done; });
    }

    static std::vector<std::string> titles(const MISImagePickerManager::Albums& albums) {
        std::vector<std::string> out;
        for (const auto& a : albums) out.push_back(a->title);
        return out;
    }

    // The library item behind an asset of either back end ("" for anything else).
    static std::string itemOf(const std::any& asset) {
        if (const auto* ph = std::any_cast<std::shared_ptr<platform::media::PHAsset>>(&asset))
            return (*ph)->localIdentifier;
        if (const auto* al = std::any_cast<std::shared_ptr<platform::media::ALAsset>>(&asset))
            return (*al)->identifierInternal();
        return {};
    }

    // The one album of a fresh library holding these pictures, as the manager lists its
    // assets (library items in album order when the dates rise).
    std::vector<std::any> assetsOfOnlyAlbum() {
        EXPECT_TRUE(loadAlbums());
        EXPECT_EQ(manager()->albums.size(), 1u);
        return manager()->albums.empty() ? std::vector<std::any>{} : manager()->albums[0]->assets;
    }

    std::shared_ptr<platform::media::PhotoLibrary> library;
};

} // namespace testsupport
