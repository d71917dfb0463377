// The app's own files are opened as what they must be: what else stands at their names
// (a pipe, a folder, a link, a file too large, a mode that shuts the owner out) is
// refused without waiting, set aside when the app makes the file, and nothing outside
// the data folder is read, made or changed.
#include "support/AppFixture.h"
#include "support/PipeWatch.h"

#include "Core/Utils.h"
#include "Platform/Clock.h"
#include "Platform/DataFolderLock.h"
#include "Platform/Keychain.h"
#include "Platform/OwnFile.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"
#include "Platform/media/AVAudioRecorder.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ownfiletest {

using namespace platform;
namespace fs = std::filesystem;
using Refusal = ownfile::Refusal;

std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class OwnFileTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        outside = root() + "-outside";
        fs::create_directories(outside);
        std::ofstream(outside + "/file") << "outside";
        fs::permissions(outside + "/file", fs::perms(0644), fs::perm_options::replace);
        before = outsideFiles();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(outside, ec);
        AppFixture::TearDown();
    }

    // Every entry outside the data folder with its content and mode.
    std::map<std::string, std::pair<std::string, mode_t>> outsideFiles() const {
        std::map<std::string, std::pair<std::string, mode_t>> files;
        for (const auto& entry : fs::recursive_directory_iterator(outside))
            files[entry.path().string()] = {textOf(entry.path().string()), modeOf(entry.path().string())};
        return files;
    }

    enum class Kind { Pipe, Folder, DanglingLink, LinkOutside, OverTheBound, ModeShut, HardLinkOutside };
    struct Entry {
        const char* name;
        Kind kind;
    };
    static constexpr uint64_t kBound = 16;
    const std::vector<Entry> entries = {
        {"a pipe", Kind::Pipe},
        {"a folder", Kind::Folder},
        {"a link to nowhere", Kind::DanglingLink},
        {"a link to a file outside", Kind::LinkOutside},
        {"a file over the bound", Kind::OverTheBound},
        {"a file of mode 0000", Kind::ModeShut},
        {"a hard link to a file outside", Kind::HardLinkOutside},
    };

    void place(Kind kind, const std::string& path) const {
        switch (kind) {
        case Kind::Pipe: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
        case Kind::Folder:
            fs::create_directory(path);
            std::ofstream(path + "/note") << "kept";
            break;
        case Kind::DanglingLink: fs::create_symlink(outside + "/missing", path); break;
        case Kind::LinkOutside: fs::create_symlink(outside + "/file", path); break;
        case Kind::OverTheBound: std::ofstream(path) << std::string(kBound + 1, 'x'); break;
        case Kind::ModeShut:
            std::ofstream(path) << "mine";
            fs::permissions(path, fs::perms::none, fs::perm_options::replace);
            break;
        case Kind::HardLinkOutside: fs::create_hard_link(outside + "/file", path); break;
        }
    }

    // Whether what `place` put is now at `at`, whole.
    bool placedIsAt(Kind kind, const std::string& at) const {
        const auto entry = ownfile::examine(at);
        switch (kind) {
        case Kind::Pipe: return entry.kind == ownfile::Entry::Kind::Other;
        case Kind::Folder: return entry.kind == ownfile::Entry::Kind::Folder && textOf(at + "/note") == "kept";
        case Kind::DanglingLink: return fs::read_symlink(at) == outside + "/missing";
        case Kind::LinkOutside: return fs::read_symlink(at) == outside + "/file";
        case Kind::OverTheBound: return entry.kind == ownfile::Entry::Kind::File && entry.size == kBound + 1;
        case Kind::ModeShut: return entry.kind == ownfile::Entry::Kind::File;
        case Kind::HardLinkOutside:
            return entry.kind == ownfile::Entry::Kind::File && entry.names == 2 && textOf(at) == "outside";
        }
        return false;
    }

    std::string asideOf(const std::string& path) const {
        return path + ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));
    }

    std::string outside;
    std::map<std::string, std::pair<std::string, mode_t>> before;
};

