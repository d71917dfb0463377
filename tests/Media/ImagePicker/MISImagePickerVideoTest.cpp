// The manager's movie export: its length in whole seconds, the cut at the maximum, the
// file it writes, its picture, and the answer to a movie that cannot be exported.
#include "Media/ImagePicker/ImagePickerFixture.h"

#include "Platform/DispatchQueue.h"
#include "Platform/Paths.h"
#include "Platform/media/AVURLAsset.h"
#include "Platform/media/MovieFile.h"

#include <filesystem>
#include <fstream>

using namespace platform::media;

namespace {

class MISImagePickerVideoTest : public testsupport::ImagePickerFixture {
protected:
    // What the completion was given, and the thread it came on. The size starts at 0 while a
    // failure reports -1, so the failure test can't pass on an untouched default.
    struct Result {
        std::string path;
        int64_t sizeKB = 0;
        MISImagePickerManager::Image thumbnail;
        int64_t seconds = 0;
        bool onMain = false;
    };

    // Times are counted in ticks of 1/600 second. Rounding matters because 61.9 × 600 may fall
    // just short of 37140 in floating point. The file name is fixed, so a second call replaces the
    // first movie.
    std::string movieFile(double seconds) {
        MovieFile m;
        m.duration = CMTimeMake(std::llround(seconds * 600), 600);
        m.firstFrame = testsupport::redPNG(48, 27);
        const std::string path = platform::paths::temporary() + "/source.MOV";
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // nothing.
        EXPECT_TRUE(m.write(path));
        return path;
    }

    // Sets the folder and the maximum before the export starts, then runs the main loop until the
    // completion has answered. An empty optional means that no answer came, which the callers
    // check first.
    std::optional<Result> encode(const std::string& url, int64_t maximum) {
        manager()->setDefaultCachePath(platform::paths::documents());
        manager()->videoMaximumDuration = maximum;
        std::optional<Result> result;
        manager()->encodeVideoWithURL(url, [&](const std::string& path, int64_t size,
                                               const MISImagePickerManager::Image& thumb, int64_t seconds) {
            result = Result{path, size, thumb, seconds, platform::isMainThread()};
        });
        runUntil([&] { return result.has_value(); });
        return result;
    }
};

// The reported length is in whole seconds, the exported one in ticks of 1/600 second.
struct Length {
    const char* name;
    double seconds;
    int64_t reported;
    int64_t exportedTicks;
};

class VideoLengthTest : public MISImagePickerVideoTest, public ::testing::WithParamInterface<Length> {};

// 61.9 counts as 61 whole seconds, which is over 60, so the movie is cut to 60 × 600 = 36000
// ticks. 60.9 counts as 60, which is not over, so all 36540 ticks are kept although 60 is
// reported.
INSTANTIATE_TEST_SUITE_P(Lengths, VideoLengthTest,
                         ::testing::Values(Length{"ShortGoesWhole", 30, 30, 18000},
                                           Length{"JustOverIsCut", 61.9, 60, 36000},
                                           Length{"PartOfASecondOverGoesWhole", 60.9, 60, 36540}),
                         [](const ::testing::TestParamInfo<Length>& info) { return std::string(info.param.name); });

TEST_P(VideoLengthTest, TheMovieIsCutOnlyWhenItsWholeSecondsPassTheMaximum) {
    const auto result = encode(movieFile(GetParam().seconds), 60);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->onMain);
    EXPECT_EQ(result->seconds, GetParam().reported);
    EXPECT_EQ(result->path, platform::paths::documents() + "/1700000000.000000.mp4");
    const auto out = MovieFile::read(result->path);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->duration, CMTimeMake(GetParam().exportedTicks, 600));
    // The written movie takes 64 bytes a tick, and the size is cut to whole kilobytes: 36540 × 64
    // / 1024 = 2283.75 gives 2283.
    EXPECT_EQ(result->sizeKB, GetParam().exportedTicks * 64 / 1024);
    ASSERT_TRUE(result->thumbnail);
    EXPECT_EQ(result->thumbnail->size(), (platform::ui::CGSize{48, 27}));
}

TEST_F(MISImagePickerVideoTest, AMovieThatCannotBeExportedIsAnsweredWithNothing) {
    std::ofstream(platform::paths::temporary() + "/text.MOV") << "no movie";
    // One file exists but holds no movie, the other doesn't exist. Both must be answered, on the
    // main thread, with the same empty values.
    for (const std::string& url : {platform::paths::temporary() + "/text.MOV", std::string("/nowhere.MOV")}) {
        const auto result = encode(url, 60);
        ASSERT_TRUE(result) << url;
        EXPECT_TRUE(result->onMain);
        EXPECT_EQ(result->path, "") << url;
        EXPECT_EQ(result->sizeKB, -1) << url;
        EXPECT_FALSE(result->thumbnail) << url;
        EXPECT_EQ(result->seconds, 0) << url;
    }
    EXPECT_FALSE(std::filesystem::exists(platform::paths::documents() + "/1700000000.000000.mp4"));
    // Without a completion nothing is done.
    manager()->encodeVideoWithURL(movieFile(5), nullptr);
    // The condition never holds, so this simply runs the loop for 0.2 seconds, giving an export
    // started by mistake time to leave its file.
    runUntil([] { return false; }, 0.2);
    EXPECT_FALSE(std::filesystem::exists(platform::paths::documents() + "/1700000000.000000.mp4"));
}

// A sixtieth of a second is tick 10 of 600. The two-second movie has 1200 ticks and reaches it;
// the tiny one ends after a single tick, so the answer is null.
TEST_F(MISImagePickerVideoTest, TheMoviesPictureIsTakenUprightAtASixtiethOfASecond) {
    const std::string source = movieFile(2);
    const auto picture = manager()->thumbImageForVedioWithAsset(AVURLAsset::URLAssetWithURL(source));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (platform::ui::CGSize{48, 27}));
    // A movie shorter than that has no picture there.
    MovieFile tiny;
    tiny.duration = CMTimeMake(1, 600);
    tiny.firstFrame = testsupport::redPNG(4, 4);
    ASSERT_TRUE(tiny.write(platform::paths::temporary() + "/tiny.MOV"));
    EXPECT_FALSE(manager()->thumbImageForVedioWithAsset(
        AVURLAsset::URLAssetWithURL(platform::paths::temporary() + "/tiny.MOV")));
}

} // namespace
