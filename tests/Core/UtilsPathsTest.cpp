/*
 * Checks the path and file helpers of Utils on a real folder tree: database and media paths, names
 * made from the clock, whole-file reads, atomic writes, the flag file, clearing of folders and
 * copying of bundle resources. A test calls a helper and then looks at the disk directly, through
 * std::filesystem or the small reader and writer defined here. Media helpers keep only the last
 * part of a path, so their result lies in Cache or is empty. The fixture's clock stands still
 * until a test advances it, which is why file names can be stated exactly.
 */
#include "support/AppFixture.h"

#include "Core/MISSetting.h"
#include "Core/Utils.h"
#include "Platform/Bundle.h"
#include "Platform/OwnFile.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Protocol/MISNetworkMonitor.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <set>
#include <thread>
#include <fstream>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::AppFixture;

namespace {
// A file that cannot be opened reads as an empty string, so a comparison with an empty result does
// not prove that the file exists.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The folders are made first, because a stream does not create them. The unnamed stream closes at
// the end of its statement, so the bytes are in the file when the function returns.
void writeAll(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace

// These paths are built without Utils, so expected values do not depend on the functions under
// test.
class UtilsPathsTest : public AppFixture {
protected:
    std::string documents() const { return platform::paths::documents(); }
    std::string users() const { return documents() + "/Users"; }
    std::string cache() const { return documents() + "/Cache"; }
};

TEST_F(UtilsPathsTest, UsersFolderIsCreatedOnFirstPathRequest) {
    ASSERT_FALSE(fs::exists(users()));
    EXPECT_EQ(Utils::usersFilePath("user.sqlite"), users() + "/user.sqlite");
    EXPECT_TRUE(fs::is_directory(users()));
    // A second request must find the folder and leave it; this file would be lost if it were made
    // anew.
    writeAll(users() + "/keep", "x");
    EXPECT_EQ(Utils::usersFilePath("42.sqlite"), users() + "/42.sqlite");
    EXPECT_EQ(readAll(users() + "/keep"), "x");
}

TEST_F(UtilsPathsTest, MediaPathsKeepOnlyTheLastNameInsideCache) {
    // What follows the last slash is the name, so "../../a.webp" stays in Cache as "a.webp". Three
    // dots are an ordinary name, unlike "." and "..".
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"a.webp", "a.webp"},
        {"/var/mobile/Documents/Cache/a.webp", "a.webp"},
        {"http://img.example/pic/a.webp", "a.webp"},
        {"../../a.webp", "a.webp"},
        {"...", "..."},
        {"x\\..\\y", "x\\..\\y"}, // a backslash is an ordinary character here
        {"语音.amr", "语音.amr"},
    };
    for (const auto& [arg, name] : accepted) {
        SCOPED_TRACE(arg);
        const std::string path = Utils::cachePathForMedia(arg);
        EXPECT_EQ(path, cache() + "/" + name);
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(cache()));
    }
    EXPECT_TRUE(fs::is_directory(cache()));
}

TEST_F(UtilsPathsTest, MediaNamesThatWouldLeaveCacheAreRefused) {
    writeAll(cache() + "/keep.webp", "picture");
    // The explicit length 3 keeps the zero byte inside the name; file calls that take a C string
    // would stop at "a".
    for (const std::string& bad :
         {std::string(""), std::string("."), std::string(".."), std::string("/"), std::string("dir/"),
          std::string("a/.."), std::string("a/."), std::string("/.."), std::string("a\0b", 3)}) {
        SCOPED_TRACE(bad);
        const std::string path = Utils::cachePathForMedia(bad);
        EXPECT_EQ(path, "");
        // Callers delete by the returned path: nothing may go.
        std::error_code ec;
        // Removing an empty path does nothing. Joined to the folder instead, "." would delete
        // Cache and ".." the whole of Documents.
        fs::remove_all(path, ec);
    }
    EXPECT_EQ(readAll(cache() + "/keep.webp"), "picture");
}

