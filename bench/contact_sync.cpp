// A whole contact list of a big school (5,000 persons with their details, in 50
// classes that list them) taken in as a full synchronisation does: the 0x1204 body
// decoded and stored by the contact data handler over the previous copy, in one
// transaction. Beside it, in the same run, the floor: the same rows deleted and
// inserted with plain prepared statements in one transaction. The app's side reports
// its time as a multiple of the floor ("x_raw"); the goal is at most 1.5.
#include "tests/Protocol/ContactWire.h"

#include "Data/Contacts/MISContactDataHandler.h"
#include "Platform/Paths.h"
#include "Protocol/Contacts/MISContactTeacherProtocol.h"
#include "Protocol/MISMessagePacket.h"
#include "Store/MISDatabase.h"
#include "Store/MISSQLiteHandler.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds one made-up school list, encodes it as a message body and has the app's handler store it
// once, so that both benchmarks start from filled tables. The floor then replaces the rows through
// its own SQLite connection, while the app's side decodes the body and calls the handler in each
// round. The floor has to run first: it leaves its mean time in a shared variable, by which the
// app's side divides its own. Both work in the same temporary directory and delete it, so they
// cannot run at the same time.
constexpr int kTeachers = 200;
constexpr int kParents = 2400;
constexpr int kStudents = 2400;
// Keep the three counts above multiples of this: the class names written into each person's
// details match the class member lists only then.
constexpr int kClasses = 50;

// Both benchmarks delete this directory with everything in it, before and after their rounds.
std::filesystem::path benchRoot() { return std::filesystem::temp_directory_path() / "mis-bench-contact-sync"; }

contactwire::ContactList schoolList() {
    using namespace contactwire;
    ContactList list;
    std::vector<int64_t> everyone;
    for (int i = 0; i < kTeachers; ++i) {
        Person t;
        t.relaId = 100000 + i;
        // Teachers, parents and students count up from 5, 6 and 7 thousand million, so no two
        // persons share an id, and each id needs more than 32 bits.
        t.userId = 5000000000 + i;
        t.avatar = "http://img.example.com/avatar/" + std::to_string(t.userId) + "_big.jpg#http://img.example.com/avatar/" +
                   std::to_string(t.userId) + "_small.jpg";
        t.name = "王老师" + std::to_string(i);
        t.birthday = "1980-01-02";
        t.level = 3;
        t.signature = "学高为师，身正为范";
        t.alias = "王" + std::to_string(i);
        t.pinyin = "wanglaoshi" + std::to_string(i);
        t.phone = "138" + std::to_string(10000000 + i);
        t.visible = 1;
        t.honor = "优秀教师";
        // Teacher 57 gets class 57 % 50 = 7, the same text that class 7 has as its name below.
        t.infos = {"一年级" + std::to_string(i % kClasses) + "班", "语文"};
        everyone.push_back(t.userId);
        list.teachers.push_back(t);
    }
    for (int i = 0; i < kParents; ++i) {
        Parent p;
        p.relaId = 200000 + i;
        p.userId = 6000000000 + i;
        p.avatar = "http://img.example.com/avatar/p" + std::to_string(i) + ".jpg";
        p.name = "家长" + std::to_string(i);
        p.alias = "小明妈妈" + std::to_string(i);
        p.pinyin = "xiaomingmama" + std::to_string(i);
        p.phone = "139" + std::to_string(10000000 + i);
        p.childAvatar = "http://img.example.com/avatar/c" + std::to_string(i) + ".jpg";
        p.childVisible = 1;
        // The same number as the userId of student i below, so each parent's child is a person in
        // the list; name, birthday, avatar and class agree too.
        p.childId = 7000000000 + i;
        p.childName = "小明" + std::to_string(i);
        p.childBirthday = "2015-06-01";
        p.childInfos = {"一年级" + std::to_string(i % kClasses) + "班"};
        everyone.push_back(p.userId);
        list.parents.push_back(p);
    }
    for (int i = 0; i < kStudents; ++i) {
        Person s;
        // Teachers use the same struct and leave the type at its default. The floor also writes 3
        // as the contact_type of a student.
        s.type = 3;
        s.relaId = 300000 + i;
        s.userId = 7000000000 + i;
        s.avatar = "http://img.example.com/avatar/c" + std::to_string(i) + ".jpg";
        s.name = "小明" + std::to_string(i);
        s.birthday = "2015-06-01";
        s.pinyin = "xiaoming" + std::to_string(i);
        s.visible = 1;
        s.honor = "三好学生";
        s.infos = {"一年级" + std::to_string(i % kClasses) + "班"};
        everyone.push_back(s.userId);
        list.students.push_back(s);
    }
    for (int c = 0; c < kClasses; ++c) {
        Group g;
        g.id = 8000000000 + c;
        g.name = "一年级" + std::to_string(c) + "班";
        // Takes every 50th person, starting at the class's own number. Class 7 gets positions 7,
        // 57, ... 4957: 100 members, of whom 4 are teachers, 48 parents and 48 students. Parents
        // start at position 200 and students at 2600, both multiples of 50, so parent i and
        // student i also land in class i % 50.
        for (size_t i = c; i < everyone.size(); i += kClasses) g.members.push_back(everyone[i]);
        list.classes.push_back(g);
    }
    return list;
}

