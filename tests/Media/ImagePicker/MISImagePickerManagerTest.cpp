// The picker's albums and pictures over the fake photo library, through Photos (system
// version 9.3) and the assets library (7.1), and the album cache across launch, memory
// warnings, library changes and returns to the foreground.
#include "Media/ImagePicker/ImagePickerFixture.h"

#include "Platform/DispatchQueue.h"
#include "Platform/Paths.h"
#include "Platform/media/ALAssetsLibrary.h"
#include "Platform/media/PHImageManager.h"
#include "Platform/media/PHPhotoLibrary.h"
#include "Platform/ui/UIApplication.h"

#include <optional>

using platform::media::LibraryImageRequest;
using platform::ui::CGSize;
using platform::ui::UIImage;

namespace {

// Tests drive one picker manager over the fixture's `library`. System version, authorization and
// albums are set before `manager()` is first used, because what the manager does when it is made
// can depend on them.
class MISImagePickerManagerTest : public testsupport::ImagePickerFixture {
protected:
    // A picture whose size tells which one it is.
    static std::string picture(int w, int h) { return testsupport::redPNG(w, h); }

    // An album of two pictures, so a load has something to cache.
    void oneAlbum() {
        const auto roll = library->addAlbum("相机胶卷", 2, 209);
        library->addPhoto(roll, picture(40, 30), 1);
        library->addPhoto(roll, picture(30, 40), 2);
    }