// Read: each entry is refused at once with what it is, and nothing is moved or changed.
// A mode that shuts the owner out does not stop root, who reads the file. A file with a
// second name is the file elsewhere: what it holds is not what the app put there.
TEST_F(OwnFileTest, ReadingRefusesEveryEntryThatIsNoFileWithinTheBound) {
    const bool asRoot = ::geteuid() == 0;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        const std::string path = root() + "/entry";
        fs::remove_all(path);
        place(e.kind, path);
        ownfile::Contents file;
        {
            testsupport::PipeWatch watch(root(), std::string("reading ") + e.name);
            file = ownfile::read(path, kBound);
        }
        switch (e.kind) {
        case Kind::OverTheBound: EXPECT_EQ(file.refusal, Refusal::TooLarge); break;
        case Kind::ModeShut:
            if (asRoot)
                EXPECT_EQ(file.bytes, "mine");
            else
                EXPECT_EQ(file.refusal, Refusal::Unopenable);
            break;
        case Kind::HardLinkOutside: EXPECT_EQ(file.refusal, Refusal::SecondName) << file.reason; break;
        default: EXPECT_EQ(file.refusal, Refusal::NotAFile) << file.reason;
        }
        if (e.kind != Kind::ModeShut || !asRoot) {
            EXPECT_FALSE(file.bytes.has_value());
        }
        EXPECT_TRUE(placedIsAt(e.kind, path));
        EXPECT_EQ(outsideFiles(), before);
        fs::remove_all(path);
    }
    EXPECT_EQ(ownfile::read(root() + "/missing", kBound).refusal, Refusal::Missing);
    std::ofstream(root() + "/sound") << std::string(kBound, 'y');
    EXPECT_EQ(ownfile::read(root() + "/sound", kBound).bytes, std::string(kBound, 'y'));
}

// A file the app makes (the lock, a temporary file, a recording): what stands at its name
// but is no file is set aside, never deleted nor followed, and the file made in its
// place; a file of the user's whose mode shuts them out gets 0600 back.
TEST_F(OwnFileTest, MakingAFileSetsAsideWhatStandsInItsPlaceAndChangesNothingOutside) {
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        const std::string path = root() + "/made";
        fs::remove_all(path);
        fs::remove_all(asideOf(path));
        place(e.kind, path);
        ownfile::Opened made;
        {
            testsupport::PipeWatch watch(root(), std::string("opening ") + e.name);
            made = ownfile::openSettingAside(path, O_RDWR | O_CREAT, 0600);
        }
        ASSERT_GE(made.fd, 0) << made.reason;
        ::close(made.fd);
        const auto now = ownfile::examine(path);
        EXPECT_EQ(now.kind, ownfile::Entry::Kind::File);
        const bool stays = e.kind == Kind::OverTheBound || e.kind == Kind::ModeShut;
        EXPECT_EQ(fs::exists(fs::symlink_status(asideOf(path))), !stays);
        if (!stays) { EXPECT_TRUE(placedIsAt(e.kind, asideOf(path))); }
        if (e.kind == Kind::ModeShut && ::geteuid() != 0) { EXPECT_EQ(now.mode, 0600u); }
        EXPECT_EQ(outsideFiles(), before);
    }
}

// The lock of the data folder is held whatever stood at its name, and a link to nowhere
// there makes no file outside.
TEST_F(OwnFileTest, TheDataFolderLockIsHeldWhateverStoodAtItsName) {
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        const std::string path = root() + "/app.lock";
        fs::remove_all(path);
        fs::remove_all(asideOf(path));
        place(e.kind, path);
        {
            testsupport::PipeWatch watch(root(), std::string("locking at ") + e.name);
            DataFolderLock lock(root());
            EXPECT_TRUE(lock.held()) << lock.failure();
            EXPECT_EQ(ownfile::examine(path).kind, ownfile::Entry::Kind::File);
            DataFolderLock second(root());
            EXPECT_FALSE(second.held());
        }
        if (e.kind != Kind::OverTheBound && e.kind != Kind::ModeShut) { EXPECT_TRUE(placedIsAt(e.kind, asideOf(path))); }
        EXPECT_EQ(outsideFiles(), before);
    }
}

