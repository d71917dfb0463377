// The phone-book commands over the fake message server with real files: request
// bodies, the merge of each fetched book into the store (deletions, carried
// invitation days, empty books), the class book's filing by the picked class, the
// subscription state and invitations.
#include "Protocol/SessionTestSupport.h"
#include "support/PhoneBookWire.h"

#include "Data/Contacts/MISClassInfo.h"
#include "Data/Contacts/MISPhoneBookContact.h"
#include "Data/Contacts/MISPhonebookHandler.h"
#include "Protocol/PhoneBook/MISParentPhoneBookProtocol.h"
#include "Protocol/PhoneBook/MISTeacherClassPhoneBookProtocol.h"
#include "Protocol/PhoneBook/MISTeacherSchoolPhoneBookProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/PhoneBook/MISUserGetSubscribeStateProtocol.h"
#include "Store/MISSQLiteHandler.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <optional>
#include <ostream>

namespace {

using namespace sessiontest;
using testsupport::hex;
using testsupport::toHex;
using Days = std::map<int64_t, std::optional<std::string>>;

// Cut to 32 bits this id would become 705032716, a different person, so a narrowed id anywhere
// between wire and store breaks the comparison.
constexpr int64_t kBig = 5000000012; // above 2^32

using Entry = testsupport::PhoneBookWireEntry;

// The role is written for the parent book alone; the school book's entries go without it, and the
// reader of each reply expects its own layout.
std::vector<uint8_t> bookBody(const std::vector<Entry>& entries, bool withRole) {
    return testsupport::phoneBookBody(entries, withRole);
}
// One reply code serves two purposes, told apart by the trailing type: 1 marks a list of classes,
// 2 a list of the entries of one class. Both lists are on the wire either way, an unused one with
// a count of 0.
std::vector<uint8_t> classBookBody(const std::vector<std::pair<int64_t, std::string>>& classes,
                                   const std::vector<Entry>& entries, int32_t type) {
    return testsupport::classPhoneBookBody(classes, entries, type);
}

std::shared_ptr<MISPhoneBookContact> storedEntry(int64_t userId, std::optional<std::string> day) {
    auto e = MISPhoneBookContact::create();
    e->userId = userId;
    // The prefix makes the old name differ from the name in the reply, so a test can tell an
    // updated row from one left alone.
    e->username = "旧" + std::to_string(userId);
    e->inviteTime = std::move(day);
    return e;
}

// The three books of entries, as the merge sees them.
enum class Book { Parent, School, Class };

// Tests act through the session and the fake server, seed rows through the store and read them
// back through the phone-book handler, so a check covers what was really written rather than what
// a notification claimed.
class PhoneBookCommandsTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The handlers are fetched after the sign-in because that is what opens the teacher's
        // database.
        connectedTeacher();
        posted.clear();
        store = MISSQLiteHandler::handler();
        pb = MISPhonebookHandler::handler();
    }

    // classId matters to the class book only; the other two books ignore it. Its default of 7
    // matches the one in stored and the class picked by the merge fixture.
    void storeEntries(Book book, const std::vector<std::shared_ptr<MISPhoneBookContact>>& entries,
                      int64_t classId = 7) {
        switch (book) {
        case Book::Parent: store->insertPatentClassPBWithContacts(entries); break;
        case Book::School: store->insertTeacherCampusPBWithSchoolContacts(entries); break;
        case Book::Class: store->insertTeacherPBWithClassWithWithClassId(classId, entries); break;
        }
    }

    std::vector<std::shared_ptr<MISPhoneBookContact>> stored(Book book, int64_t classId = 7) {
        switch (book) {
        case Book::Parent: return pb->getAllParentClassPBContacts();
        case Book::School: return pb->getAllTeacherSchoolPBContacts();
        case Book::Class: return pb->getAllTeacherClassPBContactsWithClassId(classId);
        }
        // Each enumerator returns above; this covers a value outside the enum and keeps the
        // function from ending without a return.
        return {};
    }

    static Days daysOf(const std::vector<std::shared_ptr<MISPhoneBookContact>>& entries) {
        // Keyed by user id, so the comparison ignores order and a repeated id would collapse into
        // one. Use idsOf where order or duplicates matter. The optional keeps a day that is absent
        // apart from one that is blank.
        Days days;
        for (const auto& e : entries) days[e->userId] = e->inviteTime;
        return days;
    }

    static std::vector<int64_t> idsOf(const std::vector<std::shared_ptr<MISPhoneBookContact>>& entries) {
        std::vector<int64_t> ids;
        for (const auto& e : entries) ids.push_back(e->userId);
        return ids;
    }

    std::vector<int64_t> storedClasses() {
        std::vector<int64_t> ids;
        for (const auto& c : pb->getAllTeacherPBClasses()) ids.push_back(c->classId);
        return ids;
    }

    // A reply of `book` listing the entries, and the entries its success carried.
    std::vector<std::shared_ptr<MISPhoneBookContact>> replyWith(Book book, const std::vector<Entry>& entries) {
        // The parent and school replies can be pushed unasked, as their code alone names the book.
        // Class entries are filed by the request they answer, so that case has to send a request
        // first.
        switch (book) {
        case Book::Parent:
            reply(0x5102, 0, bookBody(entries, true));
            return carried<MISParentPhoneBookProtocol>(MISParentClassPhoneBookNotify);
        case Book::School:
            reply(0x5106, 0, bookBody(entries, false));
            return carried<MISTeacherSchoolPhoneBookProtocol>(MISTeacherSchoolPhoneBookNotify);
        case Book::Class:
            // The caller must have set currentPBClassId, or the entries land in another class than
            // the one it reads back.
            classReply(setting->currentPBClassId, entries);
            return carried<MISTeacherClassPhoneBookProtocol>(MISTeacherClassPhoneBookNotify);
        }
        return {};
    }

    template <class Body>
    std::vector<std::shared_ptr<MISPhoneBookContact>> carried(std::string_view name) {
        const auto* n = lastPosted(name);
        // ASSERT macros cannot be used in a function that returns a value, so the missing
        // notification is recorded as a failure and an empty list returned. A test expecting an
        // empty list therefore still fails when nothing was posted.
        if (!n) {
            ADD_FAILURE() << "no " << name;
            return {};
        }
        return std::any_cast<std::shared_ptr<Body>>(n->object)->contacts;
    }

    // A new wait for one request, kept for the test's length.
    MISRequestWait& wait() { return waits.emplace_back(); }
    // The entries of a class, asked for and answered.
    void classReply(int64_t classId, const std::vector<Entry>& entries) {
        // The request goes out first so that the reply has a class to be filed under. If an
        // earlier request were still unanswered, this reply would be taken as the answer to that
        // one.
        session->requestTeacherClassPhoneBook(classId, wait(), {});
        reply(0x5104, 0, classBookBody({}, entries, 2));
    }

    std::shared_ptr<MISSQLiteHandler> store;
    std::shared_ptr<MISPhonebookHandler> pb;
    // A list rather than a vector: requests are handed references to these waits, and adding
    // another must not move the earlier ones.
    std::list<MISRequestWait> waits;
};