TEST_F(UtilsPathsTest, FileNameByPath) {
    const std::vector<std::pair<std::string, std::string>> table = {
        {"a.amr", "a.amr"}, {"/x/y/a.amr", "a.amr"}, {"dir/", ""}, {"", ""}, {"/", ""}, {"a//b", "b"}};
    for (const auto& [path, name] : table) EXPECT_EQ(Utils::fileNameByPath(path), name) << path;
}

TEST_F(UtilsPathsTest, PictureAndVoiceNamesComeFromTheClock) {
    EXPECT_EQ(Utils::createImagePathForWebP(), cache() + "/1700000000.000000.webp");
    // Names asked for at the same instant are the next free ones, each file made empty.
    EXPECT_EQ(Utils::createImagePathForWebP(), cache() + "/1700000000.000001.webp");
    // Names count in millionths of a second: with the clock still at 1700000000 the third call
    // moves past .000000 and .000001, which are taken, to .000002.
    EXPECT_EQ(Utils::createImagePathForWebP(), cache() + "/1700000000.000002.webp");
    EXPECT_TRUE(fs::exists(cache() + "/1700000000.000001.webp"));
    EXPECT_EQ(fs::file_size(cache() + "/1700000000.000001.webp"), 0u);
    advance(0.25);
    EXPECT_EQ(Utils::createImagePathForWebP(), cache() + "/1700000000.250000.webp");

    advance(0.000002);
    // Nine bytes: six of header, then three with a zero among them, so the length has to be given.
    const std::string voice("#!AMR\n\0\x01\x02", 9);
    const std::string name = Utils::soundFileNameWithSaveData(voice);
    EXPECT_EQ(name, "1700000000.250002.amr");
    EXPECT_EQ(readAll(cache() + "/" + name), voice);
    // The four pictures' files and the voice; no temporary left.
    EXPECT_EQ(std::distance(fs::directory_iterator(cache()), fs::directory_iterator()), 5);
    EXPECT_FALSE(fs::exists(cache() + "/" + name + ".part"));
}

TEST_F(UtilsPathsTest, WholeFilesAreReadOnlyFromRegularFiles) {
    const std::string bytes("AMR\0\xff", 5);
    writeAll(cache() + "/voice.amr", bytes);
    EXPECT_EQ(Utils::contentsOfFile(cache() + "/voice.amr"), bytes);
    writeAll(cache() + "/empty.amr", "");
    // An empty file is a present, empty text; nullopt is kept for what cannot be read, so the two
    // can be told apart.
    EXPECT_EQ(Utils::contentsOfFile(cache() + "/empty.amr"), "");
    // A folder opens as a stream but cannot be read: it counts as no file.
    for (const std::string& path : {std::string(), cache() + "/missing.amr", cache()})
        EXPECT_EQ(Utils::contentsOfFile(path), std::nullopt) << path;
}

// A media file is read whole only up to the largest the app sends or plays: one byte
// more is not read at all. Sparse files: their size costs no disk.
TEST_F(UtilsPathsTest, AMediaFileLargerThanTheBoundIsNotRead) {
    const std::string path = cache() + "/large.amr";
    writeAll(path, "#!AMR\n");
    // Growing the file keeps its first six bytes and adds zeros. Exactly the bound is still
    // accepted; one byte more gives no value rather than a shortened one.
    fs::resize_file(path, Utils::kMaxMediaFileBytes);
    const auto whole = Utils::contentsOfFile(path);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->size(), Utils::kMaxMediaFileBytes);
    EXPECT_EQ(whole->substr(0, 6), "#!AMR\n");
    fs::resize_file(path, Utils::kMaxMediaFileBytes + 1);
    EXPECT_FALSE(Utils::contentsOfFile(path).has_value());
}