// The mode is mended on the file itself: a 0000, 0400 or 0644 file of the user's becomes
// 0600 (root sees the change as any user does), and a link is never followed.
TEST_F(OwnFileTest, AModeIsMendedOnTheFileItselfNeverThroughALink) {
    using Repair = ownfile::ModeRepair;
    const std::string path = root() + "/db";
    for (const mode_t mode : {0000, 0400, 0200, 0644, 0660}) {
        SCOPED_TRACE(mode);
        fs::remove_all(path);
        std::ofstream(path) << "mine";
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        EXPECT_EQ(ownfile::makePrivate(path), Repair::Repaired);
        EXPECT_EQ(modeOf(path), 0600u);
    }
    EXPECT_EQ(ownfile::makePrivate(path), Repair::Fine);
    fs::remove(path);
    fs::create_symlink(outside + "/file", path);
    EXPECT_EQ(ownfile::makePrivate(path), Repair::NotOurs);
    fs::remove(path);
    // A file with a second name is also the file elsewhere: its mode is not the app's.
    fs::create_hard_link(outside + "/file", path);
    EXPECT_EQ(ownfile::makePrivate(path), Repair::NotOurs);
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(ownfile::makePrivate(path), Repair::NotOurs);
    EXPECT_EQ(ownfile::makePrivate(root() + "/missing"), Repair::NotOurs);
    EXPECT_EQ(outsideFiles(), before);
}

// A property list is written to a temporary name first: a link left there is set aside,
// not written through.
TEST_F(OwnFileTest, APropertyListIsNeverWrittenThroughALinkAtItsTemporaryName) {
    const std::string path = root() + "/settings.plist";
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    fs::create_symlink(outside + "/file", temporary);
    ASSERT_TRUE(plist::writeFile(path, nlohmann::json{{"k", 1}}));
    EXPECT_EQ(plist::readFile(path), (nlohmann::json{{"k", 1}}));
    EXPECT_EQ(fs::read_symlink(asideOf(temporary)), outside + "/file");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(outsideFiles(), before);
}

// A file the app makes new (a temporary file, the part of a download, a take): what
// stood at its name is out of the way first and never written through. A file of the
// app's own with one name (an unfinished one) is replaced, as a write replaces it;
// anything else is set aside, never deleted.
TEST_F(OwnFileTest, AFileMadeNewIsAFileOfItsOwnWhateverStoodAtItsName) {
    for (const auto& e : entries) {
        SCOPED_TRACE(e.name);
        const std::string path = root() + "/made.part";
        fs::remove_all(path);
        fs::remove_all(asideOf(path));
        place(e.kind, path);
        ownfile::Opened made;
        {
            testsupport::PipeWatch watch(root(), std::string("making a file at ") + e.name);
            made = ownfile::makeNew(path, O_WRONLY);
        }
        ASSERT_GE(made.fd, 0) << made.reason;
        EXPECT_TRUE(ownfile::writeAllAndClose(made.fd, "mine"));
        const auto now = ownfile::examine(path);
        EXPECT_EQ(now.kind, ownfile::Entry::Kind::File);
        EXPECT_EQ(now.names, 1u);
        EXPECT_EQ(now.mode, 0600u);
        EXPECT_EQ(textOf(path), "mine");
        const bool replaced = e.kind == Kind::OverTheBound || e.kind == Kind::ModeShut;
        EXPECT_EQ(fs::exists(fs::symlink_status(asideOf(path))), !replaced);
        if (!replaced) { EXPECT_TRUE(placedIsAt(e.kind, asideOf(path))); }
        EXPECT_EQ(outsideFiles(), before);
    }
}

