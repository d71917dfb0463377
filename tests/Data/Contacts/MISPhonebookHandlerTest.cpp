// The phone-book handler on a real user database: the stored books read back as
// records, and the invitation day written by kind.
#include "Data/Contacts/MISClassInfo.h"
#include "Data/Contacts/MISPhoneBookContact.h"
#include "Data/Contacts/MISPhonebookHandler.h"
#include "Store/MISDatabase.h"
#include "Store/MISSQLiteHandler.h"

#include "support/PhoneBookEntry.h"
#include "support/UserDatabaseFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace phonebookhandlertest {
namespace {

// Cut to 32 bits this id would read back as -1294967296, so a narrow column or variable on the way
// shows up at once.
constexpr int64_t kBig = 3000000000; // above 2^31 − 1

// The day has two empty forms that the tests keep apart: std::nullopt for no day at all and "" for
// an empty text.
std::shared_ptr<MISPhoneBookContact> entry(int64_t userId, std::optional<std::string> day) {
    return testsupport::phoneBookEntry(userId, std::move(day), "139");
}

class MISPhonebookHandlerTest : public testsupport::UserDatabaseFixture {
protected:
    // The handler is taken after the base SetUp, so the fixture's database is in place before a
    // test uses it.
    void SetUp() override {
        UserDatabaseFixture::SetUp();
        pb = MISPhonebookHandler::handler();
    }