// Opens a fresh user database and stores the list once: the previous copy.
std::shared_ptr<MISSQLiteHandler> freshStoreWithPreviousCopy(const std::vector<uint8_t>& body) {
    // Files left by an earlier run go first, and the root is set before the user database is
    // opened; otherwise the rounds could start from old rows.
    std::filesystem::remove_all(benchRoot());
    platform::paths::setRoot(benchRoot().string());
    auto store = MISSQLiteHandler::handler();
    store->setUserDBWithUserId(1);
    auto decoded = MISContactTeacherProtocol::create();
    auto packet = MISMessagePacket::initWithData(body);
    decoded->unpackFrom(*packet);
    MISContactDataHandler::handler()->saveContactToDBTeacherWithServerContactData(*decoded);
    return store;
}

// The mean time of the floor, for the app's side to compare with.
double rawSecondsPerIteration = 0;

// ---- The floor: plain prepared statements ---------------------------------------------------

struct Statement {
    // Stays null if the SQL does not compile, for instance when a column is gone. Stepping a null
    // statement gives SQLITE_MISUSE, so run() then returns false and the benchmark reports an
    // error.
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    Statement& text(int i, const std::string& v) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying, so the string must live
        // until run() has stepped. A temporary such as joined(...) lives to the end of the full
        // expression, so its binding and run() must stay in one chain. An empty string is stored
        // as empty text, not as NULL.
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        return *this;
    }
    Statement& integer(int i, int64_t v) {
        sqlite3_bind_int64(s, i, v);
        return *this;
    }
    bool run() {
        const bool done = sqlite3_step(s) == SQLITE_DONE;
        // SQLite refuses new bindings on a stepped statement until it is reset. The old bindings
        // survive the reset, so each use has to bind all its parameters again.
        sqlite3_reset(s);
        return done;
    }
};

// The separator also follows the last item: {"a", "b"} gives "a||b||", and an empty list gives an
// empty string.
std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += item + "||";
    return text;
}

