#include "Store/MISDatabase.h"
#include "Platform/OwnFile.h"
#include "Store/MISResultSet.h"

#include "support/AnotherUser.h"
#include "support/AppFixture.h"

#include "Platform/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>
#include <map>
#include <optional>
#include <chrono>
#include <grp.h>
#include <mutex>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class MISDatabaseTest : public testsupport::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        path = root() + "/test.sqlite";
        db = MISDatabase::databaseWithPath(path);
        db->setLogsErrors(true);
        ASSERT_TRUE(db->open());
        ASSERT_TRUE(db->executeUpdate("create table t (id integer primary key, Name text, Score real, Flag integer)"));
    }

    std::string path;
    std::shared_ptr<MISDatabase> db;
};

TEST_F(MISDatabaseTest, BindsEveryKindOfValueAndReadsItBackByNameWithoutRegardToCase) {
    ASSERT_TRUE(db->executeUpdate("insert into t (id, Name, Score, Flag) values (?,?,?,?)",
                                  {int64_t{5000000000}, "李老师", 2.5, true}));
    ASSERT_TRUE(db->executeUpdate("insert into t (id, Name, Score, Flag) values (?,?,?,?)",
                                  {int8_t{-3}, nullptr, platform::Date{1700000000.25}, std::optional<std::string>()}));

    auto rs = db->executeQuery("select * from t order by id desc");
    ASSERT_TRUE(rs);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->longLongIntForColumn("ID"), 5000000000);
    EXPECT_EQ(rs->stringForColumn("name"), "李老师");
    EXPECT_DOUBLE_EQ(rs->doubleForColumn("SCORE"), 2.5);
    EXPECT_TRUE(rs->boolForColumn("flag"));
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->intForColumn("id"), -3);
    EXPECT_EQ(rs->stringForColumn("Name"), std::nullopt) << "NULL reads as no text";
    ASSERT_TRUE(rs->dateForColumn("score"));
    EXPECT_DOUBLE_EQ(rs->dateForColumn("score")->timeIntervalSince1970(), 1700000000.25);
    EXPECT_EQ(rs->dateForColumn("flag"), std::nullopt) << "NULL reads as no date";
    EXPECT_FALSE(rs->next());
    EXPECT_FALSE(rs->next()) << "stepping past the end stays at the end";
}

TEST_F(MISDatabaseTest, AnUnknownColumnNameReadsAsTheEmptyValue) {
    ASSERT_TRUE(db->executeUpdate("insert into t (id, Name) values (?,?)", {1, "a"}));
    auto rs = db->executeQuery("select * from t");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->columnIndexForName("missing"), -1);
    EXPECT_EQ(rs->intForColumn("missing"), 0);
    EXPECT_EQ(rs->longLongIntForColumn("missing"), 0);
    EXPECT_EQ(rs->stringForColumn("missing"), std::nullopt);
    EXPECT_EQ(rs->dateForColumn("missing"), std::nullopt);
    EXPECT_TRUE(rs->columnIsNull("missing"));
    EXPECT_EQ(rs->longLongIntForColumnIndex(7), 0);
}

TEST_F(MISDatabaseTest, ADateColumnHoldingTextReadsAsADateOnlyWhenTheTextIsANumber) {
    ASSERT_TRUE(db->executeUpdate("create table d (v)"));
    ASSERT_TRUE(db->executeUpdate("insert into d values (''), ('12.5'), ('abc'), (7)"));
    auto rs = db->executeQuery("select v from d");
    std::vector<std::optional<platform::Date>> dates;
    while (rs->next()) dates.push_back(rs->dateForColumn("v"));
    ASSERT_EQ(dates.size(), 4u);
    EXPECT_EQ(dates[0], std::nullopt);
    EXPECT_EQ(dates[1], platform::Date{12.5});
    EXPECT_EQ(dates[2], std::nullopt);
    EXPECT_EQ(dates[3], platform::Date{7});
}

TEST_F(MISDatabaseTest, AFailedStatementIsLoggedWithCodeMessageStatementAndPath) {
    platform::log::Capture capture;
    EXPECT_FALSE(db->executeUpdate("insert into nowhere values (?)", {1}));
    EXPECT_EQ(db->executeQuery("select nothing from t"), nullptr);
    auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 2u);
    for (auto& e : entries) {
        EXPECT_EQ(e.level, platform::log::Level::Error);
        EXPECT_NE(e.message.find("DB Error: 1 "), std::string::npos) << e.message;
        EXPECT_NE(e.message.find(path), std::string::npos) << e.message;
    }
    EXPECT_NE(entries[0].message.find("no such table: nowhere"), std::string::npos);
    EXPECT_NE(entries[0].message.find("insert into nowhere values (?)"), std::string::npos);
    EXPECT_NE(entries[1].message.find("select nothing from t"), std::string::npos);
}

TEST_F(MISDatabaseTest, FailuresAreQuietWhenErrorLoggingIsOff) {
    db->setLogsErrors(false);
    platform::log::Capture capture;
    EXPECT_FALSE(db->executeUpdate("insert into nowhere values (1)"));
    EXPECT_TRUE(capture.entries().empty());
}

TEST_F(MISDatabaseTest, AWrongNumberOfArgumentsFailsTheStatementWithoutRunningIt) {
    platform::log::Capture capture;
    EXPECT_FALSE(db->executeUpdate("insert into t (id, Name) values (?,?)", {1}));
    EXPECT_FALSE(db->executeUpdate("insert into t (id) values (?)", {1, 2}));
    EXPECT_EQ(db->executeQuery("select * from t where id = ?"), nullptr);
    EXPECT_TRUE(capture.contains("bind count"));
    auto rs = db->executeQuery("select count(*) from t");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->intForColumnIndex(0), 0);
}

TEST_F(MISDatabaseTest, StatementsAreKeptPerTextAndClearedOnDemand) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(db->executeUpdate("insert into t (id) values (?)", {i}));
    EXPECT_EQ(db->cachedStatementCount(), 2u) << "the create and the insert";
    {
        // Two open result sets of one text need two statements.
        auto a = db->executeQuery("select id from t order by id");
        auto b = db->executeQuery("select id from t order by id");
        ASSERT_TRUE(a->next());
        ASSERT_TRUE(b->next());
        ASSERT_TRUE(b->next());
        EXPECT_EQ(a->intForColumn("id"), 0);
        EXPECT_EQ(b->intForColumn("id"), 1);
    }
    EXPECT_EQ(db->cachedStatementCount(), 4u);
    auto again = db->executeQuery("select id from t order by id");
    EXPECT_EQ(db->cachedStatementCount(), 4u) << "a released statement is reused";
    again.reset();

    auto reading = db->executeQuery("select id from t order by id");
    ASSERT_TRUE(reading->next());
    db->clearCachedStatements();
    EXPECT_EQ(db->cachedStatementCount(), 0u);
    ASSERT_TRUE(reading->next()) << "a result set in use keeps its statement until it is let go";
    EXPECT_EQ(reading->intForColumn("id"), 1);
    reading.reset();
    EXPECT_TRUE(db->executeUpdate("insert into t (id) values (?)", {9}));
}

TEST_F(MISDatabaseTest, ClosingEndsOpenResultSetsAndLaterStatementsFailLogged) {
    ASSERT_TRUE(db->executeUpdate("insert into t (id) values (1), (2)"));
    auto rs = db->executeQuery("select id from t");
    ASSERT_TRUE(rs->next());
    EXPECT_TRUE(db->close());
    EXPECT_FALSE(db->isOpen());
    EXPECT_FALSE(rs->next());
    EXPECT_EQ(rs->intForColumn("id"), 0);

    platform::log::Capture capture;
    EXPECT_FALSE(db->executeUpdate("insert into t (id) values (3)"));
    EXPECT_EQ(db->executeQuery("select * from t"), nullptr);
    EXPECT_TRUE(capture.contains("not open"));
    EXPECT_TRUE(capture.contains(path));
}

TEST_F(MISDatabaseTest, AnExclusiveTransactionCommitsAndKeepsOtherWritersOut) {
    auto other = MISDatabase::databaseWithPath(path);
    other->setLogsErrors(true);
    ASSERT_TRUE(other->open());

    ASSERT_TRUE(db->beginTransaction());
    EXPECT_TRUE(db->inTransaction());
    ASSERT_TRUE(db->executeUpdate("insert into t (id) values (1)"));
    {
        platform::log::Capture capture;
        EXPECT_FALSE(other->executeUpdate("insert into t (id) values (2)")) << "the lock keeps writers out";
        EXPECT_TRUE(capture.contains("database is locked"));
        // With the write-ahead log a reader still sees the last commit, not the rows
        // of the open transaction.
        auto reading = other->executeQuery("select count(*) from t");
        ASSERT_TRUE(reading && reading->next());
        EXPECT_EQ(reading->intForColumnIndex(0), 0);
    }
    ASSERT_TRUE(db->commit());
    EXPECT_FALSE(db->inTransaction());
    auto rs = other->executeQuery("select count(*) from t");
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->intForColumnIndex(0), 1);
}