// A file with a second name is refused for reading and writing alike, before anything
// is changed (O_TRUNC empties nothing); only a look at it as the person's file (whether
// it holds a database) reads it. A file of one name opened with O_TRUNC is emptied as
// asked.
TEST_F(OwnFileTest, AFileWithASecondNameIsNeverOpenedAsTheAppsOwn) {
    const std::string path = root() + "/linked";
    fs::create_hard_link(outside + "/file", path);
    for (const int flags : {O_RDONLY, O_WRONLY, O_WRONLY | O_TRUNC, O_RDWR | O_CREAT, O_RDWR | O_CREAT | O_TRUNC}) {
        SCOPED_TRACE(flags);
        const auto opened = ownfile::open(path, flags);
        EXPECT_LT(opened.fd, 0);
        EXPECT_EQ(opened.refusal, Refusal::SecondName) << opened.reason;
        EXPECT_EQ(outsideFiles(), before);
    }
    const auto looking = ownfile::openToLookAt(path);
    ASSERT_GE(looking.fd, 0) << looking.reason;
    char start[8] = {};
    EXPECT_EQ(::read(looking.fd, start, sizeof start), 7);
    EXPECT_EQ(std::string(start), "outside");
    ::close(looking.fd);
    EXPECT_EQ(ownfile::openToLookAt(root() + "/missing").refusal, Refusal::Missing);
    fs::create_symlink(outside + "/file", root() + "/link");
    EXPECT_EQ(ownfile::openToLookAt(root() + "/link").refusal, Refusal::NotAFile);
    std::ofstream(root() + "/own") << "old";
    const auto own = ownfile::open(root() + "/own", O_WRONLY | O_TRUNC);
    ASSERT_GE(own.fd, 0) << own.reason;
    ::close(own.fd);
    EXPECT_EQ(textOf(root() + "/own"), "");
}

// The size a file shows when it is opened is not taken for what it holds: a file that
// gives more than its bound as it is read is refused all the same. A file of the
// kernel's shows no size and gives what it holds when read, as a file growing under
// the reader does.
TEST_F(OwnFileTest, AFileThatGrowsPastItsBoundWhileItIsReadIsRefused) {
    const std::string growing = "/proc/self/status";
    const auto entry = ownfile::examine(growing);
    ASSERT_EQ(entry.kind, ownfile::Entry::Kind::File);
    ASSERT_EQ(entry.size, 0u);
    const auto file = ownfile::read(growing, kBound);
    EXPECT_EQ(file.refusal, Refusal::TooLarge);
    EXPECT_NE(file.reason.find("grew past"), std::string::npos) << file.reason;
    EXPECT_FALSE(file.bytes.has_value());
    const auto whole = ownfile::read(growing, 1 << 20);
    ASSERT_TRUE(whole.bytes.has_value()) << whole.reason;
    EXPECT_NE(whole.bytes->find("Pid:"), std::string::npos);
}

