#include "support/AnotherUser.h"
#include "support/AppFixture.h"
#include "support/ModeChangesRefused.h"

#include "Platform/Keychain.h"
#include "Platform/Log.h"
#include "Platform/OwnFile.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <tuple>

using namespace platform;
using testsupport::AppFixture;
using nlohmann::json;

class StorageTest : public AppFixture {};

TEST_F(StorageTest, FoldersLiveUnderTheTestRoot) {
    EXPECT_EQ(paths::documents(), root() + "/Documents");
    EXPECT_EQ(paths::caches(), root() + "/Library/Caches");
    EXPECT_TRUE(std::filesystem::is_directory(paths::temporary()));
}

TEST_F(StorageTest, UserDefaultsSurviveARestart) {
    auto d = UserDefaults::standardUserDefaults();
    d->setString("version", "3.2.0");
    d->setInteger("lastUserRole", 1);
    d->setInteger("big", -5000000000LL);
    d->setBool("isHidenSafeStatement", true);
    d->setDouble("lastOpenAdDate", 1700000000.5);
    d->setObject("list", json::array({1, "两"}));
    restartApp();
    auto e = UserDefaults::standardUserDefaults();
    EXPECT_NE(d, e);
    EXPECT_EQ(e->stringForKey("version"), "3.2.0");
    EXPECT_EQ(e->integerForKey("lastUserRole"), 1);
    EXPECT_EQ(e->integerForKey("big"), -5000000000LL);
    EXPECT_TRUE(e->boolForKey("isHidenSafeStatement"));
    EXPECT_DOUBLE_EQ(e->doubleForKey("lastOpenAdDate"), 1700000000.5);
    EXPECT_EQ(e->objectForKey("list"), json::array({1, "两"}));
}

TEST_F(StorageTest, UserDefaultsAbsentAndRemovedKeys) {
    auto d = UserDefaults::standardUserDefaults();
    EXPECT_FALSE(d->stringForKey("nope").has_value());
    EXPECT_EQ(d->integerForKey("nope"), 0);
    EXPECT_FALSE(d->boolForKey("nope"));
    d->setString("k", "v");
    d->removeObjectForKey("k");
    restartApp();
    EXPECT_FALSE(UserDefaults::standardUserDefaults()->hasKey("k"));
}

// The defaults tell a missing file (a first run) from one that is there but cannot be
// read: both start empty, and only the reader of the state can tell them apart.
TEST_F(StorageTest, UserDefaultsTellAnAbsentFileFromAnUnreadableOne) {
    namespace fs = std::filesystem;
    using State = UserDefaults::FileState;
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        State state;
    };
    const std::vector<Case> cases = {
        {"absent", [](const std::string& path) { fs::remove(path); }, State::Absent},
        {"read", [](const std::string&) {}, State::Read},
        {"cut short", [](const std::string& path) { fs::resize_file(path, 50); }, State::Unreadable},
        {"empty", [](const std::string& path) { fs::resize_file(path, 0); }, State::Unreadable},
        {"an array", [](const std::string& path) { plist::writeFile(path, json::array({1})); }, State::Unreadable},
        {"a folder", [](const std::string& path) { fs::remove(path); fs::create_directory(path); }, State::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = UserDefaults::filePath();
        fs::remove_all(path);
        UserDefaults::standardUserDefaults()->setString("version", "3.2.0");
        restartApp();
        c.make(path);
        auto d = UserDefaults::standardUserDefaults();
        EXPECT_EQ(d->fileStateAtLoad(), c.state);
        EXPECT_EQ(d->stringForKey("version").has_value(), c.state == State::Read);
        restartApp();
    }
    // A value set after an unreadable file was found writes the file whole again.
    fs::remove_all(UserDefaults::filePath());
    UserDefaults::standardUserDefaults()->setString("version", "3.2.0");
    restartApp();
    fs::resize_file(UserDefaults::filePath(), 50);
    ASSERT_EQ(UserDefaults::standardUserDefaults()->fileStateAtLoad(), State::Unreadable);
    UserDefaults::standardUserDefaults()->setString("version", "3.2.0");
    restartApp();
    EXPECT_EQ(UserDefaults::standardUserDefaults()->fileStateAtLoad(), State::Read);
}