// ---- Requests ----------------------------------------------------------------------------------------

TEST_F(PhoneBookCommandsTest, EveryRequestWritesItsBody) {
    auto entry = MISPhoneBookContact::create();
    // 5000000000 is 0x12A05F200, so the friend id on the wire reads 00 00 00 01 2A 05 F2 00 and a
    // 32-bit write would lose the leading 1.
    entry->userId = 5000000000;
    entry->mobile = "13800000002";
    session->requestParentClassPhoneBook(wait(), {});
    session->requestTeacherClassPhoneBook(7, wait(), {});
    session->requestTeacherSchoolPhoneBook(wait(), {});
    session->queryUserGetSubscribeStateWithSynType(1, wait(), {});
    session->inviteFriendOpenPhonebookWithContact(entry, 1, wait(), {});
    // An invitation without a contact sends nothing, which is why six calls lead to five requests.
    session->inviteFriendOpenPhonebookWithContact(nullptr, 1, wait(), {});
    ASSERT_TRUE(runUntil([&] { return server->requestCount() == 5; }));
    // The wait above ends at the fifth request; this extra moment gives a wrongly sent sixth one
    // time to arrive before the list is compared.
    settleIO(0.1);
    std::vector<std::string> sent;
    for (const auto& r : server->requests()) sent.push_back(toHex(r.bytes));
    // The comparison covers order as well as bytes. In the last body the mobile follows a two-byte
    // length, 00 0B for its 11 digits, and the type takes a single byte.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        requestHex(0x5101, {}),
                        requestHex(0x5103, hex("00 00 00 00 00 00 00 07")),
                        requestHex(0x5105, {}),
                        requestHex(0x5107, hex("00 00 00 01")),
                        // friendId, mobile, type 1.
                        requestHex(0x5109, hex("00 00 00 01 2A 05 F2 00 00 0B 31 33 38 30 30 30 30 30 30 30 32 01")),
                    }));
}