TEST_F(MISDatabaseTest, AFileThatCannotBeOpenedReportsFalseAndIsLogged) {
    platform::log::Capture capture;
    auto bad = MISDatabase::databaseWithPath(root() + "/no/such/folder/x.sqlite");
    bad->setLogsErrors(true);
    EXPECT_FALSE(bad->open());
    EXPECT_FALSE(bad->isOpen());
    EXPECT_TRUE(capture.contains("x.sqlite"));
}

// Bytes that are no database, the same in every run.
std::string noiseBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes) b = static_cast<char>(random() & 0xff);
    return bytes;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file that opens but cannot be read is moved aside whole, never deleted, and a new
// database takes its place; a sound file, and any file while the setting is off, stay.
TEST_F(MISDatabaseTest, ADamagedFileIsSetAsideAndANewDatabaseMadeInItsPlace) {
    ASSERT_TRUE(db->executeUpdate("insert into t (id, Name) values (1, 'kept')"));
    db->close();
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void()> damage;
        bool setsAside;
        bool damaged;
    };
    const std::string noise = noiseBytes(8192, 7);
    const std::vector<Case> cases = {
        {"sound", [] {}, true, false},
        {"random bytes", [&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << noise; }, true, true},
        {"text", [&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << "a note, not a database\n"; },
         true, true},
        {"schema page overwritten", [&] {
             std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(100);
             f.write(noise.data(), 3000);
         }, true, true},
        {"random bytes, setting off", [&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << noise; },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(root()))
            if (entry.path().filename().string().starts_with("test.sqlite")) fs::remove(entry.path());
        {
            auto fresh = MISDatabase::databaseWithPath(path);
            ASSERT_TRUE(fresh->open());
            ASSERT_TRUE(fresh->executeUpdate("create table t (id integer primary key, Name text)"));
            ASSERT_TRUE(fresh->executeUpdate("insert into t (id, Name) values (1, 'kept')"));
            fresh->close();
        }
        c.damage();
        const std::string damagedBytes = fileText(path);

        platform::log::Capture log;
        auto reopened = MISDatabase::databaseWithPath(path);
        reopened->setLogsErrors(true);
        reopened->setSetsAsideDamagedFile(c.setsAside);
        ASSERT_TRUE(reopened->open());
        if (!c.damaged) {
            EXPECT_EQ(reopened->setAsidePath(), "");
            if (c.setsAside) {
                auto rs = reopened->executeQuery("select Name from t where id = 1");
                ASSERT_TRUE(rs && rs->next());
                EXPECT_EQ(rs->stringForColumn("Name"), "kept");
            } else {
                EXPECT_FALSE(reopened->executeUpdate("create table if not exists u (id integer)"));
                EXPECT_EQ(fileText(path), damagedBytes);
            }
            continue;
        }
        const std::string aside = reopened->setAsidePath();
        EXPECT_EQ(aside, path + ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime)));
        EXPECT_EQ(fileText(aside), damagedBytes);
        EXPECT_TRUE(log.contains("moved to " + aside));
        // The new file is a database that works.
        EXPECT_TRUE(reopened->executeUpdate("create table u (id integer)"));
        EXPECT_TRUE(reopened->executeUpdate("insert into u values (1)"));
        reopened->close();
        fs::remove(aside);
    }
}

// Two damaged files in one second do not take each other's name.
TEST_F(MISDatabaseTest, ASecondDamagedFileInTheSameSecondGetsANameOfItsOwn) {
    db->close();
    std::vector<std::string> asides;
    for (unsigned seed : {1u, 2u}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << noiseBytes(4096, seed);
        auto reopened = MISDatabase::databaseWithPath(path);
        reopened->setSetsAsideDamagedFile(true);
        ASSERT_TRUE(reopened->open());
        asides.push_back(reopened->setAsidePath());
        reopened->close();
    }
    ASSERT_EQ(asides.size(), 2u);
    EXPECT_NE(asides[0], asides[1]);
    EXPECT_EQ(fileText(asides[0]), noiseBytes(4096, 1));
    EXPECT_EQ(fileText(asides[1]), noiseBytes(4096, 2));
}

// The page number of the table's root in the file at `path` (closed), and the page size.
std::pair<int64_t, int64_t> rootPageOf(const std::string& path, const std::string& table) {
    auto db = MISDatabase::databaseWithPath(path);
    EXPECT_TRUE(db->open());
    auto rs = db->executeQuery("select rootpage from sqlite_master where name = ?", {table});
    const int64_t page = rs && rs->next() ? rs->longLongIntForColumnIndex(0) : 0;
    if (rs) rs->close();
    auto size = db->executeQuery("pragma page_size");
    const int64_t pageSize = size && size->next() ? size->longLongIntForColumnIndex(0) : 0;
    if (size) size->close();
    db->close();
    return {page, pageSize};
}

// Overwrites the root page of the table in the file at `path` (closed) with noise, as a
// torn write would; false when the table has no page of its own beyond the first.
bool damageRootPageOf(const std::string& path, const std::string& table) {
    const auto [page, pageSize] = rootPageOf(path, table);
    if (page <= 1 || pageSize <= 0) return false;
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp((page - 1) * pageSize);
    const std::string noise = noiseBytes(static_cast<size_t>(pageSize), 3);
    f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    return static_cast<bool>(f);
}

// A torn write that damaged a table's pages leaves the schema readable: the opening
// finds nothing (it scans no pages). The first statement that reads the damaged table
// finds it: the file takes no more writes on that connection, reads of sound tables go
// on, and the next opening sets it aside and makes a new one. With the setting off the
// file is only read and written as it is.
TEST_F(MISDatabaseTest, ATablePageFoundDamagedByAStatementIsSetAsideAtTheNextOpening) {
    namespace fs = std::filesystem;
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(db->executeUpdate("insert into t (id, Name) values (?, ?)", {int64_t{i}, std::string(100, 'x')}));
    ASSERT_TRUE(db->executeUpdate("create table sound (id integer)"));
    ASSERT_TRUE(db->executeUpdate("insert into sound values (7)"));
    db->close();
    ASSERT_TRUE(damageRootPageOf(path, "t"));
    const std::string damagedBytes = fileText(path);
    const std::string mark = path + "-damaged";

    for (bool setsAside : {false, true}) {
        SCOPED_TRACE(setsAside ? "setting on" : "setting off");
        platform::log::Capture log;
        auto opened = MISDatabase::databaseWithPath(path);
        opened->setLogsErrors(true);
        opened->setSetsAsideDamagedFile(setsAside);
        ASSERT_TRUE(opened->open());
        EXPECT_EQ(opened->setAsidePath(), "");
        EXPECT_FALSE(opened->isDamaged());
        // A read of the damaged table.
        auto rs = opened->executeQuery("select count(*) from t where Name like 'x%'");
        ASSERT_NE(rs, nullptr);
        while (rs->next()) {
        }
        rs->close();
        EXPECT_TRUE(opened->isDamaged());
        EXPECT_EQ(fs::exists(mark), setsAside);
        auto sound = opened->executeQuery("select id from sound");
        ASSERT_TRUE(sound && sound->next());
        EXPECT_EQ(sound->longLongIntForColumnIndex(0), 7);
        sound->close();
        const uint64_t failures = opened->failedStatementCount();
        EXPECT_EQ(opened->executeUpdate("insert into sound values (8)"), !setsAside);
        EXPECT_EQ(opened->failedStatementCount(), failures + (setsAside ? 1 : 0));
        if (!setsAside) {
            ASSERT_TRUE(opened->executeUpdate("delete from sound where id = 8"));
        }
        opened->close();
    }

    platform::log::Capture log;
    auto next = MISDatabase::databaseWithPath(path);
    next->setSetsAsideDamagedFile(true);
    ASSERT_TRUE(next->open());
    const std::string aside = next->setAsidePath();
    EXPECT_EQ(aside, path + ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime)));
    EXPECT_TRUE(log.contains("a statement found it damaged"));
    EXPECT_FALSE(fs::exists(mark));
    auto kept = MISDatabase::databaseWithPath(aside);
    ASSERT_TRUE(kept->open());
    auto sound = kept->executeQuery("select count(*) from sound");
    ASSERT_TRUE(sound && sound->next());
    EXPECT_EQ(sound->longLongIntForColumnIndex(0), 1);
    sound->close();
    kept->close();
    // The new file is empty and takes writes.
    EXPECT_TRUE(next->executeUpdate("create table t (id integer)"));
    EXPECT_TRUE(next->executeUpdate("insert into t values (1)"));
    EXPECT_FALSE(next->isDamaged());
}

