// The stand-in's movies: the movie file, the asset over it, its pictures and its export
// on the export queue (length, size by preset, the cut of a time range, the failures).
#include "support/AppFixture.h"
#include "support/Pictures.h"
#include "support/PipeWatch.h"

#include "Platform/DispatchQueue.h"
#include "Platform/Paths.h"
#include "Platform/media/AVAssetExportSession.h"
#include "Platform/media/AVAssetImageGenerator.h"
#include "Platform/media/AVURLAsset.h"
#include "Platform/media/MovieFile.h"
#include "Platform/media/PhotoLibrary.h"
#include "Platform/ui/UIImage.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace platform::media;

namespace {

class MovieServicesTest : public testsupport::AppFixture {
protected:
    std::string path(const std::string& name) { return platform::paths::temporary() + "/" + name; }

    // A movie file of `ticks` 1/600 s starting with a 64 × 48 red frame.
    std::string movie(const std::string& name, int64_t ticks) {
        MovieFile m;
        m.duration = CMTimeMake(ticks, 600);
        m.firstFrame = testsupport::redPNG(64, 48);
        EXPECT_TRUE(m.write(path(name)));
        return path(name);
    }

    // Exports and waits for the handler, which must run on the export queue.
    bool exportNow(const std::shared_ptr<AVAssetExportSession>& session) {
        std::atomic<bool> done{false}, offMain{false};
        session->exportAsynchronouslyWithCompletionHandler([&] {
            offMain = !platform::isMainThread();
            done = true;
        });
        const bool finished = runUntil([&] { return done.load(); });
        EXPECT_TRUE(offMain.load());
        return finished;
    }

    std::shared_ptr<AVAssetExportSession> session(const std::string& source, const std::string& out,
                                                  std::string_view preset = AVAssetExportPresetMediumQuality) {
        auto s = AVAssetExportSession::exportSessionWithAsset(AVURLAsset::URLAssetWithURL(source), preset);
        s->outputURL = out;
        s->outputFileType = std::string(AVFileTypeMPEG4);
        return s;
    }
};

TEST_F(MovieServicesTest, AMovieFileKeepsItsLengthAndFirstFrameAndGrowsToTheLengthAsked) {
    MovieFile m;
    m.brand = std::string(kMovieBrandMPEG4);
    m.duration = CMTimeMake(54000, 600);
    m.firstFrame = "frame bytes";
    const std::string bytes = m.encode(4096);
    EXPECT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(bytes.substr(4, 8), "ftypmp42");
    const auto back = MovieFile::decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->brand, "mp42");
    EXPECT_EQ(back->duration, CMTimeMake(54000, 600));
    EXPECT_EQ(back->firstFrame, "frame bytes");
    // Without a length asked for, the boxes alone.
    EXPECT_LT(m.encode().size(), 100u);
    ASSERT_TRUE(m.write(path("a.mp4"), 5000));
    EXPECT_EQ(std::filesystem::file_size(path("a.mp4")), 5000u);
    EXPECT_EQ(MovieFile::read(path("a.mp4"))->duration, CMTimeMake(54000, 600));
}

struct BadMovie {
    const char* name;
    std::string bytes;
};

class MovieFileRejectsTest : public ::testing::TestWithParam<BadMovie> {};

std::string validMovieBytes() {
    MovieFile m;
    m.duration = CMTimeMake(600, 600);
    return m.encode();
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, MovieFileRejectsTest,
    ::testing::Values(BadMovie{"Empty", ""}, BadMovie{"NotBoxes", "just some text"},
                      BadMovie{"CutShort", validMovieBytes().substr(0, 30)},
                      BadMovie{"SizeBelowHeader", std::string("\0\0\0\4ftyp", 8)},
                      BadMovie{"SizePastEnd", [] {
                                   // The media data says it is longer than the file.
                                   std::string b = validMovieBytes();
                                   b.replace(b.find("mdat") - 4, 4, std::string("\0\0\x10\0", 4));
                                   return b;
                               }()},
                      BadMovie{"NoTime", std::string("\0\0\0\x10" "ftypqt  \0\0\0\0", 16)},
                      BadMovie{"ZeroTimescale", [] {
                                   std::string b = validMovieBytes();
                                   // The timescale's four bytes follow "mvhd".
                                   const size_t at = b.find("mvhd") + 4;
                                   b.replace(at, 4, std::string(4, '\0'));
                                   return b;
                               }()}),
    [](const ::testing::TestParamInfo<BadMovie>& info) { return std::string(info.param.name); });