// ---- Merging a fetched book --------------------------------------------------------------------------

struct BookCase {
    const char* name;
    Book book;
};
// gtest picks this up by argument lookup; without it a case would be listed as raw bytes.
void PrintTo(const BookCase& c, std::ostream* os) { *os << c.name; }

// Runs each merge test once per book, so the three books are held to the same rules. A rule true
// of one book only belongs in a plain test of the base fixture.
class PhoneBookMergeTest : public PhoneBookCommandsTest, public ::testing::WithParamInterface<BookCase> {
protected:
    void SetUp() override {
        PhoneBookCommandsTest::SetUp();
        // Only the class book reads this: replyWith requests this class, and storeEntries and
        // stored default to the same 7.
        setting->currentPBClassId = 7;
    }
};

TEST_P(PhoneBookMergeTest, EntriesTheReplyDropsAreDeletedAndTheListedOnesKeepTheirInvitationDay) {
    const Book book = GetParam().book;
    // Of 11, 12 and 13 the reply lists just 12, so 11 and 13 must go whether or not they hold a
    // day, 12 keeps 20231102, and 14 is new.
    storeEntries(book, {storedEntry(11, "20231101"), storedEntry(12, "20231102"), storedEntry(13, "")});
    const auto sent = replyWith(book, {{12, "十二"}, {14, "十四"}});

    // The success carries the reply's entries in wire order with their days.
    ASSERT_EQ(idsOf(sent), (std::vector<int64_t>{12, 14}));
    // The day is taken from the stored row and put on the reply's own object, so observers see it
    // without reading the store.
    EXPECT_EQ(sent[0]->inviteTime, "20231102");
    EXPECT_EQ(sent[1]->inviteTime, "");
    auto now = stored(book);
    EXPECT_EQ(idsOf(now), (std::vector<int64_t>{12, 14}));
    EXPECT_EQ(daysOf(now), (Days{{12, "20231102"}, {14, ""}}));
    // Both rows hold what the reply said.
    EXPECT_EQ(now[0]->username, "十二");
    EXPECT_EQ(now[1]->username, "十四");
    EXPECT_EQ(now[1]->thumb, "http://a/14.jpg");
    // Only the parent book has a role on the wire; the other two leave the field at 0.
    EXPECT_EQ(now[0]->role, book == Book::Parent ? 2 : 0);
}