// A folder in the file's place (left by a failed copy, or made by hand) is set aside
// like a damaged file, whole with what it holds, and a new database made.
TEST_F(MISDatabaseTest, AFolderInTheFilesPlaceIsSetAsideAndANewDatabaseMade) {
    namespace fs = std::filesystem;
    db->close();
    fs::remove(path);
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");
    fs::create_directory(path);
    std::ofstream(path + "/inside") << "kept";

    auto off = MISDatabase::databaseWithPath(path);
    EXPECT_FALSE(off->open());

    platform::log::Capture log;
    auto opened = MISDatabase::databaseWithPath(path);
    opened->setSetsAsideDamagedFile(true);
    ASSERT_TRUE(opened->open());
    const std::string aside = opened->setAsidePath();
    ASSERT_EQ(aside, path + ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime)));
    EXPECT_TRUE(log.contains("moved to " + aside));
    EXPECT_EQ(fileText(aside + "/inside"), "kept");
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_TRUE(opened->executeUpdate("create table u (id integer)"));
    EXPECT_TRUE(opened->executeUpdate("insert into u values (1)"));
}

// What stands where a database needs its folder or a file of its own is set aside alone,
// whole and under its own name, as a damaged file is, and what the database holds is
// kept. A folder in the place of the write-ahead log, the shared memory or the journal
// fails every statement for good ("unable to open database file", a read-only database,
// a disk I/O error); a file in the place of the database's folder fails its opening.
// The write-ahead log kept beside a set-aside shared memory still gives its commits.
TEST_F(MISDatabaseTest, AnOddEntryInTheDatabasesWayIsSetAsideAndWhatTheDatabaseHoldsKept) {
    namespace fs = std::filesystem;
    db->close();
    const std::string folderPath = root() + "/Users/test.sqlite";
    // A database at `at` with three rows; with `inTheLog`, they are committed to its
    // write-ahead log only (copied as a connection left them, before any checkpoint).
    auto makeDatabase = [&](const std::string& at, bool inTheLog) {
        const std::string source = root() + "/source.sqlite";
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            fs::remove(source + suffix);
            fs::remove_all(at + suffix);
        }
        auto writer = MISDatabase::databaseWithPath(inTheLog ? source : at);
        ASSERT_TRUE(writer->open());
        ASSERT_TRUE(writer->executeUpdate("create table kept (id integer)"));
        ASSERT_TRUE(writer->executeUpdate("insert into kept values (1), (2), (3)"));
        if (inTheLog) {
            ASSERT_GT(fs::file_size(source + "-wal"), 0u);
            fs::copy_file(source, at);
            fs::copy_file(source + "-wal", at + "-wal");
        }
        writer->close();
    };
    auto folderWithANote = [](const std::string& at) {
        fs::create_directory(at);
        std::ofstream(at + "/note") << "kept";
    };
    struct Case {
        const char* name;
        std::string database;
        std::function<void()> make;
        std::string entry; // what is set aside
        bool holdsRows;
    };
    const std::vector<Case> cases = {
        {"a folder in place of the write-ahead log", path, [&] {
             makeDatabase(path, false);
             folderWithANote(path + "-wal");
         }, path + "-wal", true},
        {"a folder in place of the shared memory, the log holding the commits", path, [&] {
             makeDatabase(path, true);
             folderWithANote(path + "-shm");
         }, path + "-shm", true},
        {"a folder in place of the journal", path, [&] {
             makeDatabase(path, false);
             folderWithANote(path + "-journal");
         }, path + "-journal", true},
        {"a file in place of the database's folder", folderPath, [&] {
             fs::remove_all(root() + "/Users");
             std::ofstream(root() + "/Users") << "kept";
         }, root() + "/Users", false},
    };
    const std::string suffix = ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        platform::log::Capture log;
        auto opened = MISDatabase::databaseWithPath(c.database);
        opened->setLogsErrors(true);
        opened->setSetsAsideDamagedFile(true);
        ASSERT_TRUE(opened->open());
        EXPECT_EQ(opened->setAsidePath(), "") << "the database itself stays";
        EXPECT_TRUE(log.contains("moved to " + c.entry + suffix));
        const std::string aside = c.entry + suffix;
        EXPECT_EQ(fileText(fs::is_directory(aside) ? aside + "/note" : aside), "kept");
        EXPECT_TRUE(fs::is_directory(fs::path(c.database).parent_path()));

        auto rows = opened->executeQuery("select count(*) from kept");
        if (c.holdsRows) {
            EXPECT_TRUE(rows && rows->next());
            EXPECT_EQ(rows ? rows->longLongIntForColumnIndex(0) : 0, 3);
            if (rows) rows->close();
        } else {
            EXPECT_EQ(rows, nullptr);
            EXPECT_TRUE(opened->executeUpdate("create table kept (id integer)"));
        }
        EXPECT_TRUE(opened->executeUpdate("insert into kept values (4)"));
        auto mode = opened->executeQuery("pragma journal_mode");
        EXPECT_TRUE(mode && mode->next());
        EXPECT_EQ(mode ? mode->stringForColumnIndex(0) : std::nullopt, "wal");
        if (mode) mode->close();
        EXPECT_FALSE(opened->isDamaged());
        EXPECT_EQ(opened->failedStatementCount(), c.holdsRows ? 0u : 1u);
        opened->close();
        fs::remove_all(aside);
    }
}

// A folder on the database's way in the data folder whose mode shuts the app out (0000,
// 0500) is the app's own: it is given its owner's bits back before the opening, and the
// database opens with all it held. No mode keeps root out: for root the opening runs as
// nobody, in a data folder handed to nobody.
TEST_F(MISDatabaseTest, AFolderOnTheWayWhoseModeShutsTheAppOutIsMendedAndTheDatabaseOpens) {
    namespace fs = std::filesystem;
    db->close();
    const bool asRoot = ::geteuid() == 0;
    const std::string database = root() + "/Documents/Users/test.sqlite";
    struct Case {
        const char* name;
        std::string folder;
        mode_t mode;
    };
    const std::vector<Case> cases = {
        {"the database's folder at 0000", root() + "/Documents/Users", 0},
        {"the database's folder at 0500", root() + "/Documents/Users", 0500},
        {"the folder above it at 0000", root() + "/Documents", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(fs::path(database).parent_path());
        {
            auto writer = MISDatabase::databaseWithPath(database);
            ASSERT_TRUE(writer->open());
            ASSERT_TRUE(writer->executeUpdate("create table if not exists kept (id integer)"));
            ASSERT_TRUE(writer->executeUpdate("insert into kept values (1), (2), (3)"));
            writer->close();
        }
        ASSERT_EQ(::chmod(c.folder.c_str(), c.mode), 0);
        if (asRoot) { ASSERT_TRUE(testsupport::AnotherUser::handOver(root(), testsupport::AnotherUser::kNobody)); }
        {
            std::optional<testsupport::AnotherUser> asNobody;
            if (asRoot) {
                asNobody.emplace(testsupport::AnotherUser::kNobody);
                if (!asNobody->held()) {
                    const std::string why = asNobody->why();
                    asNobody.reset();
                    ASSERT_TRUE(testsupport::AnotherUser::handOver(root(), 0));
                    GTEST_SKIP() << "no mode keeps root out, and " << why;
                }
            }
            platform::log::Capture log;
            auto opened = MISDatabase::databaseWithPath(database);
            opened->setLogsErrors(true);
            opened->setSetsAsideDamagedFile(true);
            ASSERT_TRUE(opened->open());
            auto rows = opened->executeQuery("select count(*) from kept");
            EXPECT_TRUE(rows && rows->next());
            EXPECT_EQ(rows ? rows->longLongIntForColumnIndex(0) : 0, 3);
            if (rows) rows->close();
            EXPECT_TRUE(opened->executeUpdate("insert into kept values (4)"));
            EXPECT_EQ(opened->setAsidePath(), "");
            opened->close();
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.mode));
            EXPECT_TRUE(log.contains(c.folder + " was shut to its owner (mode " + mode + "): it is 0700 again"));
            EXPECT_FALSE(log.contains("DB Error"));
            EXPECT_EQ(platform::ownfile::examine(c.folder).mode, 0700u);
        }
        if (asRoot) { ASSERT_TRUE(testsupport::AnotherUser::handOver(root(), 0)); }
        fs::remove_all(root() + "/Documents");
    }
}

