// The fake photo library behind both of the platform's library interfaces: what each
// interface lists, how pictures are fitted and delivered, on which thread, and how
// access, failures and changes reach the caller.
#include "support/AppFixture.h"
#include "support/Pictures.h"

#include "Platform/DispatchQueue.h"
#include "Platform/NotificationCenter.h"
#include "Platform/media/ALAsset.h"
#include "Platform/media/ALAssetsGroup.h"
#include "Platform/media/ALAssetsLibrary.h"
#include "Platform/media/AVCaptureDevice.h"
#include "Platform/media/PHAsset.h"
#include "Platform/media/PHAssetCollection.h"
#include "Platform/media/PHImageManager.h"
#include "Platform/media/PHPhotoLibrary.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/UIImage.h"

#include <atomic>
#include <string>
#include <vector>

using namespace platform::media;
using platform::ui::CGSize;
using platform::ui::UIImage;

namespace {

// Shared set-up for these tests: access is granted before each test body starts, so a test about
// refusal or an undecided state sets its own status first.
class PhotoLibraryTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        // The base set-up runs before the shared library is fetched. Status 3 is the allowed one,
        // so the listing tests get albums without any question being asked.
        AppFixture::SetUp();
        library = PhotoLibrary::shared();
        library->setAuthorizationStatus(3);
    }

    // Reduces a fetch result to its titles in result order, so one vector comparison checks
    // content, count and order together.
    std::vector<std::string> titles(const PHFetchResult<PHAssetCollection>& result) {
        std::vector<std::string> out;
        for (const auto& c : result) out.push_back(c->localizedTitle);
        return out;
    }

    // Finds the album by identifier among the collections of type album and hands back its first
    // asset. The album must already hold one. A smart album's identifier is not found here and
    // gives null, since only the album type is searched.
    std::shared_ptr<PHAsset> onlyAsset(const std::string& album) {
        for (const auto& c : PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionTypeAlbum,
                                                                              PHAssetCollectionSubtypeAny))
            if (c->localIdentifier == album) return PHAsset::fetchAssetsInAssetCollection(c).at(0);
        return nullptr;
    }

    // One call of an image request's result block, kept for checking after the main queue has run:
    // the picture, which may be null, whether it was marked as a preliminary one, and whether the
    // call came on the main thread.
    struct Delivery {
        std::shared_ptr<UIImage> image;
        bool degraded = false;
        bool onMain = false;
    };

    // Belongs to the current app run. After restartApp it has to be fetched again, as the access
    // test below does for each case.
    std::shared_ptr<PhotoLibrary> library;
};

// Subtype 2 acts as a wildcard within the type: asking for (2, 2) lists the albums stored as 209
// and 202, and (1, 2) lists those stored as 2 and 5. Another subtype such as 202 or 5 must match
// exactly. A type with no albums gives an empty result, not a failure.
TEST_F(PhotoLibraryTest, CollectionsComeByTypeAndTheRegularSubtypeAnswersEveryOneOfTheType) {
    library->addAlbum("相机胶卷", 2, 209);
    library->addAlbum("视频", 2, 202);
    library->addAlbum("班级", 1, 2);
    library->addAlbum("同步", 1, 5);
    EXPECT_EQ(titles(PHAssetCollection::fetchAssetCollectionsWithType(2, 2)),
              (std::vector<std::string>{"相机胶卷", "视频"}));
    EXPECT_EQ(titles(PHAssetCollection::fetchAssetCollectionsWithType(1, 2)), (std::vector<std::string>{"班级", "同步"}));
    EXPECT_EQ(titles(PHAssetCollection::fetchAssetCollectionsWithType(2, 202)), (std::vector<std::string>{"视频"}));
    EXPECT_EQ(titles(PHAssetCollection::fetchAssetCollectionsWithType(1, 5)), (std::vector<std::string>{"同步"}));
    EXPECT_TRUE(PHAssetCollection::fetchAssetCollectionsWithType(3, 2).empty());
}