TEST_P(PhoneBookMergeTest, AFirstFetchWritesEveryEntryAndAnIdAbove2To31IsKeptByTheNext) {
    const Book book = GetParam().book;
    replyWith(book, {{kBig, "大号"}, {3, "三"}});
    // The reply lists the large id first, but the rows read back with 3 ahead of it: the stored
    // order is by id, not by wire position.
    EXPECT_EQ(idsOf(stored(book)), (std::vector<int64_t>{3, kBig}));
    const std::string day = "20231115";
    // Writes the day straight to the row, standing in for an invitation made between two
    // downloads. The class book also needs the class id.
    switch (book) {
    case Book::Parent: store->updatePatentClassPBContactId(kBig, day); break;
    case Book::School: store->updateTeacherCampusPBContactId(kBig, day); break;
    case Book::Class: store->updateTeacherClassPBClassId(7, kBig, day); break;
    }
    // The second download has to find the old row by its full id. A lookup with a narrowed id
    // would miss it, and the day would be lost.
    replyWith(book, {{kBig, "大号"}});
    EXPECT_EQ(daysOf(stored(book)), (Days{{kBig, day}}));
}

TEST_P(PhoneBookMergeTest, AnEmptyReplyEmptiesTheBookAndStillPosts) {
    const Book book = GetParam().book;
    storeEntries(book, {storedEntry(11, "20231101")});
    // replyWith reports a failure if no success was posted, so this line also checks that an empty
    // book is announced.
    const auto sent = replyWith(book, {});
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(stored(book).empty());
}

TEST_P(PhoneBookMergeTest, AFailedFetchPostsTheServersTextAndLeavesTheBook) {
    const Book book = GetParam().book;
    storeEntries(book, {storedEntry(11, "20231101")});
    const int16_t code = book == Book::Parent ? 0x5102 : book == Book::School ? 0x5106 : 0x5104;
    const std::string_view failure = book == Book::Parent   ? MISParentClassPhoneBookErrorNotify
                                     : book == Book::School ? MISTeacherSchoolPhoneBookErrorNotify
                                                            : MISTeacherClassPhoneBookErrorNotify;
    // No request is out for the class book here, yet the refusal is still announced; it is a
    // successful entry list that needs a request to be accepted.
    reply(code, 9, errorText("服务繁忙"));
    ASSERT_EQ(postedCount(failure), 1u);
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(failure)->object), "服务繁忙");
    EXPECT_EQ(daysOf(stored(book)), (Days{{11, "20231101"}}));
}

TEST_P(PhoneBookMergeTest, AReplyCutShortIsAFailedFetchThatLeavesTheBook) {
    const Book book = GetParam().book;
    storeEntries(book, {storedEntry(11, "20231101"), storedEntry(12, "")});
    // Two entries announced, one written (and for the class book no kind after it).
    const auto body = bytesOf([&](MISMessagePacket& p) {
        // A class reply begins with its classes, so a count of 0 has to precede the entries.
        if (book == Book::Class) p.appendInt(0);
        p.appendInt(2);
        Entry{12, "十二"}.write(p, book == Book::Parent);
    });
    const int16_t code = book == Book::Parent ? 0x5102 : book == Book::School ? 0x5106 : 0x5104;
    // The result code is 0, so the failure comes from decoding the body and not from a refusal by
    // the server.
    reply(code, 0, body);
    const std::string_view failure = book == Book::Parent   ? MISParentClassPhoneBookErrorNotify
                                     : book == Book::School ? MISTeacherSchoolPhoneBookErrorNotify
                                                            : MISTeacherClassPhoneBookErrorNotify;
    ASSERT_EQ(postedCount(failure), 1u);
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(failure)->object), "");
    // Entry 11 is missing from the part that could be read and is still stored. Deletions must
    // therefore wait until the whole body has been decoded, or a broken reply would cost the user
    // rows.
    EXPECT_EQ(daysOf(stored(book)), (Days{{11, "20231101"}, {12, ""}}));
}

// The name becomes the suffix of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Books, PhoneBookMergeTest,
                         ::testing::Values(BookCase{"ParentClass", Book::Parent}, BookCase{"School", Book::School},
                                           BookCase{"ClassEntries", Book::Class}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhoneBookCommandsTest, ANegativeCountIsAnEmptyBook) {
    storeEntries(Book::Parent, {storedEntry(11, "20231101")});
    // The four bytes are a count of -1. It is taken as 0 and not as a damaged body, so the reply
    // succeeds and clears the book just as an empty one does.
    reply(0x5102, 0, hex("FF FF FF FF"));
    EXPECT_EQ(postedCount(MISParentClassPhoneBookNotify), 1u);
    EXPECT_TRUE(stored(Book::Parent).empty());
}