TEST_F(UtilsPathsTest, AtomicWritesReplaceTheFileOrLeaveItAsItWas) {
    const std::string path = cache() + "/voice.amr";
    writeAll(path, "old");
    EXPECT_TRUE(Utils::writeFileAtomically(path, "new bytes"));
    EXPECT_EQ(readAll(path), "new bytes");
    EXPECT_FALSE(fs::exists(path + ".part"));

    // A folder has taken the name the bytes go to first: it is the app's own name, so the
    // folder is set aside (kept with what it holds, never deleted) and the write goes on.
    fs::create_directories(path + ".part/inside");
    EXPECT_TRUE(Utils::writeFileAtomically(path, "newer"));
    EXPECT_EQ(readAll(path), "newer");
    size_t asideFolders = 0;
    for (const auto& entry : fs::directory_iterator(cache()))
        if (entry.path().filename().string().rfind("voice.amr.part.damaged-", 0) == 0 &&
            fs::is_directory(entry.path() / "inside"))
            ++asideFolders;
    EXPECT_EQ(asideFolders, 1u);
    // What stands at the file's own name but is no file of one name (a folder holding
    // files, a link, a pipe, a file with a second name) is set aside with what it holds,
    // never replaced nor followed, and the file is kept.
    const std::string aside = path + ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));
    // Lies beside the fixture's root, not in it, so the links point out of the app's folders; the
    // test removes it itself at the end.
    const std::string outside = root() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/file") << "outside";
    const std::vector<std::pair<const char*, std::function<void()>>> odd = {
        {"a folder", [&] { fs::create_directories(path + "/inside"); }},
        {"a link to a file outside", [&] { fs::create_symlink(outside + "/file", path); }},
        {"a link to nowhere", [&] { fs::create_symlink(outside + "/missing", path); }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a hard link to a file outside", [&] { fs::create_hard_link(outside + "/file", path); }},
    };
    for (const auto& [name, make] : odd) {
        SCOPED_TRACE(name);
        fs::remove_all(path);
        // The clock stands still, so each round uses the same aside name and it has to be free
        // again.
        fs::remove_all(aside);
        make();
        // Taken before the write, so the entry set aside can be compared with it. It is examined
        // and not opened, since opening a pipe to read would wait for a writer.
        const auto before = platform::ownfile::examine(path);
        EXPECT_TRUE(Utils::writeFileAtomically(path, "kept"));
        EXPECT_EQ(readAll(path), "kept");
        EXPECT_EQ(platform::ownfile::examine(path).kind, platform::ownfile::Entry::Kind::File);
        EXPECT_EQ(platform::ownfile::examine(aside).kind, before.kind);
        EXPECT_EQ(platform::ownfile::examine(aside).names, before.names);
        EXPECT_EQ(platform::ownfile::examine(path).names, 1u);
        if (before.kind == platform::ownfile::Entry::Kind::Folder) { EXPECT_TRUE(fs::is_directory(aside + "/inside")); }
        EXPECT_FALSE(fs::exists(path + ".part"));
    }
    EXPECT_EQ(readAll(outside + "/file"), "outside");
    // symlink_status does not follow links, so this sees whatever stands at the name itself;
    // writing through the dangling link would have created it.
    EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "/missing")));
    fs::remove_all(outside);
    EXPECT_FALSE(Utils::writeFileAtomically("", "bytes"));
}

TEST_F(UtilsPathsTest, FlagFileReadsWritesAndIsWipedWithUsers) {
    EXPECT_FALSE(Utils::readStateWithKey("GuidePageHasShowed"));
    Utils::writeStateWithState(1, "GuidePageHasShowed");
    EXPECT_TRUE(Utils::readStateWithKey("GuidePageHasShowed"));
    EXPECT_TRUE(fs::exists(users() + "/appInfo.plist"));

    Utils::writeStateWithState("no", "other");
    restartApp();
    EXPECT_TRUE(Utils::readStateWithKey("GuidePageHasShowed")); // other keys are kept
    EXPECT_FALSE(Utils::readStateWithKey("other"));
    // The values are stored as given, the number 1 and the text "no"; the reading as a boolean
    // happens in readStateWithKey().
    EXPECT_EQ(platform::plist::readFile(users() + "/appInfo.plist"), json({{"GuidePageHasShowed", 1}, {"other", "no"}}));

    Utils::clearAllSqlite();
    EXPECT_FALSE(fs::exists(users()));
    EXPECT_FALSE(Utils::readStateWithKey("GuidePageHasShowed"));
}