// A folder on the database's way that the app can neither use nor set aside (another
// user's, in a folder the app may not change) stops the opening, and the message says
// what became of that folder, not that something else stands in the place of the
// database's folder. Nothing of the other user's is changed. Only root can make a folder
// of another user's: the opening runs as nobody.
TEST_F(MISDatabaseTest, AFolderOnTheWayThatCannotBeUsedNorSetAsideIsNamedInTheMessage) {
    namespace fs = std::filesystem;
    db->close();
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a folder of another user's and open a database as this one";
    // The data folder's own folder, root's and open to all to read, holds a folder of
    // root's alone on the way to the database: nobody may neither enter it nor move it.
    ASSERT_EQ(::chmod(root().c_str(), 0755), 0);
    const std::string documents = root() + "/Documents";
    fs::create_directories(documents + "/Users");
    std::ofstream(documents + "/Users/note") << "kept";
    ASSERT_EQ(::chmod(documents.c_str(), 0700), 0);
    const std::string database = documents + "/Users/test.sqlite";
    std::string logged;
    bool opened = true;
    {
        testsupport::AnotherUser asNobody(testsupport::AnotherUser::kNobody);
        if (!asNobody.held()) GTEST_SKIP() << asNobody.why();
        platform::log::Capture log;
        auto blocked = MISDatabase::databaseWithPath(database);
        blocked->setLogsErrors(true);
        blocked->setSetsAsideDamagedFile(true);
        opened = blocked->open();
        EXPECT_FALSE(blocked->executeUpdate("create table t (id integer)"));
        for (const auto& entry : log.entries()) logged += entry.message + "\n";
    }
    EXPECT_FALSE(opened);
    EXPECT_NE(logged.find("DB Error: (open) its folder cannot be used: " + documents +
                          " is another user's folder where the app keeps a folder, and it cannot be moved aside"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("something else stands"), std::string::npos) << logged;
    struct stat st {};
    ASSERT_EQ(::lstat(documents.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(fileText(documents + "/Users/note"), "kept");
    EXPECT_FALSE(fs::exists(database));
}

// A link on the way to the data folder is the person's (a home folder on another disk):
// its databases open and keep their rows, though SQLite is told to follow no link. A
// link at a database's own name is never followed: set aside whole, and a new database
// made in its place; the file it led to stays as it was.
TEST_F(MISDatabaseTest, ADataFolderReachedThroughALinkOpensButALinkAtTheDatabaseIsSetAside) {
    namespace fs = std::filesystem;
    db->close();
    fs::create_directories(root() + "/real/Users");
    fs::create_directory_symlink(root() + "/real", root() + "/home");
    const std::string kept = root() + "/home/Users/kept.sqlite";
    {
        auto linked = MISDatabase::databaseWithPath(kept);
        linked->setSetsAsideDamagedFile(true);
        ASSERT_TRUE(linked->open());
        EXPECT_TRUE(linked->executeUpdate("create table t (id integer)"));
        EXPECT_TRUE(linked->executeUpdate("insert into t values (1)"));
        linked->close();
    }
    EXPECT_TRUE(fs::is_regular_file(root() + "/real/Users/kept.sqlite"));
    const auto sizeBefore = fs::file_size(kept);

    const std::string again = root() + "/home/Users/again.sqlite";
    fs::create_symlink(kept, again);
    auto other = MISDatabase::databaseWithPath(again);
    other->setSetsAsideDamagedFile(true);
    ASSERT_TRUE(other->open());
    EXPECT_NE(other->setAsidePath(), "");
    EXPECT_EQ(fs::read_symlink(other->setAsidePath()), kept);
    EXPECT_TRUE(other->executeUpdate("create table u (id integer)"));
    other->close();
    EXPECT_EQ(platform::ownfile::examine(again).kind, platform::ownfile::Entry::Kind::File);
    EXPECT_EQ(fs::file_size(kept), sizeBefore);
    auto reread = MISDatabase::databaseWithPath(kept);
    ASSERT_TRUE(reread->open());
    auto rows = reread->executeQuery("select count(*) from sqlite_master where name = 'u'");
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->longLongIntForColumnIndex(0), 0) << "nothing written through the link";
    rows->close();
    reread->close();
}

// Whatever stands at the damage mark's place marks the file, and is never followed:
// a link there to a file outside the folder makes nothing outside when a statement finds
// the damage. The next opening sets the database aside once and the mark goes with it:
// what is not the app's own mark (a link, a folder) is set aside whole, never deleted, so
// the opening after keeps the new database.
TEST_F(MISDatabaseTest, TheDamageMarkFollowsNoLinkAndGoesAtTheNextOpening) {
    namespace fs = std::filesystem;
    db->close();
    const std::string mark = path + "-damaged";
    const std::string outside = root() + "/outside/victim";
    fs::create_directory(root() + "/outside");
    struct Case {
        const char* name;
        std::function<void()> place;
    };
    const std::vector<Case> cases = {
        {"a link to a file outside", [&] { fs::create_symlink(outside, mark); }},
        {"a folder with a file in it", [&] {
             fs::create_directory(mark);
             std::ofstream(mark + "/inside") << "kept";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(root()))
            if (entry.path().filename().string().starts_with("test.sqlite")) fs::remove_all(entry.path());
        {
            auto fresh = MISDatabase::databaseWithPath(path);
            ASSERT_TRUE(fresh->open());
            ASSERT_TRUE(fresh->executeUpdate("create table t (id integer primary key, Name text)"));
            for (int i = 0; i < 200; ++i)
                ASSERT_TRUE(fresh->executeUpdate("insert into t (id, Name) values (?, ?)",
                                                 {int64_t{i}, std::string(100, 'x')}));
            fresh->close();
        }
        ASSERT_TRUE(damageRootPageOf(path, "t"));

        auto opened = MISDatabase::databaseWithPath(path);
        opened->setSetsAsideDamagedFile(true);
        ASSERT_TRUE(opened->open());
        c.place();
        auto rs = opened->executeQuery("select count(*) from t where Name like 'x%'");
        ASSERT_NE(rs, nullptr);
        while (rs->next()) {
        }
        rs->close();
        EXPECT_TRUE(opened->isDamaged());
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside))) << "made through the link";
        EXPECT_FALSE(opened->executeUpdate("insert into t (id) values (1000)"));
        opened->close();

        auto next = MISDatabase::databaseWithPath(path);
        next->setSetsAsideDamagedFile(true);
        ASSERT_TRUE(next->open());
        EXPECT_NE(next->setAsidePath(), "");
        EXPECT_FALSE(fs::exists(fs::symlink_status(mark)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside)));
        ASSERT_TRUE(next->executeUpdate("create table u (id integer)"));
        next->close();
        // The mark goes with the database it marks.
        const std::string markAside = next->setAsidePath() + "-damaged";
        if (fs::is_symlink(markAside)) {
            EXPECT_EQ(fs::read_symlink(markAside), outside) << "the link is set aside whole";
            fs::remove(markAside);
        } else {
            EXPECT_EQ(fileText(markAside + "/inside"), "kept");
        }

        auto after = MISDatabase::databaseWithPath(path);
        after->setSetsAsideDamagedFile(true);
        ASSERT_TRUE(after->open());
        EXPECT_EQ(after->setAsidePath(), "") << "set aside again";
        auto kept = after->executeQuery("select count(*) from u");
        EXPECT_TRUE(kept && kept->next());
        if (kept) kept->close();
        after->close();
    }
}

// A database an older version left readable by others, with its log, is closed to them
// when it is opened.
TEST_F(MISDatabaseTest, AnOpenedFileReadableByOthersIsClosedToThem) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(db->executeUpdate("insert into t (id) values (1)"));
    const auto open = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    ASSERT_TRUE(fs::exists(path + "-wal"));
    fs::permissions(path, open);
    fs::permissions(path + "-wal", open);
    auto again = MISDatabase::databaseWithPath(path);
    ASSERT_TRUE(again->open());
    for (const std::string& file : {path, path + "-wal"})
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write) << file;
}