    // Real time for work that would have been started on the global queue: used only where
    // a test checks that something does not happen.
    static void settleBackgroundWork() { runUntil([] { return false; }, 0.3); }
};

// Adds nothing of its own: `launch()` takes a delegate, and these tests care only about what the
// manager does at launch.
struct LaunchDelegate : platform::ui::UIApplicationDelegate {};

TEST_F(MISImagePickerManagerTest, PhotosListsSmartAlbumsWithPicturesFirstThenTheUsersNonEmptyAlbums) {
    useSystemVersion("9.3");
    library->setAuthorizationStatus(3);
    // Added newest first, so only sorting gives the oldest first.
    auto addPictures = [&](const std::string& album) {
        library->addPhoto(album, picture(100, 300), 300);
        library->addPhoto(album, picture(300, 100), 100); // the oldest
        library->addVideo(album, picture(64, 64), 200, 10);
    };
    // All five smart albums get the same three items, yet only 209 and 211 are in the expected
    // titles. So having pictures is not enough for a smart album: its subtype decides too. The
    // album 206 and the user's "空" get no items and must be missing as well.
    for (int64_t subtype : {209, 202, 208, 211, 212}) addPictures(library->addAlbum("smart " + std::to_string(subtype), 2, subtype));
    library->addAlbum("最近添加", 2, 206);
    const auto userAlbum = library->addAlbum("班级", 1, 2);
    addPictures(userAlbum);
    library->addAlbum("空", 1, 2);

    bool onMain = false;
    bool done = false;
    manager()->fetchAlbumsWithCompletion([&] {
        onMain = platform::isMainThread();
        // Set last, so that once the wait sees `done`, `onMain` already holds the thread the
        // completion ran on.
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(onMain);
    const auto& albums = manager()->albums;
    EXPECT_EQ(titles(albums), (std::vector<std::string>{"smart 209", "smart 211", "班级"}));

    // Kept in the order they were added, with dates 300, 100 and 200. Oldest first is therefore
    // items[1], items[2], items[0], and the movie takes its place by date among the pictures
    // instead of going to the end.
    const auto items = library->album(userAlbum)->items; // newest, oldest, movie
    for (const auto& album : albums) {
        ASSERT_EQ(album->assets.size(), 3u) << album->title;
        ASSERT_TRUE(album->posterImage) << album->title;
        // The poster is the oldest picture (300 × 100), fitted into 110 × 110 pixels.
        EXPECT_EQ(album->posterImage->pixelWidth(), 110) << album->title;
        // The scale is 110 / 300, so the height is 100 × 0.367 = 36.7, rounded to 37. A poster
        // made from the newest picture (100 × 300) would come out 37 wide and 110 high, so these
        // two sizes also tell which picture was used.
        EXPECT_EQ(album->posterImage->pixelHeight(), 37) << album->title;
    }
    EXPECT_EQ(itemOf(albums[2]->assets[0]), items[1]->identifier);
    EXPECT_EQ(itemOf(albums[2]->assets[1]), items[2]->identifier);
    EXPECT_EQ(itemOf(albums[2]->assets[2]), items[0]->identifier);

    // Albums that are left out must cost no request. The poster requests block until they have a
    // result, which is why they have to run off the main thread while the completion still arrives
    // on it.
    const auto requests = library->imageRequests();
    ASSERT_EQ(requests.size(), 3u); // one poster per listed album
    for (const LibraryImageRequest& r : requests) {
        EXPECT_EQ(r.targetSize, (CGSize{110, 110}));
        EXPECT_EQ(r.contentMode, 0);
        EXPECT_EQ(r.deliveryMode, 2);
        EXPECT_TRUE(r.synchronous);
        EXPECT_FALSE(r.onMainThread);
    }
}

TEST_F(MISImagePickerManagerTest, AssetsLibraryListsEveryGroupEmptyOnesToo) {
    useSystemVersion("7.1");
    library->setAuthorizationStatus(3);
    const auto roll = library->addAlbum("相机胶卷", 2, 209);
    // The later date goes in first, so the group's order and the date order differ: sorting, as
    // the Photos path does, would swap the two assets checked below.
    library->addPhoto(roll, picture(300, 100), 300);
    library->addPhoto(roll, picture(100, 300), 100);
    library->addAlbum("空", 1, 2);
    ASSERT_TRUE(loadAlbums());
    const auto& albums = manager()->albums;
    EXPECT_EQ(titles(albums), (std::vector<std::string>{"相机胶卷", "空"}));
    ASSERT_EQ(albums[0]->assets.size(), 2u);
    // The group's order, not sorted by date.
    const auto items = library->album(roll)->items;
    EXPECT_EQ(itemOf(albums[0]->assets[0]), items[0]->identifier);
    EXPECT_EQ(itemOf(albums[0]->assets[1]), items[1]->identifier);
    ASSERT_TRUE(albums[0]->posterImage); // the group's own poster
    EXPECT_TRUE(albums[1]->assets.empty());
    // A group without pictures stays in the list with a null poster, so whoever shows the albums
    // has to cope with both an empty `assets` and no image.
    EXPECT_EQ(albums[1]->posterImage, nullptr);
}

TEST_F(MISImagePickerManagerTest, AFailedAssetsLibraryEnumerationLeavesNoAlbumsAndStillAnswersOnMain) {
    useSystemVersion("7.1");
    library->setAuthorizationStatus(3);
    oneAlbum();
    // A good load comes first, so that the failing one has an album to remove. Starting from an
    // empty list, the last check would pass even if a failure left old albums in place.
    ASSERT_TRUE(loadAlbums());
    ASSERT_EQ(manager()->albums.size(), 1u);
    library->setGroupEnumerationFails(true);
    bool done = false, onMain = false;
    manager()->fetchAlbumsWithCompletion([&] {
        onMain = platform::isMainThread();
        done = true;
    });
    ASSERT_TRUE(runUntil([&] { return done; }));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(manager()->albums.empty());
}

TEST_F(MISImagePickerManagerTest, APhotosPreviewPictureComesTwiceAndTheThumbnailOnce) {
    useSystemVersion("9.3");
    library->setAuthorizationStatus(3);
    const auto roll = library->addAlbum("相机胶卷", 2, 209);
    library->addPhoto(roll, picture(1500, 1000), 1);
    const auto asset = assetsOfOnlyAlbum().at(0);
    // Loading the albums has already made poster requests. Counting from here lets the checks at
    // the end pick out the two made by this test.
    const size_t before = library->imageRequests().size();

    std::vector<std::shared_ptr<UIImage>> preview, thumbnails;
    std::vector<bool> onMain;
    manager()->fetchImageForAsset(asset, [&](std::shared_ptr<UIImage> image) {
        preview.push_back(image);
        onMain.push_back(platform::isMainThread());
    });
    manager()->fetchThumbnailForAsset(asset, CGSize{150, 150}, [&](std::shared_ptr<UIImage> image) {
        thumbnails.push_back(image);
    });
    // Neither answer may come inside the call on this path: callers get control back first, and
    // the pictures arrive once the queues are drained.
    EXPECT_TRUE(preview.empty() && thumbnails.empty());
    drain();
    ASSERT_EQ(preview.size(), 2u); // a quick one, then the final one at the screen's size in points
    EXPECT_LT(preview[0]->pixelWidth(), preview[1]->pixelWidth());
    // 1500 × 1000 is fitted into 375 × 667 at 0.25, giving 375 × 250. Filling the height instead
    // would make it about 1000 wide.
    EXPECT_EQ(preview[1]->pixelWidth(), 375);
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
    ASSERT_EQ(thumbnails.size(), 1u);
    EXPECT_EQ(thumbnails[0]->pixelWidth(), 150);

    const auto requests = library->imageRequests();
    // The preview's two pictures come from a single request: with delivery mode 0 the handler runs
    // twice, with mode 1 once. A preview handler must therefore accept a second picture that
    // replaces the first.
    ASSERT_EQ(requests.size(), before + 2);
    EXPECT_EQ(requests[before].targetSize, (CGSize{375, 667}));
    EXPECT_EQ(requests[before].deliveryMode, 0);
    EXPECT_FALSE(requests[before].synchronous);
    EXPECT_EQ(requests[before + 1].targetSize, (CGSize{150, 150}));
    EXPECT_EQ(requests[before + 1].deliveryMode, 1);
    EXPECT_FALSE(requests[before + 1].synchronous);
}

TEST_F(MISImagePickerManagerTest, AnAssetsLibraryPreviewIsTheThumbnailAtOnceThenTheFullScreenImageOnMain) {
    useSystemVersion("7.1");
    library->setAuthorizationStatus(3);
    const auto roll = library->addAlbum("相机胶卷", 2, 209);
    library->addPhoto(roll, picture(1500, 1000), 1);
    const auto asset = assetsOfOnlyAlbum().at(0);

    std::vector<std::shared_ptr<UIImage>> preview, thumbnails;
    std::vector<bool> onMain;
    manager()->fetchImageForAsset(asset, [&](std::shared_ptr<UIImage> image) {
        preview.push_back(image);
        onMain.push_back(platform::isMainThread());
    });
    // Checked before anything runs the main queue, so the first picture can only have been handed
    // over inside the call itself. Callers on this path must be ready for their handler to run
    // before `fetchImageForAsset` returns.
    ASSERT_EQ(preview.size(), 1u); // at once
    EXPECT_EQ(preview[0]->pixelWidth(), 150);
    ASSERT_TRUE(runUntil([&] { return preview.size() == 2; }));
    // 1500 × 1000 at 0.5. The screen is 375 points and 750 pixels wide, so this picture has twice
    // the width of the final one on the Photos path.
    EXPECT_EQ(preview[1]->pixelWidth(), 750); // fitted into the screen's pixels
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));

    // Asks for 10 × 10 on purpose: a width of 150 in the answer shows that the size was passed
    // over.
    manager()->fetchThumbnailForAsset(asset, CGSize{10, 10}, [&](std::shared_ptr<UIImage> image) {
        thumbnails.push_back(image);
    });
    ASSERT_EQ(thumbnails.size(), 1u); // at once; the target size is not used
    EXPECT_EQ(thumbnails[0]->pixelWidth(), 150);
}

TEST_F(MISImagePickerManagerTest, AnythingButAnAssetGetsNoAnswer) {
    library->setAuthorizationStatus(3);
    int calls = 0;
    // Three ways of not being an asset: another type, no value at all, and the right type holding
    // a null pointer. The last one passes a type check, so the pointer has to be tested as well.
    for (const std::any& notAnAsset : {std::any(std::string("a text")), std::any(),
                                       std::any(std::shared_ptr<platform::media::PHAsset>())}) {
        manager()->fetchImageForAsset(notAnAsset, [&](std::shared_ptr<UIImage>) { ++calls; });
        manager()->fetchThumbnailForAsset(notAnAsset, CGSize{10, 10}, [&](std::shared_ptr<UIImage>) { ++calls; });
    }
    // A count of 0 straight after the calls would prove little, since answers may come later. The
    // wait gives stray work time to show itself while `calls` is still alive.
    settleBackgroundWork();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(library->imageRequests().empty());
}

// ---- The album cache ----

TEST_F(MISImagePickerManagerTest, LaunchLoadsTheAlbumsOnlyWhenAccessIsAlreadyGranted) {
    for (int64_t status : {3, 0}) {
        restartApp();
        // Fetched anew after each restart, and before the setup, so that the status and the album
        // go into the library the restarted program uses and not into the one from the round
        // before.
        library = platform::media::PhotoLibrary::shared();
        useSystemVersion("9.3");
        library->setAuthorizationStatus(status);
        oneAlbum();
        // Has to run before `launch()`: afterwards the launch would already be over and nothing
        // would load the albums.
        MISImagePickerManager::load(); // before the application launches, as the program's entry does
        platform::ui::UIApplication::sharedApplication()->launch(std::make_shared<LaunchDelegate>());
        if (status == 3) {
            // The load goes on after `launch()` returns, so the result is waited for. With status
            // 0 there is nothing to wait for, hence the fixed pause in the other branch.
            EXPECT_TRUE(runUntil([&] { return manager()->albums.size() == 1; }));
        } else {
            settleBackgroundWork();
            EXPECT_TRUE(manager()->albums.empty());
            EXPECT_EQ(library->questionsAsked(), 0); // nobody is asked at launch
        }
    }
}

TEST_F(MISImagePickerManagerTest, AMemoryWarningEmptiesTheCacheAndTheForegroundFillsItAgain) {
    for (const char* version : {"9.3", "7.1"}) {
        restartApp();
        library = platform::media::PhotoLibrary::shared();
        useSystemVersion(version);
        library->setAuthorizationStatus(3);
        oneAlbum();
        ASSERT_TRUE(loadAlbums()) << version;
        auto app = platform::ui::UIApplication::sharedApplication();
        // The next line reads the cache with no wait between, so a memory warning has to empty it
        // before the call returns.
        app->receiveMemoryWarning();
        EXPECT_TRUE(manager()->albums.empty()) << version;
        app->launch(std::make_shared<LaunchDelegate>());
        ASSERT_TRUE(runUntil([&] { return !manager()->albums.empty(); })) << version;
        // Empties what the launch has just loaded. Without this second warning the album would
        // still be cached, and the last check would pass without the foreground loading anything.
        app->receiveMemoryWarning();
        app->enterBackground();
        app->enterForeground();
        EXPECT_TRUE(runUntil([&] { return manager()->albums.size() == 1; })) << version;
    }
}

TEST_F(MISImagePickerManagerTest, ABackgroundChangeEmptiesTheCacheOnlyWhenTheMainThreadRuns) {
    for (const char* version : {"9.3", "7.1"}) {
        restartApp();
        library = platform::media::PhotoLibrary::shared();
        useSystemVersion(version);
        library->setAuthorizationStatus(3);
        oneAlbum();
        ASSERT_TRUE(loadAlbums()) << version;
        library->change(); // delivered off the main thread before it returns
        // The change has already been delivered on another thread, yet the album is still there:
        // the emptying is queued for the main thread and happens in `drain()`. Code on the main
        // thread can thus go through `albums` without the vector changing under it.
        EXPECT_EQ(manager()->albums.size(), 1u) << version;
        drain();
        EXPECT_TRUE(manager()->albums.empty()) << version;
    }
}

TEST_F(MISImagePickerManagerTest, AccessGrantedByTheAnswerAlsoLetsChangesEmptyTheCache) {
    useSystemVersion("9.3");
    library->setAuthorizationStatus(0);
    library->setAuthorizationAnswer(3);
    oneAlbum();
    // Order matters: the manager has to exist before access is granted. One made afterwards could
    // register its observer at once, and the path through the answer would go untested.
    manager(); // made while access is undecided: no change observer yet
    EXPECT_EQ(platform::media::PHPhotoLibrary::sharedPhotoLibrary()->changeObserverCount(), 0u);
    bool allowed = false;
    manager()->albumAuthorizationWithAvailableCompletion([&] { allowed = true; });
    ASSERT_TRUE(runUntil([&] { return allowed; }));
    ASSERT_TRUE(loadAlbums());
    ASSERT_EQ(manager()->albums.size(), 1u);
    // The observer count was 0 before the question, so the cache can only be emptied here if the
    // granted answer led to one being registered.
    library->change();
    drain();
    EXPECT_TRUE(manager()->albums.empty());
}

TEST_F(MISImagePickerManagerTest, TheLibraryIsOneObjectAndMoviesGoToTheTemporaryFolderUntilSet) {
    EXPECT_EQ(manager()->library(), manager()->library());
    EXPECT_TRUE(manager()->library());
    EXPECT_EQ(manager()->defaultCachePath(), platform::paths::temporary());
    manager()->setDefaultCachePath(root() + "/Videos");
    EXPECT_EQ(manager()->defaultCachePath(), root() + "/Videos");
    // A new manager holds 0 here until someone sets a duration.
    EXPECT_EQ(manager()->videoMaximumDuration, 0);
    EXPECT_EQ(MISImagePickerManager::defaultManager(), manager());
}

} // namespace