// Each name the app writes, with a hard link to a file outside planted there (before
// the write, or for the take between its start and its stop): the app writes once, the
// file outside keeps its bytes and its mode, the link is set aside, and the app's
// bytes are where they belong, in a file of their own.
TEST_F(OwnFileTest, ANameTheAppWritesWithASecondNameThereChangesNothingOutside) {
    using media::AVAudioRecorder;
    const media::AudioSettings voice = {{std::string(media::AVFormatIDKey), media::kAudioFormatLinearPCM},
                                        {std::string(media::AVSampleRateKey), 8000.0},
                                        {std::string(media::AVNumberOfChannelsKey), 1},
                                        {std::string(media::AVLinearPCMBitDepthKey), 16}};
    const std::string settings = root() + "/settings.plist";
    const std::string mediaFile = Utils::cachePathForMedia("voice.amr");
    const std::string take = paths::temporary() + "/take.caf";
    auto isTake = [take] {
        const auto entry = ownfile::examine(take);
        return textOf(take).substr(0, 4) == "caff" && entry.names == 1 && entry.mode == 0600;
    };
    struct WrittenName {
        const char* name;
        std::string at; // where the link is planted
        // The app's write, once; it plants the link when the row says.
        std::function<void(const std::function<void()>& plant)> write;
        std::function<bool()> written;
    };
    const std::vector<WrittenName> names = {
        {"the temporary property list", settings + ".tmp" + std::to_string(::getpid()),
         [&](const auto& plant) {
             plant();
             EXPECT_TRUE(plist::writeFile(settings, nlohmann::json{{"k", 1}}));
         },
         [&] { return plist::readFile(settings) == nlohmann::json{{"k", 1}} && modeOf(settings) == 0600; }},
        {"the property list's own name", settings,
         [&](const auto& plant) {
             plant();
             EXPECT_TRUE(plist::writeFile(settings, nlohmann::json{{"k", 1}}));
         },
         [&] { return plist::readFile(settings) == nlohmann::json{{"k", 1}} && modeOf(settings) == 0600; }},
        {"a media file's own name", mediaFile,
         [&](const auto& plant) {
             plant();
             EXPECT_TRUE(Utils::writeFileAtomically(mediaFile, "#!AMR\n"));
         },
         [&] { return textOf(mediaFile) == "#!AMR\n" && modeOf(mediaFile) == 0600; }},
        {"a media file's part", mediaFile + ".part",
         [&](const auto& plant) {
             plant();
             EXPECT_TRUE(Utils::writeFileAtomically(mediaFile, "#!AMR\n"));
         },
         [&] { return textOf(mediaFile) == "#!AMR\n" && modeOf(mediaFile) == 0600; }},
        {"the take, at its start", take,
         [&](const auto& plant) {
             plant();
             auto recorder = AVAudioRecorder::initWithURL(take, voice);
             ASSERT_TRUE(recorder->record());
             testsupport::AppFixture::advance(1);
             recorder->stop();
         },
         isTake},
        {"the take, swapped in between its start and its stop", take,
         [&](const auto& plant) {
             auto recorder = AVAudioRecorder::initWithURL(take, voice);
             ASSERT_TRUE(recorder->record());
             testsupport::AppFixture::advance(1);
             fs::remove(take);
             plant();
             recorder->stop();
         },
         isTake},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        fs::remove_all(n.at);
        n.write([&] { place(Kind::HardLinkOutside, n.at); });
        EXPECT_TRUE(n.written());
        // Set aside once, when it was met (the clock moves while a take runs).
        std::vector<std::string> asides;
        for (const auto& entry : fs::directory_iterator(fs::path(n.at).parent_path()))
            if (entry.path().string().starts_with(n.at + ".damaged-")) asides.push_back(entry.path().string());
        ASSERT_EQ(asides.size(), 1u);
        const std::string aside = asides.front();
        EXPECT_TRUE(placedIsAt(Kind::HardLinkOutside, aside));
        EXPECT_EQ(outsideFiles(), before);
        testsupport::AppFixture::drain();
        fs::remove(aside);
    }
}