// The three items are added with the dates 300, 100 and 200, so the order of adding differs from
// both sorted orders and no expectation can pass by accident. Photos and movies are sorted
// together by the same key.
TEST_F(PhotoLibraryTest, AssetsKeepTheAlbumsOrderUnlessSortedByCreationDate) {
    const auto album = library->addAlbum("班级", 1, 2);
    const auto newer = library->addPhoto(album, testsupport::redPNG(2, 2), 300);
    // A movie may be added without picture bytes; its type, date and duration are still listed.
    const auto movie = library->addVideo(album, "", 100, 12.5);
    const auto older = library->addPhoto(album, testsupport::redPNG(2, 2), 200);
    const auto collection = PHAssetCollection::fetchAssetCollectionsWithType(1, 2).at(0);

    auto ids = [](const PHFetchResult<PHAsset>& r) {
        std::vector<std::string> out;
        for (const auto& a : r) out.push_back(a->localIdentifier);
        return out;
    };
    EXPECT_EQ(ids(PHAsset::fetchAssetsInAssetCollection(collection)), (std::vector<std::string>{newer, movie, older}));
    // The flag beside the key means ascending: true gives 100, 200, 300 and false gives 300, 200,
    // 100. The options go in by pointer, and leaving them out keeps the album's own order.
    PHFetchOptions oldestFirst{{{"creationDate", true}}};
    const auto sorted = PHAsset::fetchAssetsInAssetCollection(collection, &oldestFirst);
    EXPECT_EQ(ids(sorted), (std::vector<std::string>{movie, older, newer}));
    EXPECT_EQ(sorted[0]->mediaType, PHAssetMediaTypeVideo);
    EXPECT_EQ(sorted[0]->duration, 12.5);
    EXPECT_EQ(sorted[1]->mediaType, PHAssetMediaTypeImage);
    EXPECT_EQ(sorted[2]->creationDate.timeIntervalSince1970(), 300);
    PHFetchOptions newestFirst{{{"creationDate", false}}};
    EXPECT_EQ(ids(PHAsset::fetchAssetsInAssetCollection(collection, &newestFirst)),
              (std::vector<std::string>{newer, older, movie}));
}

// The source is 400 × 200. Fit takes the smaller of the two ratios and fill the larger: for a 100
// × 100 target these are 0.25 and 0.5, hence 100 × 50 and 200 × 100. For 1000 × 1000 the fitting
// ratio would be 2.5, but it is held at 1, so the picture keeps its own size.
TEST_F(PhotoLibraryTest, PicturesFitTheTargetAndAreNeverEnlarged) {
    const auto album = library->addAlbum("班级", 1, 2);
    library->addPhoto(album, testsupport::redPNG(400, 200), 1);
    const auto asset = onlyAsset(album);
    PHImageRequestOptions sync;
    sync.deliveryMode = PHImageRequestOptionsDeliveryModeHighQualityFormat;
    // A synchronous request calls its block before it returns, which is why the loop can read the
    // captured picture at once, without draining the main queue.
    sync.synchronous = true;

    struct Case {
        CGSize target;
        int64_t mode;
        int w, h;
    };
    const Case cases[] = {
        {{100, 100}, PHImageContentModeAspectFit, 100, 50},
        {{100, 100}, PHImageContentModeAspectFill, 200, 100},
        {{1000, 1000}, PHImageContentModeAspectFit, 400, 200},
        {{-1, -1}, PHImageContentModeAspectFit, 400, 200}, // the full size
    };
    for (const auto& c : cases) {
        std::shared_ptr<UIImage> got;
        PHImageManager::defaultManager()->requestImageForAsset(asset, c.target, c.mode, sync,
                                                              [&](const auto& image, const auto&) { got = image; });
        ASSERT_TRUE(got) << c.target.width;
        EXPECT_EQ(got->pixelWidth(), c.w) << c.target.width << " mode " << c.mode;
        EXPECT_EQ(got->pixelHeight(), c.h) << c.target.width << " mode " << c.mode;
    }
    // The library logs each image request in the order made, so entry 0 is the first case (fit)
    // and entry 1 the second (fill). This shows what the caller asked for, apart from what was
    // delivered.
    const auto requests = library->imageRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].item, asset->localIdentifier);
    EXPECT_EQ(requests[0].targetSize, (CGSize{100, 100}));
    EXPECT_EQ(requests[1].contentMode, PHImageContentModeAspectFill);
    EXPECT_EQ(requests[0].deliveryMode, PHImageRequestOptionsDeliveryModeHighQualityFormat);
    EXPECT_TRUE(requests[0].synchronous);
    EXPECT_TRUE(requests[0].onMainThread);
}