TEST_F(StorageTest, PropertyListRoundTripAndUnreadableFile) {
    const std::string path = paths::documents() + "/x.plist";
    json v = {{"GuidePageHasShowed", true}, {"n", 7}, {"s", "文字"}, {"d", 1.5},
              {"bytes", json::binary({0, 1, 255})}, {"arr", json::array({json::object({{"a", 1}})})}};
    ASSERT_TRUE(plist::writeFile(path, v));
    auto back = plist::readFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, v);
    std::ofstream(path, std::ios::trunc) << "not a plist <<<";
    EXPECT_FALSE(plist::readFile(path).has_value());
    EXPECT_FALSE(plist::readFile(paths::documents() + "/missing.plist").has_value());
}

TEST_F(StorageTest, ABinaryPropertyListIsUnreadableEvenWithAKeyThatHoldsAZeroByte) {
    // bplist00: a dictionary whose one key is the UTF-16 text "a" followed by U+0000,
    // holding true. libplist stops the process on reading such a key.
    std::string bytes("bplist00", 8);
    bytes += std::string("\xD1\x01\x02", 3);                     // object 0: dictionary of one pair
    bytes += std::string("\x62\x00\x61\x00\x00", 5);           // object 1: UTF-16 text of 2 units
    bytes += std::string("\x09", 1);                              // object 2: true
    bytes += std::string("\x08\x0B\x10", 3);                     // offsets of the three objects
    bytes += std::string(6, '\0') + std::string("\x01\x01", 2); // offset and reference sizes
    for (uint64_t v : {uint64_t{3}, uint64_t{0}, uint64_t{0x11}})  // objects, top object, offset table
        for (int shift = 56; shift >= 0; shift -= 8) bytes.push_back(char((v >> shift) & 0xFF));

    EXPECT_FALSE(plist::fromBytes(bytes).has_value());
    const std::string path = paths::documents() + "/binary.plist";
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_FALSE(plist::readFile(path).has_value());
}

// A property list nests its arrays and dictionaries as deep as its bytes say; reading
// one nested deeper than any file of the app's is refused before anything recurses.
struct NestedPlistCase {
    const char* name;
    std::string open, close;
    size_t depth;
    bool readable;
};

TEST_F(StorageTest, APropertyListNestedTooDeepIsUnreadableAndOneWithinTheBoundIsRead) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    const std::vector<NestedPlistCase> cases{
        {"arrays at the bound", "<array>", "</array>", plist::kMaxNesting, true},
        {"arrays past the bound", "<array>", "</array>", plist::kMaxNesting + 1, false},
        {"dictionaries past the bound", "<dict><key>k</key>", "</dict>", plist::kMaxNesting + 1, false},
        {"a hundred thousand arrays", "<array>", "</array>", 100000, false},
        {"a hundred thousand dictionaries", "<dict><key>k</key>", "</dict>", 100000, false},
        // Never closed: the depth counts all the same.
        {"a hundred thousand arrays left open", "<array>", "", 100000, false},
    };
    for (const auto& c : cases) {
        std::string bytes = head;
        for (size_t i = 0; i < c.depth; ++i) bytes += c.open;
        bytes += "<true/>";
        for (size_t i = 0; i < c.depth && !c.close.empty(); ++i) bytes += c.close;
        bytes += "</plist>";
        const auto read = plist::fromBytes(bytes);
        EXPECT_EQ(read.has_value(), c.readable) << c.name;
        if (read) {
            const nlohmann::json* inner = &*read;
            size_t depth = 0;
            while (inner->is_array() && inner->size() == 1) {
                inner = &(*inner)[0];
                ++depth;
            }
            EXPECT_EQ(depth, c.depth) << c.name;
            EXPECT_EQ(*inner, true) << c.name;
        }
    }
    // Tags inside a text, a comment or character data nest nothing.
    std::string flat = head + "<array><string>&lt;array&gt;</string><!-- ";
    for (int i = 0; i < 1000; ++i) flat += "<array>";
    flat += " --><string><![CDATA[";
    for (int i = 0; i < 1000; ++i) flat += "<dict>";
    flat += "]]></string><array/><dict/></array></plist>";
    const auto read = plist::fromBytes(flat);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), 4u);
    EXPECT_EQ((*read)[0], "<array>");
}