// Every maker of a folder in the data folder meets what stands in the place of that
// folder, or of one on its way, as the launch does: a file, a link (to nowhere, or to a
// folder outside), a pipe is set aside whole, never followed nor deleted, the folder
// made 0700, and the file written into it; nothing outside is made or changed.
TEST_F(OwnFileTest, EachMakerOfAFolderSetsAsideWhatStandsInItsPlace) {
    struct Maker {
        const char* name;
        std::string folder; // the folder the maker makes
        std::function<std::string()> make; // makes it and a file in it; the file's path
    };
    const std::string documents = root() + "/Documents";
    const std::vector<Maker> makers = {
        {"a property list", root() + "/Library/Preferences",
         [&] {
             const std::string at = root() + "/Library/Preferences/made.plist";
             EXPECT_TRUE(plist::writeFile(at, nlohmann::json{{"k", 1}}));
             return at;
         }},
        {"the lock", root() + "/Library/Locked",
         [&] {
             DataFolderLock lock(root() + "/Library/Locked");
             EXPECT_TRUE(lock.held()) << lock.failure();
             return root() + "/Library/Locked/app.lock";
         }},
        {"the databases' folder", documents + "/Users",
         [&] {
             const std::string at = Utils::usersFilePath("appInfo.plist");
             Utils::writeStateWithState(1, "made");
             return at;
         }},
        {"the media's folder", documents + "/Cache",
         [&] {
             const std::string at = Utils::cachePathForMedia("made.amr");
             EXPECT_TRUE(Utils::writeFileAtomically(at, "#!AMR\n"));
             return at;
         }},
        {"a database", documents + "/Users",
         [&] {
             const std::string at = documents + "/Users/made.sqlite";
             auto db = MISDatabase::databaseWithPath(at);
             db->setSetsAsideDamagedFile(true);
             EXPECT_TRUE(db->open());
             EXPECT_TRUE(db->executeUpdate("create table made (id integer)"));
             db->close();
             return at;
         }},
    };
    struct Odd {
        const char* name;
        std::function<void(const std::string&)> place;
        ownfile::Entry::Kind kind;
    };
    const std::vector<Odd> odds = {
        {"a file", [](const std::string& at) { std::ofstream(at) << "kept"; }, ownfile::Entry::Kind::File},
        {"a link to nowhere", [&](const std::string& at) { fs::create_symlink(outside + "/missing", at); },
         ownfile::Entry::Kind::Link},
        {"a link to a folder outside", [&](const std::string& at) { fs::create_symlink(outside, at); },
         ownfile::Entry::Kind::Link},
        {"a pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, ownfile::Entry::Kind::Other},
    };
    for (const auto& maker : makers)
        for (const bool onTheWay : {false, true})
            for (const auto& odd : odds) {
                SCOPED_TRACE(std::string(maker.name) + (onTheWay ? ", on the way: " : ": ") + odd.name);
                const std::string at = onTheWay ? fs::path(maker.folder).parent_path().string() : maker.folder;
                fs::remove_all(at);
                fs::remove_all(asideOf(at));
                odd.place(at);
                std::string made;
                {
                    testsupport::PipeWatch watch(root(), std::string("making a folder at ") + odd.name);
                    made = maker.make();
                }
                EXPECT_EQ(ownfile::examine(asideOf(at)).kind, odd.kind) << "set aside whole";
                for (const auto& folder : {at, maker.folder}) {
                    const auto entry = ownfile::examine(folder);
                    EXPECT_EQ(entry.kind, ownfile::Entry::Kind::Folder) << folder;
                    EXPECT_EQ(entry.mode, 0700u) << folder;
                }
                EXPECT_EQ(ownfile::examine(made).kind, ownfile::Entry::Kind::File) << made;
                EXPECT_EQ(outsideFiles(), before);
                EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "/missing")));
                fs::remove_all(asideOf(at));
            }
}

} // namespace ownfiletest

namespace ownfilecallers {

using namespace platform;
namespace fs = std::filesystem;
using ownfiletest::modeOf;
using ownfiletest::textOf;

// The rule as each of its callers meets an entry at its own name, so that a fault names
// its place: the property lists (the preferences, the keychain, the flags) read nothing
// from what is no file of theirs and set it aside whole; the database sets aside what
// stands at its write-ahead log, shared memory or journal and works on; the lock is held
// and made in its place. A file of theirs that shuts its owner out, or that others may
// read (as an earlier run left it), is theirs alone from the launch on: 0600, changed on
// the file itself. Nothing outside the data folder is read, made or changed.
class OwnFileCallerTest : public ownfiletest::OwnFileTest {
protected:
    enum class Caller { Preferences, Keychain, Flags, Companion, Lock };
    struct Row {
        const char* name;
        Caller caller;
        std::function<std::string()> path;
    };
    // An entry of the rule's table, or (none) a sound file of the caller's at `mode`,
    // with `elsewhere` one outside the data folder that the name is a second name of.
    struct Met {
        const char* name;
        std::optional<Kind> entry;
        mode_t mode;
        bool elsewhere = false;
    };

    void SetUp() override {
        OwnFileTest::SetUp();
        database = Utils::usersFilePath("1.sqlite");
    }