// A database the app may not open for its mode (another user's file, 0600 to them) would
// fail every statement for good, as a damaged one does: it is set aside whole with its
// companions, kept, and a new database made in its place. No mode keeps root out, and the
// suite runs as root: the opening runs in a child process that becomes another user
// (nobody), in a folder of that user's.
TEST_F(MISDatabaseTest, AFileTheAppMayNotOpenForItsModeIsSetAsideWithItsCompanions) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's and open it as this one: no mode keeps the "
                        "file's owner out for good (the app mends its own files' modes)";
    constexpr uid_t kOther = 65534;
    const std::string folder = root() + "-other";
    const std::string file = folder + "/test.sqlite";
    fs::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    {
        auto mine = MISDatabase::databaseWithPath(file);
        ASSERT_TRUE(mine->open());
        ASSERT_TRUE(mine->executeUpdate("create table kept (id integer)"));
        ASSERT_TRUE(mine->executeUpdate("insert into kept values (1), (2)"));
        mine->close();
    }
    // Companions as a crash would leave them, this user's too.
    std::ofstream(file + "-wal") << "the log";
    std::ofstream(file + "-journal") << "the journal";
    for (const std::string& each : {file, file + "-wal", file + "-journal"}) ASSERT_EQ(::chmod(each.c_str(), 0600), 0);
    const std::string bytes = fileText(file);
    const std::string aside = file + ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));

    // What the child finds, one bit each: 1 the opening failed, 2 a statement failed, 4 no
    // file was set aside where it should be, 8 the log does not say so, 16 it is no other user.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOther) != 0 || ::setuid(kOther) != 0) ::_exit(16);
        int found = 0;
        platform::log::Capture log;
        auto opened = MISDatabase::databaseWithPath(file);
        opened->setLogsErrors(true);
        opened->setSetsAsideDamagedFile(true);
        if (!opened->open()) found |= 1;
        if (!opened->executeUpdate("create table made (id integer)") ||
            !opened->executeUpdate("insert into made values (1)"))
            found |= 2;
        if (opened->setAsidePath() != aside) found |= 4;
        if (!log.contains("moved to " + aside + " and a new one made")) found |= 8;
        opened->close();
        ::_exit(found);
    }
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the opening did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 opening, 2 statements, 4 set aside, 8 logged, 16 another user";

    // The file and its companions are kept whole at their new names, and the new
    // database is the other user's own.
    EXPECT_TRUE(fileText(aside) == bytes) << "the file is kept whole at " << aside;
    EXPECT_EQ(fileText(aside + "-wal"), "the log");
    EXPECT_EQ(fileText(aside + "-journal"), "the journal");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOther);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(fs::exists(file + "-journal"));
    fs::remove_all(folder);
}

// SQLite's own files are the app's and have one name each: a journal, log or shared
// memory with a second name (a hard link to a file outside) is set aside before the
// opening, or as SQLite makes it for a transaction, and nothing is written through it.
// A database file with a second name is the person's when it holds a database (used,
// its mode left as it is); one that holds none would receive the app's data, and is set
// aside. Every file outside keeps its bytes and its mode.
TEST_F(MISDatabaseTest, AFileWithASecondNameInTheDatabasesPlaceIsNeverWrittenThrough) {
    namespace fs = std::filesystem;
    db->close();
    const std::string outside = root() + "-outside";
    const std::string suffix = ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));
    auto modeOf = [](const std::string& at) { return fs::status(at).permissions() & fs::perms::mask; };
    auto withRows = [&] {
        for (const char* companion : {"", "-wal", "-shm", "-journal"}) fs::remove_all(path + companion);
        auto writer = MISDatabase::databaseWithPath(path);
        ASSERT_TRUE(writer->open());
        ASSERT_TRUE(writer->executeUpdate("create table kept (id integer)"));
        ASSERT_TRUE(writer->executeUpdate("insert into kept values (1), (2), (3)"));
        writer->close();
    };
    struct Case {
        const char* name;
        std::string linked;       // the name given to the file outside
        std::string outsideBytes; // what the file outside holds
        bool databaseSetAside;    // the database itself is set aside
        bool inTransaction;       // the link comes between the opening and a transaction
    };
    const std::vector<Case> cases = {
        {"the write-ahead log", path + "-wal", "outside", false, false},
        {"the shared memory", path + "-shm", "outside", false, false},
        {"the journal", path + "-journal", "outside", false, false},
        {"the journal made for a transaction", path + "-journal", "outside", false, true},
        {"the database, the file outside empty", path, "", true, false},
        {"the database, the file outside no database", path, "outside", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        withRows();
        fs::remove_all(outside);
        fs::create_directories(outside);
        std::ofstream(outside + "/file") << c.outsideBytes;
        fs::permissions(outside + "/file", fs::perms(0644), fs::perm_options::replace);
        auto plant = [&] {
            fs::remove_all(c.linked);
            fs::create_hard_link(outside + "/file", c.linked);
        };
        if (!c.inTransaction) plant();
        platform::log::Capture log;
        auto opened = MISDatabase::databaseWithPath(path);
        opened->setLogsErrors(true);
        opened->setSetsAsideDamagedFile(true);
        ASSERT_TRUE(opened->open());
        if (c.inTransaction) {
            // Where the log cannot be kept, SQLite makes a journal at each transaction.
            ASSERT_TRUE(opened->executeUpdate("pragma journal_mode = delete"));
            plant();
        }
        EXPECT_EQ(opened->setAsidePath(), c.databaseSetAside ? path + suffix : "");
        if (!c.databaseSetAside) {
            auto rows = opened->executeQuery("select count(*) from kept");
            EXPECT_TRUE(rows && rows->next());
            EXPECT_EQ(rows ? rows->longLongIntForColumnIndex(0) : 0, 3);
            if (rows) rows->close();
        } else {
            EXPECT_TRUE(opened->executeUpdate("create table kept (id integer)"));
        }
        EXPECT_TRUE(opened->beginTransaction());
        EXPECT_TRUE(opened->executeUpdate("insert into kept values (4)"));
        EXPECT_TRUE(opened->commit());
        opened->close();
        EXPECT_TRUE(log.contains("moved to " + c.linked + suffix));
        EXPECT_EQ(fs::hard_link_count(c.linked + suffix), 2u);
        EXPECT_EQ(fileText(outside + "/file"), c.outsideBytes);
        EXPECT_EQ(modeOf(outside + "/file"), fs::perms(0644));
        for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
            std::error_code ec;
            if (fs::exists(path + companion)) { EXPECT_EQ(fs::hard_link_count(path + companion, ec), 1u) << companion; }
        }
        for (const auto& entry : fs::directory_iterator(root()))
            if (entry.path().filename().string().find(suffix) != std::string::npos) fs::remove_all(entry.path());
    }

    // A database the person gave a second name is theirs: used, and its mode kept.
    withRows();
    fs::remove_all(outside);
    fs::create_directories(outside);
    fs::copy_file(path, outside + "/mine.sqlite");
    fs::permissions(outside + "/mine.sqlite", fs::perms(0644), fs::perm_options::replace);
    fs::remove(path);
    fs::create_hard_link(outside + "/mine.sqlite", path);
    auto theirs = MISDatabase::databaseWithPath(path);
    theirs->setSetsAsideDamagedFile(true);
    ASSERT_TRUE(theirs->open());
    EXPECT_EQ(theirs->setAsidePath(), "");
    EXPECT_TRUE(theirs->executeUpdate("insert into kept values (4)"));
    auto rows = theirs->executeQuery("select count(*) from kept");
    EXPECT_TRUE(rows && rows->next());
    EXPECT_EQ(rows ? rows->longLongIntForColumnIndex(0) : 0, 4);
    if (rows) rows->close();
    theirs->close();
    EXPECT_EQ(modeOf(outside + "/mine.sqlite"), fs::perms(0644));
    EXPECT_EQ(fs::hard_link_count(path), 2u);
    fs::remove_all(outside);
}

// ---- Setting a database aside whole -----------------------------------------------------

// A database at `at` whose table "kept" holds rows 1 to 3 in the file and row 4 in its
// write-ahead log only, as a run that ended without closing leaves them (the file and
// the log copied while their connection was open).
void databaseWithARowInItsLog(const std::string& at, const std::string& scratch) {
    namespace fs = std::filesystem;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove_all(scratch + suffix);
    {
        auto writer = MISDatabase::databaseWithPath(scratch);
        ASSERT_TRUE(writer->open());
        ASSERT_TRUE(writer->executeUpdate("create table kept (id integer)"));
        ASSERT_TRUE(writer->executeUpdate("insert into kept values (1), (2), (3)"));
        writer->close();
    }
    auto writer = MISDatabase::databaseWithPath(scratch);
    ASSERT_TRUE(writer->open());
    ASSERT_TRUE(writer->executeUpdate("insert into kept values (4)"));
    ASSERT_GT(fs::file_size(scratch + "-wal"), 0u);
    fs::copy_file(scratch, at);
    fs::copy_file(scratch + "-wal", at + "-wal");
    writer->close();
}

// The rows of "kept" in the database at `path`, read as it is (nothing set aside); -1
// when it cannot be read.
int64_t keptRows(const std::string& path) {
    auto reader = MISDatabase::databaseWithPath(path);
    if (!reader->open()) return -1;
    auto rows = reader->executeQuery("select count(*) from kept");
    const int64_t n = rows && rows->next() ? rows->longLongIntForColumnIndex(0) : -1;
    if (rows) rows->close();
    reader->close();
    return n;
}