// The default options deliver twice: first a degraded picture, then the final one. Fitting 400 ×
// 200 into 200 × 200 gives 200 × 100 for the final picture, and the preliminary one is 50 × 25, a
// quarter of that on each side. High quality mode delivers once, and an item without a picture
// still gets one call, with a null image.
TEST_F(PhotoLibraryTest, AsynchronousRequestsAnswerOnMainOpportunisticOnesTwice) {
    const auto album = library->addAlbum("班级", 1, 2);
    library->addPhoto(album, testsupport::redPNG(400, 200), 1);
    const auto asset = onlyAsset(album);
    // Added after the first asset was picked up; its empty bytes make it an item that is listed
    // but has no picture to deliver.
    const auto none = library->addPhoto(album, "", 2);

    std::vector<Delivery> opportunistic, highQuality, missing;
    // Builds a result block that appends to the given list. The block holds a reference, so the
    // three lists have to live until the queue has been drained.
    auto into = [](std::vector<Delivery>& list) {
        return [&list](const std::shared_ptr<UIImage>& image, const std::map<std::string, std::any>& info) {
            // The degraded key may be absent from the info, which counts as a final picture. When
            // present it must hold a bool, or any_cast throws.
            const auto it = info.find(std::string(PHImageResultIsDegradedKey));
            list.push_back({image, it != info.end() && std::any_cast<bool>(it->second), platform::isMainThread()});
        };
    };
    PHImageRequestOptions options;
    PHImageManager::defaultManager()->requestImageForAsset(asset, CGSize{200, 200}, PHImageContentModeAspectFit,
                                                          options, into(opportunistic));
    options.deliveryMode = PHImageRequestOptionsDeliveryModeHighQualityFormat;
    PHImageManager::defaultManager()->requestImageForAsset(asset, CGSize{200, 200}, PHImageContentModeAspectFit,
                                                          options, into(highQuality));
    // An asset made by hand with nothing but the identifier is enough for a request, because the
    // picture is looked up by it.
    auto withoutPicture = std::make_shared<PHAsset>();
    withoutPicture->localIdentifier = none;
    PHImageManager::defaultManager()->requestImageForAsset(withoutPicture, CGSize{200, 200},
                                                          PHImageContentModeAspectFit, options, into(missing));
    EXPECT_TRUE(opportunistic.empty() && highQuality.empty() && missing.empty()); // nothing before main runs
    drain();

    ASSERT_EQ(opportunistic.size(), 2u);
    EXPECT_TRUE(opportunistic[0].degraded);
    EXPECT_EQ(opportunistic[0].image->pixelWidth(), 50);
    EXPECT_EQ(opportunistic[0].image->pixelHeight(), 25);
    EXPECT_FALSE(opportunistic[1].degraded);
    EXPECT_EQ(opportunistic[1].image->pixelWidth(), 200);
    ASSERT_EQ(highQuality.size(), 1u);
    EXPECT_EQ(highQuality[0].image->pixelWidth(), 200);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].image, nullptr);
    for (const auto* list : {&opportunistic, &highQuality, &missing})
        for (const auto& d : *list) EXPECT_TRUE(d.onMain);
}