    // The sound file the caller keeps at its name.
    void writeSoundFile(Caller caller, const std::string& path) const {
        switch (caller) {
        case Caller::Preferences: ASSERT_TRUE(plist::writeFile(path, {{"version", "3.2.0"}})); break;
        case Caller::Keychain:
            ASSERT_TRUE(plist::writeFile(path, {{std::string("svc\x1f") + "acct", nlohmann::json::binary({'i', 'd'})}}));
            break;
        case Caller::Flags: ASSERT_TRUE(plist::writeFile(path, {{"GuidePageHasShowed", 1}})); break;
        case Caller::Companion:
        case Caller::Lock: std::ofstream(path) << ""; break;
        }
    }

    // A database of one row whose companion is about to be replaced.
    void makeDatabase() const {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove_all(database + suffix);
        auto db = MISDatabase::databaseWithPath(database);
        ASSERT_TRUE(db->open());
        ASSERT_TRUE(db->executeUpdate("create table kept (id integer)"));
        ASSERT_TRUE(db->executeUpdate("insert into kept values (1)"));
        db->close();
    }

    // What the caller makes of its file: whether it read it (the property lists) or
    // works with it (the database, the lock); and what stands at `path` then, while the
    // database is open and the lock held.
    std::pair<bool, ownfile::Entry> meet(Caller caller, const std::string& path) {
        restartApp();
        switch (caller) {
        case Caller::Preferences: {
            auto defaults = UserDefaults::standardUserDefaults();
            return {defaults->fileStateAtLoad() == UserDefaults::FileState::Read &&
                        defaults->stringForKey("version") == "3.2.0",
                    ownfile::examine(path)};
        }
        case Caller::Keychain: return {Keychain::passwordFor("svc", "acct") == "id", ownfile::examine(path)};
        case Caller::Flags: return {Utils::readStateIfReadable("GuidePageHasShowed") == true, ownfile::examine(path)};
        case Caller::Companion: {
            auto db = MISDatabase::databaseWithPath(database);
            db->setSetsAsideDamagedFile(true);
            if (!db->open() || !db->executeUpdate("insert into kept values (2)")) return {false, ownfile::examine(path)};
            auto rows = db->executeQuery("select count(*) from kept");
            const bool kept = rows && rows->next() && rows->longLongIntForColumnIndex(0) == 2;
            if (rows) rows->close();
            return {kept, ownfile::examine(path)};
        }
        case Caller::Lock: {
            DataFolderLock lock(root());
            return {lock.held() && !DataFolderLock(root()).held(), ownfile::examine(path)};
        }
        }
        return {false, {}};
    }

