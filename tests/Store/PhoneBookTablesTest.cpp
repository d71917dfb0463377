// The phone-book tables against a real user database file: the class book's
// memberships (and the files written before them), invitation days as stored,
// deletions, and the download days.
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "support/PhoneBookEntry.h"
#include "support/UserDatabaseFixture.h"

#include "Data/Contacts/MISClassInfo.h"
#include "Data/Contacts/MISPhoneBookContact.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The default day is the empty text, which is not the same as no day (nullopt, stored as NULL).
// The phone number ends in the id: person 1 gets 13900001.
std::shared_ptr<MISPhoneBookContact> entry(int64_t userId, std::optional<std::string> day = std::string()) {
    return testsupport::phoneBookEntry(userId, std::move(day), "1390000" + std::to_string(userId));
}

// Memberships and people sit in separate tables: teacher_class_phonebook_members says which class
// lists whom, teacher_class_phonebook_contacts has one row per person. The helpers look at both
// sides, members() through the store's query and column() by plain SQL on one table.
class PhoneBookTablesTest : public testsupport::UserDatabaseFixture {
protected:
    std::vector<int64_t> members(int64_t classId) {
        std::vector<int64_t> ids;
        auto rs = store->queryTeacherClassPBContactsWithClassId(classId);
        while (rs && rs->next()) {
            // The person's own row names only the class written last, so the query has to report
            // the class it was asked for: after writes for 5 and then 7, asking for 5 must still
            // give 5.
            EXPECT_EQ(rs->longLongIntForColumn("class_id"), classId);
            ids.push_back(rs->longLongIntForColumn("user_id"));
        }
        return ids;
    }

    // Reads the first column of any query as 64-bit numbers. A query that fails gives an empty
    // list, just like one without rows, so an expected empty list does not prove that the SQL was
    // valid.
    std::vector<int64_t> column(const std::string& sql) {
        std::vector<int64_t> values;
        auto rs = store->db()->executeQuery(sql);
        while (rs && rs->next()) values.push_back(rs->longLongIntForColumnIndex(0));
        return values;
    }

};

// ---- The class book's memberships ----------------------------------------------------------------