// The group block is called once for each album and then once with null, which is how a caller
// learns that the listing is complete. Groups arrive later on the main thread, while the assets
// inside a group are listed synchronously, with a null asset and a special index as their end
// mark.
TEST_F(PhotoLibraryTest, AssetsLibraryListsEveryAlbumOnMainThenEndsWithoutAGroup) {
    const auto roll = library->addAlbum("相机胶卷", 2, 209);
    library->addPhoto(roll, testsupport::redPNG(600, 300), 1);
    library->addPhoto(roll, testsupport::redPNG(2000, 4000), 2);
    library->addAlbum("空", 1, 2);

    std::vector<std::shared_ptr<ALAssetsGroup>> groups;
    int ends = 0;
    bool allOnMain = true;
    ALAssetsLibrary::create()->enumerateGroupsWithTypes(
        ALAssetsGroupAll,
        [&](const std::shared_ptr<ALAssetsGroup>& group, bool&) {
            allOnMain = allOnMain && platform::isMainThread();
            if (group)
                groups.push_back(group);
            else
                ++ends;
        },
        [](const std::string& error) { ADD_FAILURE() << error; });
    EXPECT_TRUE(groups.empty()); // asynchronous
    drain();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(std::any_cast<std::string>(groups[0]->valueForProperty(ALAssetsGroupPropertyName)), "相机胶卷");
    // The older interface has its own group types: the smart album with subtype 209 appears as
    // saved photos, and an ordinary album as a plain album group. An empty album is still listed,
    // only without a poster.
    EXPECT_EQ(std::any_cast<int64_t>(groups[0]->valueForProperty(ALAssetsGroupPropertyType)),
              int64_t(ALAssetsGroupSavedPhotos));
    EXPECT_EQ(std::any_cast<int64_t>(groups[1]->valueForProperty(ALAssetsGroupPropertyType)), int64_t(ALAssetsGroupAlbum));
    EXPECT_EQ(groups[1]->posterImage(), nullptr);
    // The poster is the newest picture's thumbnail.
    ASSERT_TRUE(groups[0]->posterImage());
    // Height 150 belongs to the 2000 × 4000 picture dated 2. The older 600 × 300 one has an aspect
    // thumbnail only 75 high, as checked further down, so a poster taken from the wrong picture
    // would show.
    EXPECT_EQ(groups[0]->posterImage()->pixelHeight(), 150);

    std::vector<std::shared_ptr<ALAsset>> assets;
    std::vector<int64_t> indexes;
    groups[0]->enumerateAssetsUsingBlock([&](const std::shared_ptr<ALAsset>& asset, int64_t index, bool&) {
        assets.push_back(asset);
        indexes.push_back(index);
    });
    // No drain comes between the enumeration and this check: the block has already run for both
    // assets and for the end mark.
    EXPECT_EQ(indexes, (std::vector<int64_t>{0, 1, ALAssetsGroupEnumerationEnd}));
    ASSERT_EQ(assets.size(), 3u);
    EXPECT_EQ(assets[2], nullptr);
    EXPECT_EQ(std::any_cast<std::string>(assets[0]->valueForProperty(ALAssetPropertyType)), "ALAssetTypePhoto");
    const auto thumb = assets[0]->aspectRatioThumbnail();
    // The thumbnail's longer side is 150, so 600 × 300 is scaled by 0.25 to 150 × 75.
    EXPECT_EQ(thumb->pixelWidth(), 150);
    EXPECT_EQ(thumb->pixelHeight(), 75);
    // Full screen: fitted into the screen's 750 × 1334 pixels, never enlarged.
    EXPECT_EQ(assets[0]->defaultRepresentation()->fullScreenImage()->pixelWidth(), 600);
    const auto tall = assets[1]->defaultRepresentation()->fullScreenImage();
    // For 2000 × 4000 the ratios are 0.375 across and 0.3335 down; the smaller one wins and gives
    // 667 × 1334. The 600 × 300 picture above would need a ratio of 1.25, so it stays 600 wide.
    EXPECT_EQ(tall->pixelWidth(), 667);
    EXPECT_EQ(tall->pixelHeight(), 1334);
}

// Only status 0 leads to a question, and the answer then decides. The restricted case has an
// allowing answer prepared on purpose: the listing must fail without ever using it. The last case
// shows that a listing can fail although access is granted.
TEST_F(PhotoLibraryTest, AssetsLibraryEnumerationAsksWhenUndecidedAndFailsWithoutAccessOrWhenSetTo) {
    struct Case {
        const char* name;
        int64_t status, answer;
        bool fails;
        bool expectFailure;
        int questions;
    };
    const Case cases[] = {
        {"undecided, then allowed", 0, 3, false, false, 1},
        {"undecided, then denied", 0, 2, false, true, 1},
        {"restricted", 1, 3, false, true, 0},
        {"allowed but failing", 3, 3, true, true, 0},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh run, so the question count and the albums of the case
        // before do not carry over. The shared library has to be fetched again before it is set
        // up.
        restartApp();
        library = PhotoLibrary::shared();
        library->addAlbum("空", 1, 2);
        library->setAuthorizationStatus(c.status);
        library->setAuthorizationAnswer(c.answer);
        library->setGroupEnumerationFails(c.fails);
        int groups = 0, failures = 0;
        ALAssetsLibrary::create()->enumerateGroupsWithTypes(
            ALAssetsGroupAll, [&](const auto&, bool&) { ++groups; },
            [&](const std::string&) { failures += platform::isMainThread() ? 1 : 100; });
        drain();
        EXPECT_EQ(failures, c.expectFailure ? 1 : 0) << c.name;
        EXPECT_EQ(groups, c.expectFailure ? 0 : 2) << c.name; // the album, then the end
        EXPECT_EQ(library->questionsAsked(), c.questions) << c.name;
    }
}