TEST_F(UtilsPathsTest, FlagValuesAreReadAsBooleans) {
    // Numbers are true unless zero, texts go by their content, and containers or binary data are
    // false even when they hold something.
    const std::vector<std::pair<json, bool>> table = {
        {true, true},       {false, false},       {0, false},          {2, true},           {0.5, true},
        {"YES", true},      {"true", true},       {"1", true},         {"no", false},       {"", false},
        {json::array({1}), false}, {json::object(), false}, {json::binary({1}), false}};
    for (const auto& [value, expected] : table) {
        SCOPED_TRACE(value.dump());
        Utils::writeStateWithState(value, "flag");
        EXPECT_EQ(Utils::readStateWithKey("flag"), expected);
    }
}

TEST_F(UtilsPathsTest, AnUnreadableFlagFileReadsEmptyAndIsReplacedOnWrite) {
    writeAll(users() + "/appInfo.plist", "not a property list");
    EXPECT_FALSE(Utils::readStateWithKey("GuidePageHasShowed"));
    Utils::writeStateWithState(1, "GuidePageHasShowed");
    EXPECT_TRUE(Utils::readStateWithKey("GuidePageHasShowed"));
    // A property list whose top level is no dictionary counts as empty too.
    ASSERT_TRUE(platform::plist::writeFile(users() + "/appInfo.plist", json::array({1})));
    // "0" would find the element 1 if the array were read by position.
    EXPECT_FALSE(Utils::readStateWithKey("0"));
    Utils::writeStateWithState(true, "k");
    // The array is gone: a write starts from an empty dictionary when the file holds none.
    EXPECT_EQ(platform::plist::readFile(users() + "/appInfo.plist"), json({{"k", true}}));
}

TEST_F(UtilsPathsTest, ClearingFoldersRemovesEverythingInThem) {
    writeAll(Utils::usersFilePath("1.sqlite"), "db");
    writeAll(Utils::cachePathForMedia("a.webp"), "pic");
    Utils::clearMediaCache();
    EXPECT_FALSE(fs::exists(cache()));
    EXPECT_TRUE(fs::exists(users() + "/1.sqlite"));
    Utils::clearMediaCache(); // nothing to clear is fine
    Utils::clearAllSqlite();
    EXPECT_FALSE(fs::exists(users()));
    EXPECT_TRUE(fs::is_directory(documents()));
}

TEST_F(UtilsPathsTest, ClearUserSqliteDeletesOnlyTheCurrentUsersDatabase) {
    writeAll(Utils::usersFilePath("7.sqlite"), "db");
    writeAll(Utils::usersFilePath("8.sqlite"), "db");
    MISSetting::sharedSetting()->userId = 7;
    Utils::clearUserSqlite();
    EXPECT_FALSE(fs::exists(users() + "/7.sqlite"));
    EXPECT_TRUE(fs::exists(users() + "/8.sqlite"));
    Utils::clearUserSqlite(); // already gone
}

TEST_F(UtilsPathsTest, SplashShowsOnlyOncePerRun) {
    // Compared with the network state, because the splash view needs a reachable network; this way
    // the test passes on a machine with or without one.
    EXPECT_EQ(Utils::isShowSplashView(), MISNetworkMonitor::isReachable());
    MISSetting::sharedSetting()->hasShowedSplashView = true;
    EXPECT_FALSE(Utils::isShowSplashView());
}

TEST_F(UtilsPathsTest, DocumentFilesStayInsideDocuments) {
    EXPECT_EQ(Utils::documentfilePath("a.txt"), documents() + "/a.txt");
    // With one argument this resolves inside Documents; the form with a separate extension looks
    // in the bundle.
    EXPECT_EQ(Utils::resourceFilePath("sub/a.txt"), documents() + "/sub/a.txt");
    // "a/../.." climbs one level above Documents once resolved, and "", "." and "./" come down to
    // Documents itself, which must not be deleted.
    for (const char* bad : {"", ".", "..", "../x", "a/../..", "/etc/passwd", "./"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Utils::documentfilePath(bad));
        EXPECT_FALSE(Utils::fileExistInDocumentPath(bad));
        EXPECT_EQ(Utils::deleteDocumentFile(bad), -1);
    }
    EXPECT_TRUE(fs::is_directory(documents()));

    EXPECT_FALSE(Utils::fileExistInDocumentPath("a.txt"));
    // -1 covers both a refused path and a file that is not there; 0 means deleted.
    EXPECT_EQ(Utils::deleteDocumentFile("a.txt"), -1);
    writeAll(documents() + "/a.txt", "x");
    EXPECT_TRUE(Utils::fileExistInDocumentPath("a.txt"));
    EXPECT_EQ(Utils::deleteDocumentFile("a.txt"), 0);
    EXPECT_FALSE(Utils::fileExistInDocumentPath("a.txt"));
}