bool rawReplace(sqlite3* db, const contactwire::ContactList& list) {
    // Exclusive takes the write lock here, not at the first delete.
    bool ok = sqlite3_exec(db, "begin exclusive transaction", nullptr, nullptr, nullptr) == SQLITE_OK;
    // All eight tables are emptied, but the list has no rows for group_table and
    // group_member_table, so only six are filled again.
    for (const char* table : {"class_table", "group_table", "contact_table", "class_member_table", "group_member_table",
                              "teacher_info_table", "parent_info_table", "student_info_table"})
        ok = sqlite3_exec(db, ("delete from " + std::string(table)).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    {
        Statement cls(db, "insert into class_table (class_id, class_name, logic_delete) values (?,?,0)");
        Statement member(db, "insert into class_member_table (class_id, class_member_id, logic_delete) values (?,?,0)");
        for (const auto& c : list.classes) {
            // The call stands left of && so that it runs even when ok is already false; a later
            // success cannot hide an earlier failure.
            ok = cls.integer(1, c.id).text(2, c.name).run() && ok;
            for (int64_t m : c.members) ok = member.integer(1, c.id).integer(2, m).run() && ok;
        }
        Statement contact(db, "insert into contact_table (contact_id, contact_server_id, contact_name, "
                              "contact_pinyin_name, contact_sex, contact_aliass, contact_friend_state, contact_preset, "
                              "contact_verify, contact_level, contact_phone_number, contact_signature, "
                              "contact_student_birthday, contact_avatar, contact_type, logic_delete) "
                              "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)");
        // Writes the contact_table row that all three kinds of person have; the last argument
        // tells them apart: 1 teacher, 2 parent, 3 student.
        auto person = [&](int64_t id, int64_t rela, const std::string& name, const std::string& pinyin, int sex,
                          const std::string& alias, int state, int preset, const std::string& verify, int level,
                          const std::string& phone, const std::string& signature, const std::string& birthday,
                          const std::string& avatar, int type) {
            ok = contact.integer(1, id).integer(2, rela).text(3, name).text(4, pinyin).integer(5, sex).text(6, alias)
                     .integer(7, state).integer(8, preset).text(9, verify).integer(10, level).text(11, phone)
                     .text(12, signature).text(13, birthday).text(14, avatar).integer(15, type).run() &&
                 ok;
        };
        Statement teacherInfo(db, "insert into teacher_info_table (contact_id, teacher_honor, teacher_class_info, "
                                  "teacher_info_visible) values (?,?,?,?)");
        for (const auto& t : list.teachers) {
            person(t.userId, t.relaId, t.name, t.pinyin, t.sex, t.alias, t.friendState, t.preset, t.verify, t.level,
                   t.phone, t.signature, t.birthday, t.avatar, 1);
            ok = teacherInfo.integer(1, t.userId).text(2, t.honor).text(3, joined(t.infos)).integer(4, t.visible).run() &&
                 ok;
        }
        Statement parentInfo(db, "insert into parent_info_table (contact_id, child_id, child_avatar, child_name, "
                                 "child_sex, child_birthday, child_class_info, child_info_visible) "
                                 "values (?,?,?,?,?,?,?,?)");
        for (const auto& p : list.parents) {
            // The contact row of a parent takes the child's avatar; p.avatar is not written by the
            // floor.
            person(p.userId, p.relaId, p.name, p.pinyin, p.sex, p.alias, p.friendState, p.preset, p.verify, p.level,
                   p.phone, p.signature, p.birthday, p.childAvatar, 2);
            ok = parentInfo.integer(1, p.userId).integer(2, p.childId).text(3, p.childAvatar).text(4, p.childName)
                     .integer(5, p.childSex).text(6, p.childBirthday).text(7, joined(p.childInfos))
                     .integer(8, p.childVisible).run() &&
                 ok;
        }
        Statement studentInfo(db, "insert into student_info_table (contact_id, student_id, student_avatar, "
                                  "student_name, student_sex, student_birthday, student_class_info, "
                                  "student_info_visible, student_honorInfo) values (?,?,?,?,?,?,?,?,?)");
        for (const auto& s : list.students) {
            person(s.userId, s.relaId, s.name, s.pinyin, s.sex, s.alias, s.friendState, s.preset, s.verify, s.level,
                   s.phone, s.signature, s.birthday, s.avatar, 3);
            ok = studentInfo.integer(1, s.userId).integer(2, s.userId).text(3, s.avatar).text(4, s.name)
                     .integer(5, s.sex).text(6, s.birthday).text(7, joined(s.infos)).integer(8, s.visible)
                     .text(9, s.honor).run() &&
                 ok;
        }
    }
    // The commit also stands left of &&, so the transaction ends even after a failed insert and
    // the next round can begin its own.
    return sqlite3_exec(db, "commit transaction", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
}

void BM_ContactListReplaceRawStatements(benchmark::State& state) {
    const auto list = schoolList();
    auto store = freshStoreWithPreviousCopy(list.teacherBody());
    // The path is read while the store still has its database open; the floor then opens the same
    // file itself.
    const std::string path = store->db()->databasePath();
    store->releaseUserDB();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The synchronous setting belongs to a connection, not to the file, so this new connection has
    // to set it itself.
    sqlite3_exec(db, "pragma journal_mode = wal; pragma synchronous = normal", nullptr, nullptr, nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!rawReplace(db, list)) {
            state.SkipWithError("the rows were not written");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
    }
    // The library may call this function several times with growing iteration counts. Each call
    // overwrites the value, so the last one's mean remains.
    rawSecondsPerIteration =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    // Items are persons, not rows: a round inserts 15,050 rows, made of 50 classes, 5,000
    // memberships, 5,000 contacts and 5,000 detail rows.
    state.SetItemsProcessed(state.iterations() * (kTeachers + kParents + kStudents));
    sqlite3_close(db);
    std::filesystem::remove_all(benchRoot());
}
// Real time counts the waits for the disk, which CPU time would leave out. Benchmarks run in the
// order they are registered, so this line must stay above the app's.
BENCHMARK(BM_ContactListReplaceRawStatements)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- The app: decode and replace ------------------------------------------------------------------

void BM_ContactListReplace(benchmark::State& state) {
    const auto list = schoolList();
    const auto body = list.teacherBody();
    auto store = freshStoreWithPreviousCopy(body);
    auto contacts = MISContactDataHandler::handler();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Decoding is inside the measured time, while the floor starts from a ready list; the
        // ratio therefore includes the cost of decoding.
        auto decoded = MISContactTeacherProtocol::create();
        auto packet = MISMessagePacket::initWithData(body);
        if (!decoded->unpackFrom(*packet)) {
            state.SkipWithError("the body did not decode");
            break;
        }
        contacts->saveContactToDBTeacherWithServerContactData(*decoded);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    // With a floor of 0.020 s and 0.027 s here, x_raw is 1.35. If a filter leaves the floor out,
    // the value is still 0 and no ratio is reported.
    if (rawSecondsPerIteration > 0) state.counters["x_raw"] = seconds / rawSecondsPerIteration;
    state.SetItemsProcessed(state.iterations() * (kTeachers + kParents + kStudents));
    // The database is released before its files are deleted.
    store->releaseUserDB();
    std::filesystem::remove_all(benchRoot());
}
BENCHMARK(BM_ContactListReplace)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