TEST_F(StorageTest, AValueNestedPastTheBoundIsNotWrittenAndTheFileThereStays) {
    const std::string path = paths::documents() + "/nested.plist";
    ASSERT_TRUE(plist::writeFile(path, json{{"kept", 1}}));
    const auto nested = [](size_t depth) {
        json v = true;
        for (size_t i = 0; i < depth; ++i) v = json::array({std::move(v)});
        return v;
    };
    EXPECT_FALSE(plist::writeFile(path, nested(plist::kMaxNesting + 1)));
    EXPECT_EQ(plist::readFile(path), json({{"kept", 1}}));
    ASSERT_TRUE(plist::writeFile(path, nested(plist::kMaxNesting)));
    EXPECT_EQ(plist::readFile(path), nested(plist::kMaxNesting));
}

TEST_F(StorageTest, KeychainItemsSurviveARestart) {
    ASSERT_TRUE(Keychain::setPassword("svc", "acct", std::string("id\0x", 4)));
    restartApp();
    EXPECT_EQ(Keychain::passwordFor("svc", "acct"), std::string("id\0x", 4));
    EXPECT_FALSE(Keychain::passwordFor("svc", "other").has_value());
    EXPECT_TRUE(Keychain::deletePassword("svc", "acct"));
    EXPECT_FALSE(Keychain::passwordFor("svc", "acct").has_value());
}

TEST_F(StorageTest, KeychainSimulatedWriteFailureChangesNothingAndIsOneShot) {
    ASSERT_TRUE(Keychain::setPassword("svc", "acct", "old"));
    Keychain::failNextWrite();
    EXPECT_FALSE(Keychain::setPassword("svc", "acct", "new"));
    EXPECT_EQ(Keychain::passwordFor("svc", "acct"), "old");
    EXPECT_TRUE(Keychain::setPassword("svc", "acct", "new"));
    EXPECT_EQ(Keychain::passwordFor("svc", "acct"), "new");
}

TEST_F(StorageTest, LogCaptureSeesEveryLevel) {
    log::Capture cap;
    log::debug("tag", "quiet line");
    log::error("tag", "loud line");
    EXPECT_TRUE(cap.contains("quiet line"));
    EXPECT_EQ(cap.count(log::Level::Error), 1u);
}

TEST_F(StorageTest, KeychainSeesItsFileChangedOrRemovedBehindItsBack) {
    ASSERT_TRUE(Keychain::setPassword("svc", "acct", "first"));
    EXPECT_EQ(Keychain::passwordFor("svc", "acct"), "first");

    // Another writer replaces the file: the next read takes the new items.
    json items = json::object();
    items[std::string("svc\x1f") + "acct"] = json::binary(std::vector<uint8_t>{'s', 'e', 'c', 'o', 'n', 'd', '!'});
    ASSERT_TRUE(plist::writeFile(Keychain::filePath(), items));
    EXPECT_EQ(Keychain::passwordFor("svc", "acct"), "second!");

    std::filesystem::remove(Keychain::filePath());
    EXPECT_FALSE(Keychain::passwordFor("svc", "acct").has_value());
    ASSERT_TRUE(Keychain::setPassword("svc", "other", "x"));
    EXPECT_FALSE(Keychain::passwordFor("svc", "acct").has_value()); // not revived from memory
    EXPECT_EQ(Keychain::passwordFor("svc", "other"), "x");
}