TEST_P(MovieFileRejectsTest, IsNoMovie) { EXPECT_FALSE(MovieFile::decode(GetParam().bytes)); }

TEST_F(MovieServicesTest, AnAssetReadsItsMovieAndAFileThatIsNoneHasNoDuration) {
    auto asset = AVURLAsset::URLAssetWithURL("file://" + movie("m.MOV", 1200),
                                             {{std::string(AVURLAssetPreferPreciseDurationAndTimingKey), false}});
    EXPECT_EQ(asset->duration(), CMTimeMake(1200, 600));
    EXPECT_TRUE(asset->isExportable());
    EXPECT_FALSE(asset->options().at(std::string(AVURLAssetPreferPreciseDurationAndTimingKey)));

    std::ofstream(path("text.MOV")) << "no movie";
    for (const std::string& url : {path("text.MOV"), path("missing.MOV")}) {
        auto none = AVURLAsset::URLAssetWithURL(url);
        EXPECT_FALSE(none->duration().isValid()) << url;
        EXPECT_EQ(none->duration().timescale, 0) << url;
        EXPECT_FALSE(none->isExportable()) << url;
    }
}

TEST_F(MovieServicesTest, TheGeneratorGivesTheFirstFrameWithinTheMovieOnly) {
    auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(AVURLAsset::URLAssetWithURL(movie("m.MOV", 600)));
    CMTime actual{5, 5};
    platform::NSError error;
    auto frame = generator->copyCGImageAtTime(CMTimeMake(1, 60), &actual, &error);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), (platform::ui::CGSize{64, 48}));
    EXPECT_EQ(actual, kCMTimeZero);
    EXPECT_FALSE(generator->copyCGImageAtTime(CMTimeMake(601, 600), nullptr, &error));
    EXPECT_EQ(error.domain, "AVFoundationErrorDomain");
    EXPECT_FALSE(generator->copyCGImageAtTime(kCMTimeInvalid, nullptr, nullptr));

    // A movie without a frame, and no movie at all.
    MovieFile blank;
    blank.duration = CMTimeMake(600, 600);
    ASSERT_TRUE(blank.write(path("blank.MOV")));
    EXPECT_FALSE(AVAssetImageGenerator::assetImageGeneratorWithAsset(AVURLAsset::URLAssetWithURL(path("blank.MOV")))
                     ->copyCGImageAtTime(kCMTimeZero, nullptr, nullptr));
    EXPECT_FALSE(AVAssetImageGenerator::assetImageGeneratorWithAsset(AVURLAsset::URLAssetWithURL(path("none")))
                     ->copyCGImageAtTime(kCMTimeZero, nullptr, nullptr));
}

TEST_F(MovieServicesTest, TheGeneratorTurnsAFrameUprightOnlyWhenAskedTo) {
    // A 40 × 20 JPEG frame stored with EXIF 6 (a quarter turn): upright it is 20 × 40.
    auto turned = platform::ui::UIImage::imageWithBitmap(40, 20, std::vector<uint8_t>(40 * 20 * 4, 200), 1,
                                                         platform::ui::UIImageOrientation::Right);
    MovieFile m;
    m.duration = CMTimeMake(600, 600);
    m.firstFrame = *platform::ui::UIImageJPEGRepresentation(turned, 0.9);
    ASSERT_TRUE(m.write(path("turned.MOV")));
    auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(AVURLAsset::URLAssetWithURL(path("turned.MOV")));
    EXPECT_EQ(generator->copyCGImageAtTime(kCMTimeZero, nullptr, nullptr)->size(), (platform::ui::CGSize{40, 20}));
    generator->appliesPreferredTrackTransform = true;
    EXPECT_EQ(generator->copyCGImageAtTime(kCMTimeZero, nullptr, nullptr)->size(), (platform::ui::CGSize{20, 40}));
}