TEST_F(UtilsPathsTest, BundleResourcesAreFoundAndCopiedOnce) {
    const std::string bundle = root() + "/bundle";
    writeAll(bundle + "/pinyin.txt", "table");
    writeAll(bundle + "/readme", "plain");
    platform::Bundle::setResourcePath(bundle);
    EXPECT_EQ(Utils::resourceFilePath("pinyin", "txt"), bundle + "/pinyin.txt");
    // An empty extension adds no dot.
    EXPECT_EQ(Utils::resourceFilePath("readme", ""), bundle + "/readme");
    EXPECT_FALSE(Utils::resourceFilePath("missing", "png"));

    Utils::copyBundleFileToDocumentDirWithName("pinyin.txt");
    EXPECT_EQ(readAll(documents() + "/pinyin.txt"), "table");
    // The source is changed so that a second copy would be noticed.
    writeAll(bundle + "/pinyin.txt", "newer");
    Utils::copyBundleFileToDocumentDirWithName("pinyin.txt"); // an existing copy is kept
    EXPECT_EQ(readAll(documents() + "/pinyin.txt"), "table");
    Utils::copyBundleFileToDocumentDirWithName("missing.txt");
    EXPECT_FALSE(fs::exists(documents() + "/missing.txt"));
}

TEST_F(UtilsPathsTest, CacheFoldersOfTheLibrary) {
    EXPECT_EQ(Utils::tempPath("x"), platform::paths::temporary() + "/x");
    EXPECT_EQ(Utils::cachePath("x"), platform::paths::caches() + "/x");
    writeAll(Utils::cachePath("ImageCache/a.png"), "a");
    writeAll(Utils::cachePath("com.mis.teacher/fsCachedData/b"), "b");
    writeAll(Utils::cachePath("other/c"), "c");
    Utils::cleanImgCache();
    EXPECT_FALSE(fs::exists(Utils::cachePath("ImageCache")));
    Utils::cleanWebCache();
    EXPECT_FALSE(fs::exists(Utils::cachePath("com.mis.teacher")));
    EXPECT_TRUE(fs::exists(Utils::cachePath("other/c")));
}

TEST_F(UtilsPathsTest, PictureNamesAskedForAtOnceOnManyThreadsAreAllDifferent) {
    // Sized before the threads start: each thread writes only its own element and the vector never
    // moves, so no lock is needed for it.
    std::vector<std::string> names(16);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < names.size(); ++i)
        threads.emplace_back([&names, i] { names[i] = Utils::createImagePathForWebP(); });
    for (auto& t : threads) t.join();
    std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    EXPECT_TRUE(distinct.count(cache() + "/1700000000.000000.webp"));
    // The clock stands still, so sixteen calls use .000000 to .000015, whichever thread comes
    // first.
    EXPECT_TRUE(distinct.count(cache() + "/1700000000.000015.webp"));
}

TEST_F(UtilsPathsTest, AMessageContentNamesAnAddressOrAMediaCacheFile) {
    // An address is returned unchanged; other content is taken as a media name and put under
    // Cache.
    EXPECT_EQ(Utils::mediaAddressForContent("http://pics.example/a.jpg"), "http://pics.example/a.jpg");
    EXPECT_EQ(Utils::mediaAddressForContent("1700000000.000000.webp"), "file://" + cache() + "/1700000000.000000.webp");
    // Only the name counts: a path cannot lead out of the media cache.
    EXPECT_EQ(Utils::mediaAddressForContent("../../etc/passwd"), "file://" + cache() + "/passwd");
    EXPECT_EQ(Utils::mediaAddressForContent(""), "");
    EXPECT_EQ(Utils::mediaAddressForContent(".."), "");
}