// Every folder the app keeps is made a real folder of its own before the launch reads
// anything through it: what stands in its place (a file, a pipe, a link to nowhere or to
// a folder elsewhere) is set aside whole, never followed, and the folder made 0700. For
// the rest of the run a file missing under it was lost to damage: the preferences then
// could not be read, which a first run they would be absent.
TEST_F(StorageTest, EachFolderTheAppKeepsIsMadeARealFolderAndWhatStoodThereIsSetAside) {
    namespace fs = std::filesystem;
    const std::string outside = root() + "-outside";
    const std::string aside = ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));
    const std::vector<std::string> folders = {"Library",        "Library/Preferences", "Library/Caches", "Documents",
                                              "Documents/Users", "Documents/Cache",     "tmp"};
    enum class Kind { File, Pipe, DanglingLink, LinkToFolderOutside };
    const std::vector<std::tuple<const char*, Kind, const char*>> kinds = {
        {"a file", Kind::File, "is a file"},
        {"a pipe", Kind::Pipe, "is a pipe, a socket or a device"},
        {"a link to nowhere", Kind::DanglingLink, "is a link"},
        {"a link to a folder outside", Kind::LinkToFolderOutside, "is a link"},
    };
    auto clear = [&] {
        for (const auto& entry : fs::directory_iterator(root())) fs::remove_all(entry.path());
        fs::remove_all(outside);
        fs::create_directories(outside + "/folder");
        std::ofstream(outside + "/folder/note") << "outside";
    };
    for (const auto& folder : folders)
        for (const auto& [kindName, kind, found] : kinds) {
            SCOPED_TRACE(folder + ", " + kindName);
            clear();
            const std::string path = root() + "/" + folder;
            fs::create_directories(fs::path(path).parent_path());
            switch (kind) {
            case Kind::File: std::ofstream(path) << "kept"; break;
            case Kind::Pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
            case Kind::DanglingLink: fs::create_symlink(outside + "/missing", path); break;
            case Kind::LinkToFolderOutside: fs::create_symlink(outside + "/folder", path); break;
            }
            restartApp();

            log::Capture log;
            const auto repairs = paths::settleFolders({"Users", "Cache"});
            ASSERT_EQ(repairs.size(), 1u);
            EXPECT_EQ(repairs[0].folder, path);
            EXPECT_EQ(repairs[0].found, found);
            EXPECT_EQ(repairs[0].movedTo, path + aside);
            EXPECT_TRUE(repairs[0].made);
            EXPECT_TRUE(log.contains(path + " " + found + " where the app keeps a folder: it was moved to " + path +
                                     aside + " and the folder made again"));
            // Every folder is a real one, private; what stood there is whole at its new name.
            for (const auto& each : folders) {
                const auto entry = ownfile::examine(root() + "/" + each);
                EXPECT_EQ(entry.kind, ownfile::Entry::Kind::Folder) << each;
                EXPECT_EQ(entry.mode, 0700u) << each;
            }
            switch (kind) {
            case Kind::File: {
                std::ifstream in(path + aside);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
                break;
            }
            case Kind::Pipe: EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path + aside))); break;
            case Kind::DanglingLink: EXPECT_EQ(fs::read_symlink(path + aside), outside + "/missing"); break;
            case Kind::LinkToFolderOutside: EXPECT_EQ(fs::read_symlink(path + aside), outside + "/folder"); break;
            }
            // Nothing was made or changed through a link.
            EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "/missing")));
            EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(outside + "/folder"), fs::directory_iterator()),
                      std::vector<fs::path>{outside + "/folder/note"});

            // What lies under the folder, and only that, was lost to damage.
            ASSERT_TRUE(paths::damageOnTheWayTo(path + "/a/file").has_value());
            EXPECT_EQ(paths::damageOnTheWayTo(path + "/a/file")->folder, path);
            EXPECT_TRUE(paths::damageOnTheWayTo(path).has_value());
            EXPECT_FALSE(paths::damageOnTheWayTo(path + "x/file").has_value());
            EXPECT_FALSE(paths::damageOnTheWayTo(root() + "/Other/file").has_value());
            const bool preferencesLost = UserDefaults::filePath().starts_with(path + "/");
            EXPECT_EQ(UserDefaults::standardUserDefaults()->fileStateAtLoad(),
                      preferencesLost ? UserDefaults::FileState::Unreadable : UserDefaults::FileState::Absent);
            EXPECT_EQ(log.contains("The preferences file could not be read (the folder " + path), preferencesLost);
            // The next run found its folders sound.
            restartApp();
            EXPECT_FALSE(paths::damageOnTheWayTo(path + "/a/file").has_value());
            EXPECT_TRUE(paths::settleFolders({"Users", "Cache"}).empty());
        }

    // Missing folders are made; a folder of the user's left open to others is closed to
    // them; neither is damage.
    clear();
    fs::create_directories(root() + "/Documents/Users");
    fs::permissions(root() + "/Documents/Users", fs::perms(0755), fs::perm_options::replace);
    restartApp();
    EXPECT_TRUE(paths::settleFolders({"Users", "Cache"}).empty());
    for (const auto& each : folders) EXPECT_EQ(ownfile::examine(root() + "/" + each).mode, 0700u) << each;
    EXPECT_EQ(UserDefaults::standardUserDefaults()->fileStateAtLoad(), UserDefaults::FileState::Absent);
    fs::remove_all(outside);
}