struct PresetSize {
    const char* name;
    std::string_view preset;
    uint64_t bytesPerTick;
};

class ExportPresetTest : public MovieServicesTest, public ::testing::WithParamInterface<PresetSize> {};

INSTANTIATE_TEST_SUITE_P(Presets, ExportPresetTest,
                         ::testing::Values(PresetSize{"Low", AVAssetExportPresetLowQuality, 16},
                                           PresetSize{"Medium", AVAssetExportPresetMediumQuality, 64},
                                           PresetSize{"Highest", AVAssetExportPresetHighestQuality, 256}),
                         [](const ::testing::TestParamInfo<PresetSize>& info) { return std::string(info.param.name); });

TEST_P(ExportPresetTest, TheFileIsAsLongAsThePresetsBytesForTheMoviesLength) {
    auto s = session(movie("m.MOV", 3000), path("out.mp4"), GetParam().preset);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->status(), AVAssetExportSessionStatusUnknown);
    ASSERT_TRUE(exportNow(s));
    EXPECT_EQ(s->status(), AVAssetExportSessionStatusCompleted);
    EXPECT_FALSE(s->error());
    EXPECT_EQ(std::filesystem::file_size(path("out.mp4")), 3000 * GetParam().bytesPerTick);
    const auto out = MovieFile::read(path("out.mp4"));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->brand, "mp42");
    EXPECT_EQ(out->duration, CMTimeMake(3000, 600));
    EXPECT_EQ(out->firstFrame, testsupport::redPNG(64, 48));
}

TEST_F(MovieServicesTest, ATimeRangeCutsTheMovieAndARangeBeyondItsEndOnlyTakesWhatThereIs) {
    // 90 s, cut to its first 60 s as ranges at timescale 30 give them.
    auto cut = session(movie("long.MOV", 54000), path("cut.mp4"));
    cut->timeRange = CMTimeRangeMake(CMTimeMake(0, 30), CMTimeMake(60 * 30, 30));
    ASSERT_TRUE(exportNow(cut));
    EXPECT_EQ(MovieFile::read(path("cut.mp4"))->duration, CMTimeMake(36000, 600));
    EXPECT_EQ(std::filesystem::file_size(path("cut.mp4")), 36000u * 64);

    auto past = session(movie("short.MOV", 600), path("past.mp4"));
    past->timeRange = CMTimeRangeMake(CMTimeMake(15, 30), CMTimeMake(60 * 30, 30));
    ASSERT_TRUE(exportNow(past));
    EXPECT_EQ(MovieFile::read(path("past.mp4"))->duration, CMTimeMake(300, 600));
}