// A journal, log or shared memory of another user's beside a database of the app's own
// (a copy of the folder made by root) is no file SQLite may write: left there, every
// statement fails ("unable to open database file"). It is set aside whole, still its
// owner's, and SQLite makes its own. What a log holds is first copied into a file of the
// app's own where the app may read it, so its commits are kept; where it may not, they
// stay in the file set aside, and the log says so. Shared memory SQLite makes again from
// the log. Only root can make a file of another user's: the opening runs as nobody, in a
// folder handed to nobody but for that file, which stays root's.
TEST_F(MISDatabaseTest, ACompanionOfAnotherUsersIsSetAsideWholeAndWhatItHoldsCopiedWhereItCanBeRead) {
    namespace fs = std::filesystem;
    using testsupport::AnotherUser;
    db->close();
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user's and open a database as this one";
    const std::string folder = root() + "/Users";
    const std::string file = folder + "/42.sqlite";
    const std::string aside = ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));
    struct Case {
        const char* name;
        const char* suffix; // the companion that is root's
        mode_t mode;
        int64_t rows;       // what the opening finds
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"a log it may read", "-wal", 0644, 4,
         "what its \"-wal\" holds is kept in a copy of the app's own at its name"},
        {"a log it may not read", "-wal", 0600, 3,
         "what its \"-wal\" holds stays in the file set aside (it cannot be opened: Permission denied)"},
        {"shared memory it may not read", "-shm", 0600, 4,
         "its \"-shm\" is another user's file (user 0): it was moved to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Rows 1 to 3 in the file, row 4 in its log only.
        databaseWithARowInItsLog(file, root() + "/scratch.sqlite");
        if (std::string(c.suffix) == "-shm") std::ofstream(file + "-shm", std::ios::binary) << std::string(32768, 'x');
        const std::string companion = file + c.suffix;
        const std::string bytes = fileText(companion);
        ASSERT_TRUE(AnotherUser::handOver(folder, AnotherUser::kNobody));
        ASSERT_EQ(::lchown(companion.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(companion.c_str(), c.mode), 0);
        std::string logged;
        int64_t rows = -1;
        bool written = false;
        {
            AnotherUser asNobody(AnotherUser::kNobody);
            if (!asNobody.held()) {
                const std::string why = asNobody.why();
                ASSERT_TRUE(AnotherUser::handOver(folder, 0));
                GTEST_SKIP() << why;
            }
            platform::log::Capture log;
            auto opened = MISDatabase::databaseWithPath(file);
            opened->setLogsErrors(true);
            opened->setSetsAsideDamagedFile(true);
            ASSERT_TRUE(opened->open());
            EXPECT_EQ(opened->setAsidePath(), "") << "the database is kept";
            auto read = opened->executeQuery("select count(*) from kept");
            if (read && read->next()) rows = read->longLongIntForColumnIndex(0);
            if (read) read->close();
            written = opened->executeUpdate("insert into kept values (5)");
            opened->close();
            for (const auto& entry : log.entries()) logged += entry.message + "\n";
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_TRUE(written);
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        EXPECT_EQ(logged.find("unable to open database file"), std::string::npos) << logged;
        EXPECT_EQ(logged.find("readonly"), std::string::npos) << logged;
        // Whole at its new name, still root's, with its mode.
        struct stat st {};
        ASSERT_EQ(::lstat((companion + aside).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_TRUE(fileText(companion + aside) == bytes) << "kept whole";
        // What SQLite keeps at the name now is the database's owner's.
        if (::lstat(companion.c_str(), &st) == 0) { EXPECT_EQ(st.st_uid, AnotherUser::kNobody); }
        ASSERT_TRUE(AnotherUser::handOver(folder, 0));
    }
    fs::remove_all(folder);
}

// A database is set aside with everything that belongs with it (its write-ahead log,
// journal, shared memory and damage mark), all under one name that is free for each of
// them, or not at all. A log left behind would meet the new, empty database, and SQLite
// deletes a log beside an empty database at its first read: the commits in it would be
// in no file. What holds a name already is never replaced, whether or not the database
// has that companion (a stranger's journal beside the copy would be rolled into it). A
// database that cannot go whole (here one of its companions' new names is too long) is
// kept as it is, logged, and not opened: its commits are read again as they were. A log
// found without its database (as a set-aside cut short leaves it) is set aside the same
// way before a new database is made.
TEST_F(MISDatabaseTest, ADatabaseIsSetAsideWithEveryCompanionUnderOneFreeNameOrNotAtAll) {
    namespace fs = std::filesystem;
    db->close();
    enum class Database { Marked, Missing, Empty };
    struct Taken {
        std::string suffix; // after the first set-aside name
        bool folder;
    };
    struct Case {
        const char* name;
        std::string file;
        Database database;
        std::vector<Taken> taken;
        std::optional<std::string> movedTo; // after the first set-aside name; nullopt: kept
    };
    // A name of 230 bytes: its set-aside name fits in a file name, and so do its log's,
    // but not its mark's (255 bytes at most).
    const std::string longName = root() + "/" + std::string(223, 'x') + ".sqlite";
    const std::vector<Case> cases = {
        {"its log's new name taken by a file", path, Database::Marked, {{"-wal", false}}, "-2"},
        {"its log's new name taken by a folder", path, Database::Marked, {{"-wal", true}}, "-2"},
        {"its own new name taken", path, Database::Marked, {{"", false}}, "-2"},
        {"its mark's new name taken", path, Database::Marked, {{"-damaged", false}}, "-2"},
        {"the shared memory's and then the journal's new names taken, which it has none of", path,
         Database::Marked, {{"-shm", false}, {"-2-journal", false}}, "-3"},
        {"a companion that cannot follow", longName, Database::Marked, {}, std::nullopt},
        {"its log without it", path, Database::Missing, {}, ""},
        {"its log beside an empty file, the log's new name taken", path, Database::Empty, {{"-wal", false}}, "-2"},
    };
    const std::string scratch = root() + "/scratch.sqlite";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = fs::path(c.file).filename().string();
        for (const auto& entry : fs::directory_iterator(root()))
            if (entry.path().filename().string().starts_with(name)) fs::remove_all(entry.path());
        databaseWithARowInItsLog(c.file, scratch);
        if (HasFatalFailure()) return;
        const std::string log = fileText(c.file + "-wal");
        switch (c.database) {
        case Database::Marked: std::ofstream(c.file + "-damaged") << ""; break;
        case Database::Missing: fs::remove(c.file); break;
        case Database::Empty: std::ofstream(c.file, std::ios::trunc) << ""; break;
        }
        const std::string bytes = fileText(c.file);
        const std::string stem = c.file + ".damaged-" + std::to_string(static_cast<long long>(testsupport::kStartTime));
        for (const auto& t : c.taken) {
            if (t.folder) {
                fs::create_directory(stem + t.suffix);
                std::ofstream(stem + t.suffix + "/note") << "earlier";
            } else {
                std::ofstream(stem + t.suffix) << "earlier";
            }
        }

        platform::log::Capture captured;
        auto opened = MISDatabase::databaseWithPath(c.file);
        opened->setLogsErrors(true);
        opened->setSetsAsideDamagedFile(true);
        const bool isOpen = opened->open();
        for (const auto& t : c.taken)
            EXPECT_EQ(fileText(t.folder ? stem + t.suffix + "/note" : stem + t.suffix), "earlier") << t.suffix;

        if (!c.movedTo) {
            EXPECT_FALSE(isOpen);
            EXPECT_EQ(opened->setAsidePath(), "");
            EXPECT_TRUE(captured.contains("cannot be moved aside (its \"-damaged\" cannot be moved"));
            // Every file where it was, as it was: none moved, none made.
            for (const char* suffix : {"", "-wal", "-shm", "-journal", "-damaged"}) {
                std::error_code tooLong;
                EXPECT_FALSE(fs::exists(fs::symlink_status(stem + suffix, tooLong))) << suffix;
            }
            EXPECT_EQ(fileText(c.file), bytes);
            EXPECT_EQ(fileText(c.file + "-wal"), log);
            EXPECT_TRUE(fs::exists(c.file + "-damaged"));
            EXPECT_EQ(keptRows(c.file), 4) << "the log's commit is read again";
            continue;
        }
        ASSERT_TRUE(isOpen);
        const std::string aside = stem + *c.movedTo;
        EXPECT_EQ(opened->setAsidePath(), aside);
        EXPECT_TRUE(captured.contains("moved to " + aside));
        // Nothing of it stays beside the new database.
        EXPECT_FALSE(fs::exists(c.file + "-damaged"));
        EXPECT_TRUE(opened->executeUpdate("create table made (id integer)"));
        EXPECT_TRUE(opened->executeUpdate("insert into made values (1)"));
        auto old = opened->executeQuery("select count(*) from sqlite_master where name = 'kept'");
        ASSERT_TRUE(old && old->next());
        EXPECT_EQ(old->longLongIntForColumnIndex(0), 0);
        old->close();
        opened->close();
        // Its commits are in the files set aside: the log whole, and read with its database.
        EXPECT_EQ(fileText(aside + "-wal"), log);
        if (c.database == Database::Marked) {
            EXPECT_TRUE(fs::exists(aside + "-damaged"));
            EXPECT_EQ(keptRows(aside), 4);
        }
    }
}

// A second name made for the live log while the app writes (a hard-link snapshot of the
// data folder: cp -al, some backup tools) is the log of the connection writing it, not
// an odd entry: the checkpoint's connection, which copies a log grown past the threshold
// into the file on a thread of its own, looks at none of the files, and each checkpoint
// works. At the end of the app without closing (its files as they are on disk then, the
// snapshot still holding a second name of each), the next opening finds every committed
// row, the one committed since the last checkpoint too, which only the log holds: the
// log is set aside, its second name with it, and a copy of the app's own takes its place.
// Nothing is written through the snapshot's names.
TEST_F(MISDatabaseTest, ASecondNameMadeForTheLiveLogLosesNoCommitOverAnEndWithoutClosing) {
    namespace fs = std::filesystem;
    db->close();
    const std::string folder = root() + "/Users";
    const std::string file = folder + "/42.sqlite";
    const std::string snapshot = root() + "/snapshot";
    fs::create_directories(folder);
    fs::create_directories(snapshot);
    platform::log::Capture log;
    auto live = MISDatabase::databaseWithPath(file);
    live->setLogsErrors(true);
    live->setSetsAsideDamagedFile(true);
    ASSERT_TRUE(live->open());
    ASSERT_TRUE(live->executeUpdate("create table pages (id integer primary key, body blob)"));
    ASSERT_TRUE(live->executeUpdate("insert into pages values (0, 'first')"));
    for (const char* suffix : {"", "-wal"}) fs::create_hard_link(file + suffix, snapshot + "/42.sqlite" + suffix);

    // A commit of 1500 pages: past the threshold, the log is copied into the file.
    const auto sizeBefore = fs::file_size(file);
    const std::string page(4000, 'p');
    ASSERT_TRUE(live->beginTransaction());
    for (int64_t i = 1; i <= 1500; ++i) ASSERT_TRUE(live->executeUpdate("insert into pages values (?, ?)", {i, page}));
    ASSERT_TRUE(live->commit());
    EXPECT_TRUE(runUntil([&] {
        return fs::file_size(file) >= sizeBefore + 1500 * page.size() || log.contains("checkpoint failed");
    })) << "the log is copied into the file";
    EXPECT_FALSE(log.contains("checkpoint failed"));
    EXPECT_FALSE(log.contains("moved to")) << "nothing is set aside under the connection writing it";
    // One more commit, which only the log holds.
    ASSERT_TRUE(live->executeUpdate("insert into pages values (1501, 'last')"));

    // The end of the app: its files as they are on disk now, the snapshot's second names
    // with them.
    std::map<std::string, std::string> onDisk;
    for (const auto& entry : fs::directory_iterator(folder)) onDisk[entry.path().string()] = fileText(entry.path());
    live->close();
    live.reset();
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    for (const auto& [at, bytes] : onDisk) std::ofstream(at, std::ios::binary) << bytes;
    for (const char* suffix : {"", "-wal"}) {
        ASSERT_TRUE(fs::exists(file + suffix)) << suffix;
        fs::remove(snapshot + "/42.sqlite" + suffix);
        fs::create_hard_link(file + suffix, snapshot + "/42.sqlite" + suffix);
    }
    const std::string snapshotLog = fileText(snapshot + "/42.sqlite-wal");

    auto next = MISDatabase::databaseWithPath(file);
    next->setLogsErrors(true);
    next->setSetsAsideDamagedFile(true);
    ASSERT_TRUE(next->open());
    auto rows = next->executeQuery("select count(*), max(id) from pages");
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->longLongIntForColumnIndex(0), 1502) << "every committed row";
    EXPECT_EQ(rows->longLongIntForColumnIndex(1), 1501);
    rows->close();
    EXPECT_TRUE(next->executeUpdate("insert into pages values (1502, 'next')"));
    next->close();
    EXPECT_EQ(fileText(snapshot + "/42.sqlite-wal"), snapshotLog) << "nothing written through the second name";
    EXPECT_TRUE(log.contains("moved to " + file + "-wal.damaged-"));
}

// A journal with a second name may hold what undoes a transaction cut short: the pages
// it wrote into the file before its end. Set aside, it leaves a copy of the app's own at
// its name, from which the next opening rolls the file back; nothing is written through
// the second name.
TEST_F(MISDatabaseTest, AJournalWithASecondNameStillUndoesATransactionCutShort) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(db->executeUpdate("pragma journal_mode = delete"));
    for (int64_t i = 0; i < 50; ++i)
        ASSERT_TRUE(db->executeUpdate("insert into t (id, Name) values (?, ?)", {i, std::string(2000, 'a')}));
    // A transaction whose pages do not fit in the cache goes into the file before it ends.
    ASSERT_TRUE(db->executeUpdate("pragma cache_size = 2"));
    ASSERT_TRUE(db->beginTransaction());
    for (int64_t i = 0; i < 50; ++i)
        ASSERT_TRUE(db->executeUpdate("update t set Name = ? where id = ?", {std::string(2000, 'b'), i}));
    ASSERT_TRUE(db->executeUpdate("insert into t (id, Name) values (1000, 'cut short')"));
    // Its end: the file and the journal as they are on disk now.
    const std::string file = fileText(path), journal = fileText(path + "-journal");
    ASSERT_FALSE(journal.empty());
    db->rollback();
    db->close();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    const std::string second = root() + "/second-name";
    std::ofstream(second, std::ios::binary) << journal;
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");
    fs::create_hard_link(second, path + "-journal");

    platform::log::Capture log;
    auto opened = MISDatabase::databaseWithPath(path);
    opened->setLogsErrors(true);
    opened->setSetsAsideDamagedFile(true);
    ASSERT_TRUE(opened->open());
    EXPECT_TRUE(log.contains("moved to " + path + "-journal.damaged-"));
    auto rows = opened->executeQuery("select count(*), sum(Name = ?) from t", {std::string(2000, 'a')});
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->longLongIntForColumnIndex(0), 50) << "the transaction is undone";
    EXPECT_EQ(rows->longLongIntForColumnIndex(1), 50);
    rows->close();
    EXPECT_FALSE(opened->isDamaged());
    opened->close();
    EXPECT_EQ(fileText(second), journal);
}