    // meet() in a child process, so that a caller held by what stands at its name (a
    // pipe it reads) fails its row after `seconds` instead of holding the test; nullopt
    // then. The files it leaves are the parent's to look at.
    std::optional<std::pair<bool, ownfile::Entry>> meetWithin(Caller caller, const std::string& path, int seconds) {
        struct Report {
            bool works;
            ownfile::Entry entry;
        };
        int fds[2];
        if (::pipe(fds) != 0) return std::nullopt;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            const auto [works, entry] = meet(caller, path);
            const Report report{works, entry};
            const bool sent = ::write(fds[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
            ::_exit(sent ? 0 : 1);
        }
        ::close(fds[1]);
        std::optional<std::pair<bool, ownfile::Entry>> out;
        pollfd ready{fds[0], POLLIN, 0};
        Report report{};
        if (child > 0 && ::poll(&ready, 1, seconds * 1000) == 1 &&
            ::read(fds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report))
            out = std::make_pair(report.works, report.entry);
        ::close(fds[0]);
        if (child > 0) {
            if (!out) ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        return out;
    }

    std::string database;
};

TEST_F(OwnFileCallerTest, EachCallerMeetsAnEntryAtItsOwnNameAsTheRuleDoes) {
    const bool asRoot = ::geteuid() == 0;
    const std::vector<Row> rows = {
        {"the preferences", Caller::Preferences, [] { return UserDefaults::filePath(); }},
        {"the keychain", Caller::Keychain, [] { return Keychain::filePath(); }},
        {"the flags", Caller::Flags, [] { return Utils::usersFilePath("appInfo.plist"); }},
        {"the write-ahead log", Caller::Companion, [&] { return database + "-wal"; }},
        {"the shared memory", Caller::Companion, [&] { return database + "-shm"; }},
        {"the journal", Caller::Companion, [&] { return database + "-journal"; }},
        {"the lock", Caller::Lock, [&] { return root() + "/app.lock"; }},
    };
    const std::vector<Met> kinds = {
        {"a pipe", Kind::Pipe, 0},
        {"a folder", Kind::Folder, 0},
        {"a link to nowhere", Kind::DanglingLink, 0},
        {"a link to a file outside", Kind::LinkOutside, 0},
        {"a file over the bound", Kind::OverTheBound, 0},
        {"a file of mode 0000", std::nullopt, 0000},
        {"a file others may read", std::nullopt, 0644},
        {"a hard link to a file outside", Kind::HardLinkOutside, 0},
        // What the caller would read as its own, kept elsewhere: never taken.
        {"a hard link to a sound file outside", std::nullopt, 0644, true},
    };
    for (const auto& row : rows)
        for (const auto& met : kinds) {
            const bool propertyList = row.caller != Caller::Companion && row.caller != Caller::Lock;
            // The database's companions and the lock are read by no one whole: no bound.
            if (!propertyList && met.entry == Kind::OverTheBound) continue;
            SCOPED_TRACE(std::string(row.name) + ", " + met.name);
            const std::string path = row.path();
            if (row.caller == Caller::Companion) makeDatabase();
            fs::remove_all(path);
            fs::remove_all(asideOf(path));
            const std::string soundOutside = outside + "/sound";
            if (met.entry == Kind::OverTheBound) {
                std::ofstream(path) << std::string(ownfile::kMaxSettingsBytes + 1, ' ');
            } else if (met.entry) {
                place(*met.entry, path);
            } else if (met.elsewhere) {
                writeSoundFile(row.caller, soundOutside);
                ASSERT_EQ(::chmod(soundOutside.c_str(), met.mode), 0);
                fs::create_hard_link(soundOutside, path);
                before = outsideFiles();
            } else {
                writeSoundFile(row.caller, path);
                ASSERT_EQ(::chmod(path.c_str(), met.mode), 0);
            }

            // Root reads a file whatever its mode; the database and the lock mend it.
            const bool sound = !met.entry && !met.elsewhere && (met.mode != 0 || asRoot || !propertyList);
            const auto found = meetWithin(row.caller, path, 20);
            if (!found) {
                ADD_FAILURE() << "held by what stands at " << path;
                continue;
            }
            const auto [works, now] = *found;
            const bool moved = fs::exists(fs::symlink_status(asideOf(path)));
            if (propertyList) {
                EXPECT_EQ(works, sound);
            } else {
                EXPECT_TRUE(works);
            }
            EXPECT_EQ(moved, !sound);
            if (sound) {
                EXPECT_EQ(now.kind, ownfile::Entry::Kind::File);
                EXPECT_EQ(now.mode, 0600u) << "mended on the file itself";
            }
            // What was set aside is whole at its new name.
            if (moved && met.entry == Kind::OverTheBound) {
                EXPECT_EQ(ownfile::examine(asideOf(path)).size, ownfile::kMaxSettingsBytes + 1);
            } else if (moved && met.entry) {
                EXPECT_TRUE(placedIsAt(*met.entry, asideOf(path)));
            } else if (moved && met.elsewhere) {
                EXPECT_EQ(ownfile::examine(asideOf(path)).names, 2u);
            }
            EXPECT_EQ(outsideFiles(), before);
            EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "/missing")));
            if (met.elsewhere) {
                fs::remove(asideOf(path));
                fs::remove(soundOutside);
                before = outsideFiles();
            }
            restartApp();
        }
}

} // namespace ownfilecallers