TEST_F(MovieServicesTest, AnExportThatCannotBeDoneFailsWithAnErrorAndWritesNothing) {
    const std::string source = movie("m.MOV", 600);
    std::ofstream(path("taken.mp4")) << "already here";
    std::ofstream(path("text.MOV")) << "no movie";
    struct Case {
        std::string what;
        std::shared_ptr<AVAssetExportSession> session;
        std::string out;
    };
    std::vector<Case> cases;
    cases.push_back({"no movie", session(path("text.MOV"), path("a.mp4")), path("a.mp4")});
    cases.push_back({"a file already there", session(source, path("taken.mp4")), ""});
    cases.push_back({"no output", session(source, ""), ""});
    cases.push_back({"a folder that does not exist", session(source, path("none/b.mp4")), path("none/b.mp4")});
    auto badType = session(source, path("c.mp4"));
    badType->outputFileType = "public.jpeg";
    cases.push_back({"a type that is no movie", badType, path("c.mp4")});
    auto late = session(source, path("d.mp4"));
    late->timeRange = CMTimeRangeMake(CMTimeMake(1, 1), kCMTimePositiveInfinity);
    cases.push_back({"a range after the end", late, path("d.mp4")});
    for (auto& c : cases) {
        ASSERT_TRUE(exportNow(c.session)) << c.what;
        EXPECT_EQ(c.session->status(), AVAssetExportSessionStatusFailed) << c.what;
        ASSERT_TRUE(c.session->error()) << c.what;
        EXPECT_EQ(c.session->error()->domain, "AVFoundationErrorDomain") << c.what;
        if (!c.out.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.out)) << c.what;
        }
    }
    EXPECT_EQ(std::ifstream(path("taken.mp4")).get(), 'a');

    // Unknown presets and missing assets make no session.
    EXPECT_FALSE(AVAssetExportSession::exportSessionWithAsset(AVURLAsset::URLAssetWithURL(source), "AVAssetExportPreset640x480"));
    EXPECT_FALSE(AVAssetExportSession::exportSessionWithAsset(nullptr, AVAssetExportPresetMediumQuality));
}

// A movie has a handful of boxes at its top: a file of more than 256, however small each
// is, is no movie, and its boxes are not walked to its end one read at a time.
TEST_F(MovieServicesTest, AFileOfMoreBoxesThanAMovieHasIsNoMovie) {
    MovieFile m;
    m.duration = CMTimeMake(600, 600);
    const std::string movieBoxes = m.encode(); // "ftyp", "moov" and an empty "mdat"
    auto withBoxes = [&](size_t total) {
        std::string bytes = movieBoxes;
        for (size_t n = 3; n < total; ++n) bytes += std::string("\0\0\0\x08" "free", 8);
        return bytes;
    };
    const std::pair<size_t, bool> cases[] = {{3, true}, {256, true}, {257, false}, {100000, false}};
    for (const auto& [total, isMovie] : cases) {
        SCOPED_TRACE(total);
        std::ofstream(path("boxes.MOV"), std::ios::binary | std::ios::trunc) << withBoxes(total);
        const auto read = MovieFile::read(path("boxes.MOV"));
        EXPECT_EQ(read.has_value(), isMovie);
        if (read) {
            EXPECT_EQ(read->duration, CMTimeMake(600, 600));
        }
    }
}