    std::shared_ptr<MISPhonebookHandler> pb;
};

TEST_F(MISPhonebookHandlerTest, ANewEntryHasTheEmptyInvitationDay) {
    auto e = MISPhoneBookContact::create();
    EXPECT_EQ(e->inviteTime, std::optional<std::string>(""));
    EXPECT_EQ(e->classId, 0);
    EXPECT_EQ(e->role, 0);
    // A second call returns the same pointer, so the handler is one shared instance and tests must
    // not expect a fresh one.
    EXPECT_EQ(MISPhonebookHandler::handler(), pb);
}

TEST_F(MISPhonebookHandlerTest, EmptyBooksReadAsEmptyArrays) {
    EXPECT_TRUE(pb->getAllTeacherPBClasses().empty());
    EXPECT_TRUE(pb->getAllTeacherClassPBContactsWithClassId(5).empty());
    EXPECT_TRUE(pb->getAllTeacherSchoolPBContacts().empty());
    EXPECT_TRUE(pb->getAllParentClassPBContacts().empty());
    // With the user database released the read has nothing to query and still has to answer with
    // an empty array.
    store->releaseUserDB();
    EXPECT_TRUE(pb->getAllParentClassPBContacts().empty());
}

TEST_F(MISPhonebookHandlerTest, EveryBookReadsBackItsEntriesWithFullIdsAndTheirDaysAsStored) {
    // The entries are written out of id order, 3000000000 before 7, so the ascending order read
    // back below cannot be mere insertion order. Between them they carry the three forms of the
    // day: none, empty and set.
    const std::vector<std::shared_ptr<MISPhoneBookContact>> written{entry(kBig, std::nullopt), entry(7, ""),
                                                                     entry(kBig + 1, "20231101")};
    store->insertPatentClassPBWithContacts(written);
    store->insertTeacherCampusPBWithSchoolContacts(written);
    // This book is kept per class, so the same entries go in under class 5, and the final check
    // asks for class 6 to show that they do not leak into it.
    store->insertTeacherPBWithClassWithWithClassId(5, written);

    struct Book {
        const char* name;
        std::vector<std::shared_ptr<MISPhoneBookContact>> read;
        // The role expected from the reading method: 2 for the parent book, 0 for the two teacher
        // books.
        int8_t role;
    };
    for (const auto& book : {Book{"parent", pb->getAllParentClassPBContacts(), 2},
                             Book{"school", pb->getAllTeacherSchoolPBContacts(), 0},
                             Book{"class", pb->getAllTeacherClassPBContactsWithClassId(5), 0}}) {
        SCOPED_TRACE(book.name);
        // A fatal assertion, because the indexing below would run past the end of a shorter list.
        ASSERT_EQ(book.read.size(), 3u);
        // In store order: by user id.
        EXPECT_EQ(book.read[0]->userId, 7);
        EXPECT_EQ(book.read[1]->userId, kBig);
        EXPECT_EQ(book.read[2]->userId, kBig + 1);
        EXPECT_EQ(book.read[0]->inviteTime, std::optional<std::string>(""));
        EXPECT_EQ(book.read[1]->inviteTime, std::nullopt);
        EXPECT_EQ(book.read[2]->inviteTime, std::optional<std::string>("20231101"));
        const auto& e = *book.read[2];
        EXPECT_EQ(e.username, "人" + std::to_string(kBig + 1));
        EXPECT_EQ(e.mobile, "139");
        EXPECT_EQ(e.flag, 1);
        EXPECT_EQ(e.pinyin, "ren");
        EXPECT_EQ(e.thumb, "http://a/t.jpg");
        EXPECT_EQ(e.role, book.role);
        EXPECT_EQ(e.classId, 0);
    }
    EXPECT_TRUE(pb->getAllTeacherClassPBContactsWithClassId(6).empty());
}

// The class with the larger id is inserted first, so finding 3 ahead of 3000000000 shows that the
// list is ordered by class id.
TEST_F(MISPhonebookHandlerTest, TheClassListReadsBackInStoreOrder) {
    auto a = MISClassInfo::create();
    a->classId = kBig;
    a->className = "大班";
    auto b = MISClassInfo::create();
    b->classId = 3;
    b->className = "三班";
    store->insertTeacherPBWithClassesInfo({a, b});
    const auto classes = pb->getAllTeacherPBClasses();
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(classes[0]->classId, 3);
    EXPECT_EQ(classes[0]->className, "三班");
    EXPECT_EQ(classes[1]->classId, kBig);
    EXPECT_EQ(classes[1]->className, "大班");
}

// One kind and the books it is expected to change. Kind 1 writes the class book, 2 the school
// book, 3 the parent book; 0 and 4 match no book and leave all three days alone.
struct KindCase {
    int64_t kind;
    bool parent, school, klass;
};
// GoogleTest finds this by argument type and uses it in failure messages in place of a dump of the
// struct's bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << "kind " << c.kind; }

class InviteTimeKindTest : public MISPhonebookHandlerTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(InviteTimeKindTest, TheKindChoosesTheBookWhoseDayIsWritten) {
    const auto& c = GetParam();
    // The same person goes into all three books with an empty day, so a write into the wrong book
    // is as visible as one that is missing.
    auto person = entry(kBig, "");
    store->insertPatentClassPBWithContacts({person});
    store->insertTeacherCampusPBWithSchoolContacts({person});
    store->insertTeacherPBWithClassWithWithClassId(5, {person});
    pb->updateInviteTimeWithContact(person, 5, "20231115", c.kind);
    // Turns the flag into the expected day: "20231115" where the kind writes, the original ""
    // elsewhere.
    auto day = [](bool written) { return std::optional<std::string>(written ? "20231115" : ""); };
    EXPECT_EQ(store->getInviteTimePatentClassPBWithContactId(kBig), day(c.parent));
    EXPECT_EQ(store->getInviteTimeTeacherCampusPBWithContactId(kBig), day(c.school));
    EXPECT_EQ(store->getInviteTimeTeacherClassPBClassId(5, kBig), day(c.klass));
}

// GoogleTest accepts letters, digits and underscores in these names and needs them to be unique,
// so a negative kind would need another naming scheme.
INSTANTIATE_TEST_SUITE_P(Kinds, InviteTimeKindTest,
                         ::testing::Values(KindCase{1, false, false, true}, KindCase{2, false, true, false},
                                           KindCase{3, true, false, false}, KindCase{4, false, false, false},
                                           KindCase{0, false, false, false}),
                         [](const auto& info) { return "Kind" + std::to_string(info.param.kind); });

TEST_F(MISPhonebookHandlerTest, TheDescriptionNamesEveryFieldButTheRole) {
    auto e = entry(12, "20231101");
    const std::string text = e->description();
    // rfind with position 0 can match at the very start alone, which makes it a prefix test; the
    // address after 0x differs from run to run and is left out.
    EXPECT_EQ(text.rfind("<MISPhoneBookContact: 0x", 0), 0u) << text;
    for (const char* part : {"classId: 0", "userId: 12", "username: 人12", "mobile: 139", "flag: 1", "pinyin: ren",
                             "thumb: http://a/t.jpg", "inviteTime: 20231101"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // The whole text is searched, so no value given to the entry above may contain this word.
    EXPECT_EQ(text.find("role"), std::string::npos);
}

} // namespace
} // namespace phonebookhandlertest