// Two requests are made while the status is undecided, yet the user is asked once and both blocks
// receive the denial. The answer then stands as the status that both library interfaces report.
TEST_F(PhotoLibraryTest, TheAccessQuestionIsAskedOnceAndAnsweredOffMain) {
    library->setAuthorizationStatus(0);
    library->setAuthorizationAnswer(2);
    // The blocks run off the main thread while the test thread polls these values, so they are
    // atomic.
    std::atomic<int> answers{0};
    std::atomic<int64_t> last{-1};
    std::atomic<bool> offMain{true};
    for (int i = 0; i < 2; ++i)
        PHPhotoLibrary::requestAuthorization([&](PHAuthorizationStatus status) {
            last = status;
            offMain = offMain && !platform::isMainThread();
            // Counted last, so once the wait sees two answers the status and thread flag of both
            // calls are already stored.
            ++answers;
        });
    ASSERT_TRUE(runUntil([&] { return answers == 2; }));
    EXPECT_EQ(last, 2);
    EXPECT_TRUE(offMain);
    EXPECT_EQ(library->questionsAsked(), 1);
    EXPECT_EQ(PHPhotoLibrary::authorizationStatus(), PHAuthorizationStatusDenied);
    EXPECT_EQ(ALAssetsLibrary::authorizationStatus(), ALAuthorizationStatusDenied); // one setting for both
}

// Counts change calls and remembers whether any of them came on the main thread: the flag starts
// true and, once false, stays false. The members are atomic because the calls come from another
// thread than the one that reads them.
struct CountingObserver : PHPhotoLibraryChangeObserver {
    void photoLibraryDidChange(const PHChange&) override {
        ++changes;
        offMain = offMain && !platform::isMainThread();
    }
    std::atomic<int> changes{0};
    std::atomic<bool> offMain{true};
};

// Registering the same observer twice still gives one call per change. The counts are read
// straight after change returns, with no waiting, so both the observer and the notification must
// have been served by then, although on another thread.
TEST_F(PhotoLibraryTest, ChangesReachObserversAndTheNotificationOffMainBeforeChangeReturns) {
    auto observer = std::make_shared<CountingObserver>();
    PHPhotoLibrary::sharedPhotoLibrary()->registerChangeObserver(observer);
    PHPhotoLibrary::sharedPhotoLibrary()->registerChangeObserver(observer); // once is enough
    std::atomic<int> notes{0};
    std::atomic<bool> noteOffMain{true};
    platform::NotificationCenter::defaultCenter().addObserver(this, ALAssetsLibraryChangedNotification,
                                                              [&](const platform::Notification&) {
                                                                  ++notes;
                                                                  noteOffMain = noteOffMain && !platform::isMainThread();
                                                              });
    library->change();
    EXPECT_EQ(observer->changes, 1);
    EXPECT_TRUE(observer->offMain);
    EXPECT_EQ(notes, 1);
    EXPECT_TRUE(noteOffMain);

    PHPhotoLibrary::sharedPhotoLibrary()->unregisterChangeObserver(observer);
    // A further change after unregistering leaves the observer's count at 1, and the library holds
    // no observer any more, so one unregister undoes both registrations.
    library->change();
    EXPECT_EQ(observer->changes, 1);
    EXPECT_EQ(PHPhotoLibrary::sharedPhotoLibrary()->changeObserverCount(), 0u);
}

// Denying video leaves audio undecided, since each media type has its own setting. A restart puts
// video back to undecided, so a setting does not leak into the next run.
TEST_F(PhotoLibraryTest, CameraAccessIsSetPerMediaTypeAndStartsUndecided) {
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusNotDetermined);
    AVCaptureDevice::setAuthorizationStatusForMediaType(AVMediaTypeVideo, 2);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusDenied);
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeAudio), AVAuthorizationStatusNotDetermined);
    restartApp();
    EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo), AVAuthorizationStatusNotDetermined);
}

// Fixes the shape of the sample content that other code may rely on: four items in the roll with
// the movie last, two in the second album and none in the third.
TEST_F(PhotoLibraryTest, TheAppsOwnLibraryHasPicturesInTwoAlbumsAMovieInTheRollAndOneEmptyAlbum) {
    library->fillWithSampleAlbums();
    const auto albums = library->albums();
    ASSERT_EQ(albums.size(), 3u);
    EXPECT_EQ(albums[0].type, 2);
    EXPECT_EQ(albums[0].subtype, 209);
    ASSERT_EQ(albums[0].items.size(), 4u);
    EXPECT_TRUE(albums[0].items[3]->isVideo);
    EXPECT_EQ(albums[0].items[3]->duration, 75);
    EXPECT_EQ(albums[1].type, 1);
    EXPECT_EQ(albums[1].items.size(), 2u);
    EXPECT_EQ(albums[2].type, 1);
    EXPECT_TRUE(albums[2].items.empty());
    for (const auto& album : albums)
        for (const auto& item : album.items) {
            // The movie is checked here too: each sample item, whatever its kind, needs a picture
            // at least 480 pixels wide.
            const auto picture = library->pictureOf(item->identifier);
            ASSERT_TRUE(picture) << album.title;
            EXPECT_GE(picture->pixelWidth(), 480);
        }
}

} // namespace