// ---- The teacher class book --------------------------------------------------------------------------

TEST_F(PhoneBookCommandsTest, TheClassListAddsNewClassesAndDeletesJustTheDroppedOnesLeavingTheirEntries) {
    // A class list needs no request to be accepted, unlike a list of entries, because it carries
    // its own class ids.
    reply(0x5104, 0, classBookBody({{1, "一班"}, {2, "二班"}}, {}, 1));
    EXPECT_EQ(storedClasses(), (std::vector<int64_t>{1, 2}));
    // Seeds class 1 with a person, so the steps below can show when a class's entries outlive its
    // row and when they do not.
    storeEntries(Book::Class, {storedEntry(11, "")}, 1);

    // More classes: none deleted.
    reply(0x5104, 0, classBookBody({{1, "一班"}, {2, "二班"}, {3, "三班"}}, {}, 1));
    EXPECT_EQ(storedClasses(), (std::vector<int64_t>{1, 2, 3}));
    // Class 1 dropped: only its row goes.
    reply(0x5104, 0, classBookBody({{2, "二班"}, {3, "三班(改)"}}, {}, 1));
    EXPECT_EQ(storedClasses(), (std::vector<int64_t>{2, 3}));
    // Index 1 is class 3, since the classes read back as 2 and 3; its row has taken the new name.
    EXPECT_EQ(pb->getAllTeacherPBClasses()[1]->className, "三班(改)");
    EXPECT_EQ(idsOf(stored(Book::Class, 1)), std::vector<int64_t>{11});
    ASSERT_EQ(postedCount(MISTeacherClassPhoneBookNotify), 3u);
    auto body = std::any_cast<std::shared_ptr<MISTeacherClassPhoneBookProtocol>>(
        lastPosted(MISTeacherClassPhoneBookNotify)->object);
    EXPECT_EQ(body->type, 1);
    EXPECT_EQ(body->classes.size(), 2u);

    // An empty list: the whole class book goes, entries too.
    reply(0x5104, 0, classBookBody({}, {}, 1));
    // This differs from dropping a single class: entry 11 survived the loss of class 1 above, and
    // goes only now.
    EXPECT_TRUE(storedClasses().empty());
    EXPECT_TRUE(stored(Book::Class, 1).empty());
    EXPECT_EQ(postedCount(MISTeacherClassPhoneBookNotify), 4u);
}

TEST_F(PhoneBookCommandsTest, EntriesAreFiledUnderTheClassOfTheRequestTheyAnswerInTurn) {
    // Class 5 asked first, then class 7 picked and asked: the first reply is 5's, even
    // though 7 is the class picked when it arrives.
    setting->currentPBClassId = 5;
    session->requestTeacherClassPhoneBook(5, wait(), {});
    setting->currentPBClassId = 7;
    session->requestTeacherClassPhoneBook(7, wait(), {});
    // Class 99 is sent along with type 2 on purpose: the type decides which of the two lists is
    // used.
    reply(0x5104, 0, classBookBody({{99, "不是班级表"}}, {{21, "二一"}}, 2));
    EXPECT_EQ(idsOf(stored(Book::Class, 5)), std::vector<int64_t>{21});
    EXPECT_TRUE(stored(Book::Class, 7).empty());
    // The announced reply names the class it was filed under.
    auto first = objectOf<MISTeacherClassPhoneBookProtocol>(MISTeacherClassPhoneBookNotify);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->classId, 5);
    // Not a class list: its classes are not stored.
    EXPECT_TRUE(storedClasses().empty());

    reply(0x5104, 0, classBookBody({}, {{22, "二二"}}, 2));
    // The first reply used up the request for class 5, so this one belongs to 7, and class 5 keeps
    // what it had.
    EXPECT_EQ(idsOf(stored(Book::Class, 7)), std::vector<int64_t>{22});
    EXPECT_EQ(objectOf<MISTeacherClassPhoneBookProtocol>(MISTeacherClassPhoneBookNotify)->classId, 7);
    EXPECT_EQ(idsOf(stored(Book::Class, 5)), std::vector<int64_t>{21});

    // No request out: nothing tells which class the entries list, so none takes them,
    // not even the class picked last.
    const size_t announced = postedCount(MISTeacherClassPhoneBookNotify);
    reply(0x5104, 0, classBookBody({}, {{23, "二三"}}, 2));
    EXPECT_EQ(idsOf(stored(Book::Class, 7)), std::vector<int64_t>{22});
    EXPECT_EQ(postedCount(MISTeacherClassPhoneBookNotify), announced);
}