// What a connection of the app holds open is never set aside by another opening of the
// same file: the log with a second name that the first connection goes on writing stays
// its log, and both connections see every commit of the other.
TEST_F(MISDatabaseTest, AnotherOpeningOfAFileTheAppHoldsOpenSetsNothingAsideUnderIt) {
    namespace fs = std::filesystem;
    db->close();
    auto first = MISDatabase::databaseWithPath(path);
    first->setSetsAsideDamagedFile(true);
    ASSERT_TRUE(first->open());
    ASSERT_TRUE(first->executeUpdate("create table kept (id integer)"));
    ASSERT_TRUE(first->executeUpdate("insert into kept values (1)"));
    const std::string second = root() + "/second-name";
    fs::create_hard_link(path + "-wal", second);

    platform::log::Capture log;
    auto other = MISDatabase::databaseWithPath(path);
    other->setSetsAsideDamagedFile(true);
    ASSERT_TRUE(other->open());
    EXPECT_FALSE(log.contains("moved to"));
    EXPECT_EQ(fs::hard_link_count(path + "-wal"), 2u);
    ASSERT_TRUE(first->executeUpdate("insert into kept values (2)"));
    ASSERT_TRUE(other->executeUpdate("insert into kept values (3)"));
    for (auto* connection : {first.get(), other.get()}) {
        auto rows = connection->executeQuery("select count(*) from kept");
        ASSERT_TRUE(rows && rows->next());
        EXPECT_EQ(rows->longLongIntForColumnIndex(0), 3);
        rows->close();
    }
    other->close();
    first->close();
}

// ---- The start of long texts ----------------------------------------------------------

TEST_F(MISDatabaseTest, TextPrefixesAreTheFirstBytesOfEachTextInWholeCharacters) {
    std::string eightMegabytes;
    while (eightMegabytes.size() < (8u << 20)) eightMegabytes += "张";
    ASSERT_TRUE(db->executeUpdate("insert into t (id, Name) values (1, '李老师'), (2, ?), (3, NULL), (4, 42)",
                                  {eightMegabytes}));
    const struct {
        std::vector<int64_t> ids;
        size_t maxBytes;
        std::vector<std::string> texts;
    } cases[] = {
        {{1, 2}, 10, {"李老师", "张张张"}},        // a short text whole; 10 bytes cut back to 3 characters
        {{2}, 9, {"张张张"}},                    // a cut between two characters
        {{2, 2, 1}, 3, {"张", "张", "李"}},      // in the list's order, a row twice
        {{3, 4, 99, 1}, 6, {"", "42", "", "李老"}}, // NULL and a missing row hold none; a number is text here
        {{1}, 0, {""}},
        {{}, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxBytes);
        EXPECT_EQ(db->textPrefixes("t", "Name", c.ids, c.maxBytes), c.texts);
    }
    EXPECT_EQ(db->failedStatementCount(), 0u) << "rows without text are no failures";
    // The store keeps the text whole.
    auto whole = db->executeQuery("select length(Name) from t where id = 2");
    ASSERT_TRUE(whole && whole->next());
    EXPECT_EQ(static_cast<size_t>(whole->longLongIntForColumnIndex(0)), eightMegabytes.size() / 3);
    whole->close();

    db->close();
    platform::log::Capture capture;
    EXPECT_EQ(db->textPrefixes("t", "Name", {1}, 10), std::vector<std::string>{""});
    EXPECT_EQ(db->failedStatementCount(), 1u) << "as a statement on a closed connection";
    EXPECT_TRUE(capture.contains("text prefix"));
}