TEST_F(PhoneBookTablesTest, APersonWrittenForTwoClassesIsListedInBothOnOneRow) {
    store->insertTeacherPBWithClassWithWithClassId(5, {entry(1), entry(2)});
    // Person 1 is written a second time, for another class. This must add a membership and reuse
    // the person's row, not take them away from class 5.
    store->insertTeacherPBWithClassWithWithClassId(7, {entry(1), entry(3)});
    EXPECT_EQ(members(5), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(members(7), (std::vector<int64_t>{1, 3}));
    // One entry row per person, its class the one written last.
    EXPECT_EQ(column("select user_id from teacher_class_phonebook_contacts"), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(column("select class_id from teacher_class_phonebook_contacts where user_id = 1"), std::vector<int64_t>{7});
}

TEST_F(PhoneBookTablesTest, DroppingAMembershipKeepsThePersonForTheOtherClassUntilTheLastOneGoes) {
    store->insertTeacherPBWithClassWithWithClassId(5, {entry(1, "20231101"), entry(2)});
    store->insertTeacherPBWithClassWithWithClassId(7, {entry(1, "20231101")});

    // Only the membership in 7 goes. Class 5 still lists the person, so their row and its
    // invitation day have to stay.
    store->deleteTeacherClassPBContactWithClassId(7, 1);
    EXPECT_TRUE(members(7).empty());
    EXPECT_EQ(members(5), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(store->getInviteTimeTeacherClassPBClassId(5, 1), "20231101");

    // With the last membership the person's row goes too. Person 2 in the same class must not be
    // touched.
    store->deleteTeacherClassPBContactWithClassId(5, 1);
    EXPECT_EQ(members(5), std::vector<int64_t>{2});
    EXPECT_EQ(column("select user_id from teacher_class_phonebook_contacts"), std::vector<int64_t>{2});
    // Once the person is gone the day reads as the empty text, not as nullopt, which is kept for a
    // stored NULL.
    EXPECT_EQ(store->getInviteTimeTeacherClassPBClassId(5, 1), "");
}

TEST_F(PhoneBookTablesTest, EmptyingAClassKeepsThePeopleOtherClassesList) {
    store->insertTeacherPBWithClassWithWithClassId(5, {entry(1), entry(2)});
    store->insertTeacherPBWithClassWithWithClassId(7, {entry(1)});
    // Without a user id the call empties the whole class. Person 2 was listed only there and
    // disappears; person 1 is still listed by 7 and keeps their row.
    store->deleteTeacherClassPBContactWithClassId(5);
    EXPECT_TRUE(members(5).empty());
    EXPECT_EQ(members(7), std::vector<int64_t>{1});
    EXPECT_EQ(column("select user_id from teacher_class_phonebook_contacts"), std::vector<int64_t>{1});
    // One membership is left of the three written: person 1 in class 7.
    EXPECT_EQ(column("select user_id from teacher_class_phonebook_members"), std::vector<int64_t>{1});
}

TEST_F(PhoneBookTablesTest, TheInvitationDayIsThePersonsAndIsWrittenOnlyThroughAClassThatListsThem) {
    store->insertTeacherPBWithClassWithWithClassId(5, {entry(1)});
    store->insertTeacherPBWithClassWithWithClassId(7, {entry(1)});
    // The person exists, but the update goes through a class without a membership for them and
    // must change nothing.
    store->updateTeacherClassPBClassId(9, 1, "20231101"); // class 9 does not list the person
    EXPECT_EQ(store->getInviteTimeTeacherClassPBClassId(5, 1), "");
    // Written through class 7 and read through both. The day belongs to the person's single row,
    // so class 5 sees it as well.
    store->updateTeacherClassPBClassId(7, 1, "20231115");
    EXPECT_EQ(store->getInviteTimeTeacherClassPBClassId(5, 1), "20231115");
    EXPECT_EQ(store->getInviteTimeTeacherClassPBClassId(7, 1), "20231115");
}

TEST_F(PhoneBookTablesTest, AClassRowDeletedAloneLeavesItsEntriesAndTheWholeBookGoesTogether) {
    auto five = MISClassInfo::create();
    five->classId = 5;
    five->className = "五班";
    auto seven = MISClassInfo::create();
    seven->classId = 7;
    seven->className = "七班";
    // Writes the class rows only. The people of a class are written by a separate call, and each
    // part can be deleted without the other.
    store->insertTeacherPBWithClassesInfo({five, seven});
    store->insertTeacherPBWithClassWithWithClassId(5, {entry(1)});
    // Removes the row of class 5 and nothing else: its members are still listed although the class
    // itself is gone.
    store->deleteTeacherClassPBClassWithClassId(5);
    EXPECT_EQ(column("select class_id from teacher_class_phonebook"), std::vector<int64_t>{7});
    EXPECT_EQ(members(5), std::vector<int64_t>{1});

    // Clears classes, people and memberships together; a membership left behind would point to a
    // person who no longer exists.
    store->deleteTeacherClassPB();
    EXPECT_TRUE(column("select class_id from teacher_class_phonebook").empty());
    EXPECT_TRUE(column("select user_id from teacher_class_phonebook_contacts").empty());
    EXPECT_TRUE(column("select user_id from teacher_class_phonebook_members").empty());
}

// ---- Files written before memberships were kept ----------------------------------------------------

TEST_F(PhoneBookTablesTest, AnOldFilesEntriesAreListedUnderTheirClassAfterTheNextOpening) {
    auto db = store->db();
    // Turns the file into one of the old kind: no memberships table, and people whose class is
    // known only from the class_id in their own row.
    ASSERT_TRUE(db->executeUpdate("drop table teacher_class_phonebook_members"));
    ASSERT_TRUE(db->executeUpdate("insert into teacher_class_phonebook_contacts (class_id, user_id, user_name, "
                                  "inviteTime) values (5, 1, '甲', '20231101'), (7, 2, '乙', ''), (5, 3, '丙', NULL)"));
    // Opening the database must create the missing table and fill it from those rows, which puts 1
    // and 3 under class 5 and 2 under class 7.
    store->setUserDBWithUserId(42);
    EXPECT_EQ(members(5), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(members(7), std::vector<int64_t>{2});
    EXPECT_EQ(store->getInviteTimeTeacherClassPBClassId(5, 1), "20231101");
    // The old row held NULL, and filling the memberships must not turn that into an empty text.
    EXPECT_EQ(store->getInviteTimeTeacherClassPBClassId(5, 3), std::nullopt);
}

TEST_F(PhoneBookTablesTest, APersonDroppedFromTheClassTheirRowNamesIsNotListedThereAgainAtTheNextOpening) {
    store->insertTeacherPBWithClassWithWithClassId(5, {entry(1)});
    store->insertTeacherPBWithClassWithWithClassId(7, {entry(1)});
    // Class 7 was written last, so the person's row named it until now. If an opening took
    // memberships from such a row again, the one dropped here would come back.
    store->deleteTeacherClassPBContactWithClassId(7, 1);
    store->setUserDBWithUserId(42);
    EXPECT_TRUE(members(7).empty());
    EXPECT_EQ(members(5), std::vector<int64_t>{1});
}

// ---- Invitation days in every book -------------------------------------------------------------------

enum class Book { Parent, School, Class };
// The name serves twice: as the ending of the generated test's name and as the text printed for
// the parameter.
struct DayCase {
    const char* name;
    Book book;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// DayCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const DayCase& c, std::ostream* os) { *os << c.name; }

// Runs the same test body against each of the three books. The methods below pick the store call
// for the current book, so a new Book value needs a case in all four.
class PhoneBookDayTest : public PhoneBookTablesTest, public ::testing::WithParamInterface<DayCase> {
protected:
    void write(const std::vector<std::shared_ptr<MISPhoneBookContact>>& entries) {
        switch (GetParam().book) {
        case Book::Parent: store->insertPatentClassPBWithContacts(entries); break;
        case Book::School: store->insertTeacherCampusPBWithSchoolContacts(entries); break;
        // The class book needs a class as well as a person. It is 5 in each of the four methods,
        // since a day can only be reached through a class that lists the person.
        case Book::Class: store->insertTeacherPBWithClassWithWithClassId(5, entries); break;
        }
    }
    std::optional<std::string> day(int64_t userId) {
        switch (GetParam().book) {
        case Book::Parent: return store->getInviteTimePatentClassPBWithContactId(userId);
        case Book::School: return store->getInviteTimeTeacherCampusPBWithContactId(userId);
        case Book::Class: return store->getInviteTimeTeacherClassPBClassId(5, userId);
        }
        // Not reached for the three books above; it gives the function a value on every path.
        return {};
    }
    void update(int64_t userId, const std::string& text) {
        switch (GetParam().book) {
        case Book::Parent: store->updatePatentClassPBContactId(userId, text); break;
        case Book::School: store->updateTeacherCampusPBContactId(userId, text); break;
        case Book::Class: store->updateTeacherClassPBClassId(5, userId, text); break;
        }
    }
    void remove(int64_t userId) {
        switch (GetParam().book) {
        case Book::Parent: store->deleteParentClassPBContactWithContactId(userId); break;
        case Book::School: store->deleteTeacherCampusPBContactWithContactId(userId); break;
        case Book::Class: store->deleteTeacherClassPBContactWithClassId(5, userId); break;
        }
    }
};

TEST_P(PhoneBookDayTest, NoDayIsNullTheEmptyDayIsEmptyAndAnUnknownPersonHasTheEmptyDay) {
    // One person for each state a day can have: NULL, empty, and set. They must stay distinct in
    // storage, while person 99, who was never written, reads like an empty day.
    write({entry(1, std::nullopt), entry(2, ""), entry(3, "20231101")});
    EXPECT_EQ(day(1), std::nullopt);
    EXPECT_EQ(day(2), "");
    EXPECT_EQ(day(3), "20231101");
    EXPECT_EQ(day(99), "");
    // A day that was NULL can be set later by an update.
    update(1, "20231115");
    EXPECT_EQ(day(1), "20231115");
    // A row written again is replaced whole, its day with it.
    write({entry(3, "")});
    // The earlier 20231101 must not survive the second write, even though the new day is empty.
    EXPECT_EQ(day(3), "");
    remove(3);
    EXPECT_EQ(day(3), "");
}

// The last argument names each instance, as in Books/PhoneBookDayTest with the ending /School.
// Such names may hold only letters, digits and underscores and must differ from one another.
INSTANTIATE_TEST_SUITE_P(Books, PhoneBookDayTest,
                         ::testing::Values(DayCase{"ParentClass", Book::Parent}, DayCase{"School", Book::School},
                                           DayCase{"ClassEntries", Book::Class}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhoneBookTablesTest, WithoutAUserDatabaseEveryDayIsTheEmptyText) {
    // Stores a day for class 1 first, so the empty answer below comes from the closed database and
    // not from a missing row.
    store->updatePhonebookWithClassId(1, "20231115");
    store->releaseUserDB();
    EXPECT_EQ(store->getInviteTimePatentClassPBWithContactId(1), "");
    EXPECT_EQ(store->getInviteTimeTeacherCampusPBWithContactId(1), "");
    EXPECT_EQ(store->getInviteTimeTeacherClassPBClassId(5, 1), "");
    EXPECT_EQ(store->getUpdateTimeWithClassId(1), "");
    // Queries for rows answer with null when no database is open, unlike the day getters above
    // with their empty text.
    EXPECT_EQ(store->queryAllParentClassPB(), nullptr);
}

// ---- Download days ---------------------------------------------------------------------------------

TEST_F(PhoneBookTablesTest, ADownloadDayIsKeptOncePerKey) {
    // 0 is an ordinary key here: empty before the first write, and kept apart from class 7
    // afterwards.
    EXPECT_EQ(store->getUpdateTimeWithClassId(0), "");
    store->updatePhonebookWithClassId(0, "20231114");
    store->updatePhonebookWithClassId(0, "20231115");
    store->updatePhonebookWithClassId(7, "20231101");
    EXPECT_EQ(store->getUpdateTimeWithClassId(0), "20231115");
    EXPECT_EQ(store->getUpdateTimeWithClassId(7), "20231101");
    // Three writes leave two rows, because the second write for key 0 replaced the first.
    EXPECT_EQ(column("select class_id from phonebook_updateTime"), (std::vector<int64_t>{0, 7}));
}

// ---- Stored values -----------------------------------------------------------------------------------

TEST_F(PhoneBookTablesTest, TheParentBookKeepsEveryFieldWithItsRole) {
    // The id does not fit into 32 bits, so the column and the read both have to be 64 bits wide.
    store->insertPatentClassPBWithContacts({entry(6000000000, "20231101")});
    auto rs = store->queryAllParentClassPB();
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->longLongIntForColumn("user_id"), 6000000000);
    EXPECT_EQ(rs->stringForColumn("user_name"), "人6000000000");
    // The prefix 1390000 from entry() followed by the ten digits of the id. Values that entry()
    // does not pass on, such as pinyin and thumb, are not set in this file, so a change to the
    // shared phoneBookEntry helper can change what is expected here.
    EXPECT_EQ(rs->stringForColumn("mobile"), "13900006000000000");
    EXPECT_EQ(rs->intForColumn("flag"), 1);
    EXPECT_EQ(rs->stringForColumn("pinyin"), "ren");
    EXPECT_EQ(rs->stringForColumn("thumb"), "http://a/t.jpg");
    EXPECT_EQ(rs->stringForColumn("inviteTime"), "20231101");
    EXPECT_EQ(rs->intForColumn("role"), 2);
    EXPECT_FALSE(rs->next());
}

} // namespace