// Requests are matched to replies by order alone, so a failed reply has to use up its request too.
// If the refusal left class 4 waiting, entry 31 would be filed there instead of under 6.
TEST_F(PhoneBookCommandsTest, ARefusedOrUnreadableClassReplyAnswersItsOwnRequest) {
    session->requestTeacherClassPhoneBook(4, wait(), {});
    session->requestTeacherClassPhoneBook(5, wait(), {});
    session->requestTeacherClassPhoneBook(6, wait(), {});
    // Class 9 is picked but was not asked for, so rows appearing there would mean the filing went
    // by the current choice.
    setting->currentPBClassId = 9;
    reply(0x5104, 3, errorText("班级不存在"));
    reply(0x5104, 0, hex("00 00 00 00 00 00 00 02")); // two entries announced, none written
    reply(0x5104, 0, classBookBody({}, {{31, "三一"}}, 2));
    EXPECT_TRUE(stored(Book::Class, 4).empty());
    EXPECT_TRUE(stored(Book::Class, 5).empty());
    EXPECT_EQ(idsOf(stored(Book::Class, 6)), std::vector<int64_t>{31});
    EXPECT_TRUE(stored(Book::Class, 9).empty());
}

TEST_F(PhoneBookCommandsTest, TheClassListAnswersItsRequestAndKeepsTheRequestedIdOfZero) {
    session->requestTeacherClassPhoneBook(0, wait(), {});
    session->requestTeacherClassPhoneBook(8, wait(), {});
    reply(0x5104, 0, classBookBody({{8, "八班"}}, {}, 1));
    // Zero is a class id like another here and must not be read as "no request out".
    EXPECT_EQ(objectOf<MISTeacherClassPhoneBookProtocol>(MISTeacherClassPhoneBookNotify)->classId, 0);
    // Shows that the class list used up the request for 0: had it not, person 41 would be filed
    // under 0 and class 8 would stay empty.
    reply(0x5104, 0, classBookBody({}, {{41, "四一"}}, 2));
    EXPECT_EQ(idsOf(stored(Book::Class, 8)), std::vector<int64_t>{41});
}

TEST_F(PhoneBookCommandsTest, RequestsOfAClosedConnectionAreAnsweredByNothing) {
    session->requestTeacherClassPhoneBook(5, wait(), {});
    // Makes sure the request really reached the server, so it is lost by the disconnect and not
    // merely unsent.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x5103) == 1; }));
    session->disconnect();
    connect();
    // Asked while the socket was down: dropped, so nothing waits for it either.
    session->disconnect();
    session->requestTeacherClassPhoneBook(6, wait(), {});
    connect();
    // Three classes could wrongly receive the entries: 5 from the closed connection, 6 asked while
    // offline, and 7 as the current choice. Each is checked below.
    setting->currentPBClassId = 7;
    reply(0x5104, 0, classBookBody({}, {{51, "五一"}}, 2));
    EXPECT_TRUE(stored(Book::Class, 7).empty());
    EXPECT_TRUE(stored(Book::Class, 5).empty());
    EXPECT_TRUE(stored(Book::Class, 6).empty());
}