// A folder of this user's whose mode shuts its owner out and stays so once the app has
// mended it (a security module, or a file system that keeps its own modes, refuses the
// change) keeps the app out of all it holds: it is set aside whole, with what it holds
// and its mode, and made again, 0700. The mending is refused on a thread of the test's
// own, which the refusal ends with; no mode keeps root out, so for root that thread runs
// as nobody, in a data folder handed to nobody.
TEST_F(StorageTest, AFolderThatStaysShutOnceItsModeIsMendedIsSetAsideAndMadeAgain) {
    namespace fs = std::filesystem;
    using testsupport::AnotherUser;
    const bool asRoot = ::geteuid() == 0;
    const std::string aside = ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));
    const std::vector<std::pair<std::string, mode_t>> cases = {
        {"Documents", 0}, {"Documents/Users", 0500}, {"Library/Preferences", 0}, {"tmp", 0500}};
    for (const auto& [folder, mode] : cases) {
        SCOPED_TRACE(folder);
        for (const auto& entry : fs::directory_iterator(root())) fs::remove_all(entry.path());
        const std::string path = root() + "/" + folder;
        fs::create_directories(path);
        std::ofstream(path + "/note") << "kept";
        restartApp();
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        if (asRoot) { ASSERT_TRUE(AnotherUser::handOver(root(), AnotherUser::kNobody)); }

        log::Capture log;
        std::vector<paths::FolderRepair> repairs;
        std::string skipped;
        std::thread([&] {
            std::optional<AnotherUser> asNobody;
            if (asRoot) {
                asNobody.emplace(AnotherUser::kNobody);
                if (!asNobody->held()) {
                    skipped = "no mode keeps root out, and " + asNobody->why();
                    return;
                }
            }
            testsupport::ModeChangesRefused refused;
            if (!refused.held()) {
                skipped = refused.why();
                return;
            }
            repairs = paths::settleFolders({"Users", "Cache"});
        }).join();
        if (asRoot) { ASSERT_TRUE(AnotherUser::handOver(root(), 0)); }
        if (!skipped.empty()) GTEST_SKIP() << skipped;

        const std::string found = std::string("is a folder its owner cannot open (") + std::strerror(EACCES) + ")";
        ASSERT_EQ(repairs.size(), 1u);
        EXPECT_EQ(repairs[0].folder, path);
        EXPECT_EQ(repairs[0].found, found);
        EXPECT_EQ(repairs[0].movedTo, path + aside);
        EXPECT_TRUE(repairs[0].made);
        EXPECT_TRUE(log.contains(path + " " + found + " where the app keeps a folder: it was moved to " + path + aside +
                                 " and the folder made again"));
        // Made again, 0700, empty; the one set aside is whole, with its mode.
        EXPECT_EQ(ownfile::examine(path).kind, ownfile::Entry::Kind::Folder);
        EXPECT_EQ(ownfile::examine(path).mode, 0700u);
        EXPECT_FALSE(fs::exists(path + "/note"));
        EXPECT_EQ(ownfile::examine(path + aside).mode, mode);
        ASSERT_EQ(::chmod((path + aside).c_str(), 0700), 0);
        std::ifstream in(path + aside + "/note");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
        EXPECT_TRUE(paths::damageOnTheWayTo(path + "/note").has_value());
    }
}