TEST_F(MISDatabaseTest, ARowHoldsATextOnlyWithTheSameBytesWhole) {
    // Past a piece of the comparison, with the last byte in another piece than the first.
    std::string megabyte;
    while (megabyte.size() < (1u << 20) + 1) megabyte += "张";
    ASSERT_TRUE(db->executeUpdate("insert into t (id, Name) values (1, '李老师'), (2, ?), (3, NULL), (4, 42), (5, '')",
                                  {megabyte}));
    std::string lastOther = megabyte;
    lastOther.back() = 'x';
    std::string firstOther = megabyte;
    firstOther.front() = 'x';
    const struct {
        int64_t id;
        std::string text;
        bool holds;
    } cases[] = {
        {1, "李老师", true},
        {1, "李老师。", false},
        {1, "李老", false},
        {2, megabyte, true},
        {2, lastOther, false},
        {2, firstOther, false},
        {2, megabyte.substr(0, megabyte.size() - 3), false},
        {3, "", false}, // NULL holds no text
        {5, "", true},
        {5, "李", false},
        {4, "42", true}, // a number, read as the text it is read as
        {99, "", false}, // no row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(db->holdsText("t", "Name", c.id, c.text), c.holds);
    }
    EXPECT_EQ(db->failedStatementCount(), 0u) << "rows without text are no failures";

    db->close();
    platform::log::Capture capture;
    EXPECT_FALSE(db->holdsText("t", "Name", 1, "李老师"));
    EXPECT_EQ(db->failedStatementCount(), 1u) << "as a statement on a closed connection";
    EXPECT_TRUE(capture.contains("text comparison"));
}

// ---- Checkpoints --------------------------------------------------------------------------

// The default file system of SQLite with every sync noted: the file and the thread.
class SyncNotingFiles {
public:
    struct Sync {
        std::thread::id thread;
        std::string file;
    };

    SyncNotingFiles() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "sync-noting";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &SyncNotingFiles::open;
        vfs_.pAppData = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SyncNotingFiles() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    std::vector<Sync> syncs() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return syncs_;
    }

private:
    struct File {
        sqlite3_file base;
        SyncNotingFiles* owner;
        std::string* name;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };
    static File& of(sqlite3_file* f) { return *reinterpret_cast<File*>(f); }

    static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<SyncNotingFiles*>(vfs->pAppData);
        File& f = of(file);
        f.base.pMethods = nullptr;
        const int rc = self->real_->xOpen(self->real_, name, f.real(), flags, outFlags);
        if (rc != SQLITE_OK || !f.real()->pMethods) return rc;
        if (!self->methods_.xClose) {
            self->methods_ = *f.real()->pMethods;
            self->methods_.xClose = &close;
            self->methods_.xRead = [](sqlite3_file* x, void* b, int n, sqlite3_int64 o) {
                return of(x).real()->pMethods->xRead(of(x).real(), b, n, o);
            };
            self->methods_.xWrite = [](sqlite3_file* x, const void* b, int n, sqlite3_int64 o) {
                return of(x).real()->pMethods->xWrite(of(x).real(), b, n, o);
            };
            self->methods_.xTruncate = [](sqlite3_file* x, sqlite3_int64 n) {
                return of(x).real()->pMethods->xTruncate(of(x).real(), n);
            };
            self->methods_.xSync = &sync;
            self->methods_.xFileSize = [](sqlite3_file* x, sqlite3_int64* n) {
                return of(x).real()->pMethods->xFileSize(of(x).real(), n);
            };
            self->methods_.xLock = [](sqlite3_file* x, int l) { return of(x).real()->pMethods->xLock(of(x).real(), l); };
            self->methods_.xUnlock = [](sqlite3_file* x, int l) {
                return of(x).real()->pMethods->xUnlock(of(x).real(), l);
            };
            self->methods_.xCheckReservedLock = [](sqlite3_file* x, int* r) {
                return of(x).real()->pMethods->xCheckReservedLock(of(x).real(), r);
            };
            self->methods_.xFileControl = [](sqlite3_file* x, int op, void* a) {
                return of(x).real()->pMethods->xFileControl(of(x).real(), op, a);
            };
            self->methods_.xSectorSize = [](sqlite3_file* x) { return of(x).real()->pMethods->xSectorSize(of(x).real()); };
            self->methods_.xDeviceCharacteristics = [](sqlite3_file* x) {
                return of(x).real()->pMethods->xDeviceCharacteristics(of(x).real());
            };
            self->methods_.xShmMap = [](sqlite3_file* x, int page, int size, int extend, void volatile** p) {
                return of(x).real()->pMethods->xShmMap(of(x).real(), page, size, extend, p);
            };
            self->methods_.xShmLock = [](sqlite3_file* x, int offset, int n, int flags) {
                return of(x).real()->pMethods->xShmLock(of(x).real(), offset, n, flags);
            };
            self->methods_.xShmBarrier = [](sqlite3_file* x) { of(x).real()->pMethods->xShmBarrier(of(x).real()); };
            self->methods_.xShmUnmap = [](sqlite3_file* x, int del) {
                return of(x).real()->pMethods->xShmUnmap(of(x).real(), del);
            };
            self->methods_.xFetch = [](sqlite3_file* x, sqlite3_int64 o, int n, void** p) {
                return of(x).real()->pMethods->xFetch(of(x).real(), o, n, p);
            };
            self->methods_.xUnfetch = [](sqlite3_file* x, sqlite3_int64 o, void* p) {
                return of(x).real()->pMethods->xUnfetch(of(x).real(), o, p);
            };
        }
        f.owner = self;
        f.name = new std::string(name ? name : "");
        f.base.pMethods = &self->methods_;
        return rc;
    }
    static int close(sqlite3_file* file) {
        File& f = of(file);
        delete f.name;
        return f.real()->pMethods->xClose(f.real());
    }
    static int sync(sqlite3_file* file, int flags) {
        File& f = of(file);
        {
            std::lock_guard<std::mutex> lock(f.owner->mutex_);
            f.owner->syncs_.push_back({std::this_thread::get_id(), *f.name});
        }
        return f.real()->pMethods->xSync(f.real(), flags);
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    mutable std::mutex mutex_;
    std::vector<Sync> syncs_;
};

TEST_F(MISDatabaseTest, ACommitThatFillsTheLogLeavesCopyingItIntoTheFileToAnotherThread) {
    db->close();
    SyncNotingFiles files;
    auto store = MISDatabase::databaseWithPath(root() + "/checkpointed.sqlite");
    ASSERT_TRUE(store->open());
    ASSERT_TRUE(store->executeUpdate("create table pages (id integer primary key, body blob)"));
    const std::string page(4000, 'p');
    const size_t before = files.syncs().size();
    // More than a thousand pages in one commit: the log is to be copied into the file.
    ASSERT_TRUE(store->beginTransaction());
    for (int64_t i = 0; i < 1200; ++i) ASSERT_TRUE(store->executeUpdate("insert into pages values (?, ?)", {i, page}));
    ASSERT_TRUE(store->commit());
    const auto self = std::this_thread::get_id();
    const std::string file = store->databasePath();
    auto syncsOfTheFile = [&](bool onThisThread) {
        const auto syncs = files.syncs();
        size_t n = 0;
        for (size_t i = before; i < syncs.size(); ++i)
            if (syncs[i].file == file && (syncs[i].thread == self) == onThisThread) ++n;
        return n;
    };
    const auto syncs = files.syncs();
    for (size_t i = before; i < syncs.size(); ++i) EXPECT_NE(syncs[i].thread, self) << syncs[i].file << " synced by the commit";
    // The copy syncs the file on another thread. (Closing the last connection copies
    // what is left, on the closing thread, as SQLite does.)
    EXPECT_TRUE(runUntil([&] { return syncsOfTheFile(false) > 0; }));
    EXPECT_EQ(syncsOfTheFile(true), 0u);
    EXPECT_TRUE(store->close());
    auto again = MISDatabase::databaseWithPath(file);
    ASSERT_TRUE(again->open());
    auto rows = again->executeQuery("select count(*) from pages");
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->intForColumnIndex(0), 1200);
}

} // namespace