// Movies are the app's own files: a link at a movie's name is not followed, a pipe
// there does not hold the reader, a folder is no movie, nor is a file with a second name
// (a movie elsewhere); only the boxes before the media data are loaded, so a long movie
// costs nothing to read and a first frame larger than any picture is refused. A movie written goes to a file made new, never through what
// stands at its name, and an export never writes through a link at its address.
TEST_F(MovieServicesTest, AMovieIsReadAndWrittenAsAFileOfItsOwn) {
    namespace fs = std::filesystem;
    const std::string outside = root() + "-outside";
    fs::create_directories(outside);
    MovieFile m;
    m.duration = CMTimeMake(600, 600);
    ASSERT_TRUE(m.write(outside + "/movie.MOV"));
    fs::permissions(outside + "/movie.MOV", fs::perms(0644), fs::perm_options::replace);
    const std::string outsideBytes = [&] {
        std::ifstream in(outside + "/movie.MOV", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();

    fs::create_symlink(outside + "/movie.MOV", path("link.MOV"));
    ASSERT_EQ(::mkfifo(path("pipe.MOV").c_str(), 0600), 0);
    fs::create_directory(path("folder.MOV"));
    // A second name for the movie outside (read while it has one name): what it holds is
    // that file's, not the app's.
    EXPECT_TRUE(MovieFile::read(outside + "/movie.MOV"));
    fs::create_hard_link(outside + "/movie.MOV", path("second.MOV"));
    {
        testsupport::PipeWatch watch(root(), "reading movies");
        for (const char* name : {"link.MOV", "pipe.MOV", "folder.MOV", "second.MOV"}) {
            EXPECT_FALSE(MovieFile::read(path(name))) << name;
            EXPECT_FALSE(AVURLAsset::URLAssetWithURL("file://" + path(name))->duration().isValid()) << name;
        }
    }

    // A long movie: its media data is skipped, never loaded (a sparse file of a gigabyte).
    const std::string boxes = m.encode();
    ASSERT_EQ(boxes.substr(boxes.size() - 4), "mdat");
    const uint64_t media = uint64_t{1} << 30;
    {
        std::string header = boxes;
        const uint64_t size = 8 + media;
        for (int i = 0; i < 4; ++i) header[header.size() - 8 + size_t(i)] = char((size >> (24 - 8 * i)) & 0xFF);
        std::ofstream(path("long.MOV"), std::ios::binary) << header;
        fs::resize_file(path("long.MOV"), header.size() + media);
    }
    const auto longMovie = MovieFile::read(path("long.MOV"));
    ASSERT_TRUE(longMovie);
    EXPECT_EQ(longMovie->duration, CMTimeMake(600, 600));
    // A first frame past 64 MiB is no movie the app reads.
    {
        MovieFile framed = m;
        framed.firstFrame = "x";
        std::string header = framed.encode();
        // The frame's box ("pstr") and the movie's box ("moov") grow to hold 64 MiB more.
        const uint64_t more = uint64_t{64} << 20;
        auto grow = [&](const char* type) {
            const size_t at = header.find(type) - 4;
            uint64_t size = 0;
            for (int i = 0; i < 4; ++i) size = (size << 8) | uint8_t(header[at + size_t(i)]);
            size += more;
            for (int i = 0; i < 4; ++i) header[at + size_t(i)] = char((size >> (24 - 8 * i)) & 0xFF);
        };
        grow("moov");
        grow("pstr");
        // The frame is the last thing in the movie's box: the file ends with the frame.
        header.resize(header.find("mdat") - 4);
        std::ofstream(path("framed.MOV"), std::ios::binary) << header;
        fs::resize_file(path("framed.MOV"), header.size() + more);
        EXPECT_FALSE(MovieFile::read(path("framed.MOV")));
    }

    // Written: a second name at the movie's name is set aside, the file outside kept.
    fs::create_hard_link(outside + "/movie.MOV", path("linked.MOV"));
    ASSERT_TRUE(m.write(path("linked.MOV"), 4096));
    EXPECT_EQ(fs::file_size(path("linked.MOV")), 4096u);
    EXPECT_EQ(fs::hard_link_count(path("linked.MOV")), 1u);
    // An export whose address is a link to nowhere outside fails and makes nothing there.
    fs::create_symlink(outside + "/made.mp4", path("nowhere.mp4"));
    auto s = session(movie("m.MOV", 600), path("nowhere.mp4"));
    ASSERT_TRUE(exportNow(s));
    EXPECT_EQ(s->status(), AVAssetExportSessionStatusFailed);
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "/made.mp4")));
    const std::string now = [&] {
        std::ifstream in(outside + "/movie.MOV", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    EXPECT_EQ(now, outsideBytes);
    EXPECT_EQ(fs::status(outside + "/movie.MOV").permissions() & fs::perms::mask, fs::perms(0644));
    fs::remove_all(outside);
}

TEST_F(MovieServicesTest, ACancelledSessionEndsCancelledAndExportsOnce) {
    auto s = session(movie("m.MOV", 600), path("out.mp4"));
    s->cancelExport();
    ASSERT_TRUE(exportNow(s));
    EXPECT_EQ(s->status(), AVAssetExportSessionStatusCancelled);
    EXPECT_FALSE(std::filesystem::exists(path("out.mp4")));

    auto once = session(movie("n.MOV", 600), path("once.mp4"));
    ASSERT_TRUE(exportNow(once));
    std::filesystem::remove(path("once.mp4"));
    ASSERT_TRUE(exportNow(once));
    EXPECT_EQ(once->status(), AVAssetExportSessionStatusCompleted);
    EXPECT_FALSE(std::filesystem::exists(path("once.mp4")));
}

} // namespace