// Membership belongs to a class while the invitation day belongs to the person. Person 31 is in
// both classes, so the deletion made by one class's download must remove the membership and leave
// the shared data.
TEST_F(PhoneBookCommandsTest, APersonInTwoClassesIsListedInBothAndDroppedFromOneStaysInTheOther) {
    classReply(5, {{31, "三一"}, {32, "三二"}});
    classReply(7, {{31, "三一"}, {33, "三三"}});
    EXPECT_EQ(idsOf(stored(Book::Class, 5)), (std::vector<int64_t>{31, 32}));
    EXPECT_EQ(idsOf(stored(Book::Class, 7)), (std::vector<int64_t>{31, 33}));

    // Invited from class 7: the day is the person's, in both lists, and survives a
    // download of either class.
    store->updateTeacherClassPBClassId(7, 31, "20231115");
    // The day was written by way of class 7, and this download is of class 5; 31 has to come out
    // of it with the day kept.
    classReply(5, {{31, "三一"}, {32, "三二"}});
    EXPECT_EQ(daysOf(stored(Book::Class, 5)), (Days{{31, "20231115"}, {32, ""}}));

    // Person 31 is gone from class 7 only. Had the merge deleted the person outright, class 5
    // would lose both the entry and its day.
    classReply(7, {{33, "三三"}});
    EXPECT_EQ(idsOf(stored(Book::Class, 7)), std::vector<int64_t>{33});
    EXPECT_EQ(daysOf(stored(Book::Class, 5)), (Days{{31, "20231115"}, {32, ""}}));
}

// ---- Subscription and invitations ----------------------------------------------------------------------

TEST_F(PhoneBookCommandsTest, TheSubscriptionStateSetsHasOrderedPB) {
    struct Case {
        int32_t userStatus;
        bool ordered;
    };
    // Of these values 0 alone turns the flag off; the negative one counts as ordered, so a test
    // for a positive status would fail here.
    for (const Case& c : {Case{3, true}, Case{0, false}, Case{-1, true}}) {
        SCOPED_TRACE(c.userStatus);
        // Starts from the opposite value, so a reply that left the flag untouched could not pass.
        setting->hasOrderedPB = !c.ordered;
        reply(0x5108, 0, bytesOf([&](MISMessagePacket& p) {
                  p.appendInt(c.userStatus);
                  p.appendInt(1);
              }));
        EXPECT_EQ(setting->hasOrderedPB, c.ordered);
        auto body = std::any_cast<std::shared_ptr<MISUserGetSubscribeStateProtocol>>(
            lastPosted(MISUserGetSubscribeStateNotify)->object);
        EXPECT_EQ(body->userStatus, c.userStatus);
        EXPECT_EQ(body->synType, 1);
    }
    // A refused query tells nothing about the subscription, so the flag keeps its value and the
    // success count stays at the three from the loop.
    setting->hasOrderedPB = true;
    reply(0x5108, 4, errorText("查询失败"));
    EXPECT_TRUE(setting->hasOrderedPB);
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(MISUserGetSubscribeStateErrorNotify)->object), "查询失败");
    EXPECT_EQ(postedCount(MISUserGetSubscribeStateNotify), 3u);
}

TEST_F(PhoneBookCommandsTest, AnInvitationReplyPostsItsOutcome) {
    reply(0x5110, 0, {});
    ASSERT_EQ(postedCount(MISInviteFriendNotify), 1u);
    // A successful invitation has no data to hand on, so observers must not cast its object; the
    // failure carries the server's text.
    EXPECT_FALSE(lastPosted(MISInviteFriendNotify)->object.has_value());
    reply(0x5110, 2, errorText("今天已邀请"));
    ASSERT_EQ(postedCount(MISInviteFriendErrorNotify), 1u);
    EXPECT_EQ(std::any_cast<std::string>(lastPosted(MISInviteFriendErrorNotify)->object), "今天已邀请");
}

} // namespace
