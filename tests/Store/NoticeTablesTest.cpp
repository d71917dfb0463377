// Sent notices with drafts and received notices with their read mark, each row
// belonging to the identity the caller names.
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "support/UserDatabaseFixture.h"

#include "Core/Utils.h"
#include "Data/Notices/MISNHEDModel.h"
#include "Data/Notices/MISNoticeMessage.h"
#include "Data/Notices/MISNoticeSendedMessage.h"
#include "Protocol/Notices/MISNoticeMessageProtocol.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Two identities that share one user database. Rows are stored for both, so a query or deletion
// that is given one identity and reaches the other's rows shows up as a wrong list or count.
constexpr int64_t kMe = 880001;
constexpr int64_t kOther = 880002;

// The content is derived from the id, so id 9 carries "内容9" and a row can be told by its text. The
// mark unRead is left unset because the store decides it. receiverid is the item's own field and
// may differ from the identity the item is stored under.
std::shared_ptr<MISNoticeMessage> received(int64_t id, int32_t type, const std::string& createtime,
                                           int64_t receiverid = kMe) {
    auto m = MISNoticeMessage::create();
    m->receiveMessageID = id;
    m->type = type;
    m->homeworkType = -1;
    m->senderName = "王老师";
    m->receiverName = "我";
    m->createtime = createtime;
    m->contentType = 1;
    m->content = "内容" + std::to_string(id);
    m->isReceiptNum = 2;
    m->receiverid = receiverid;
    return m;
}

// Stands for the same row as a received() item of the same id, but with other sender, time,
// content and receipts, so a push that overwrites a pulled item can be seen. receiverid has no
// default because the store compares it with the identity before it keeps the push.
std::shared_ptr<MISNoticeMessageProtocol> pushed(int64_t id, int64_t receiverid) {
    auto m = MISNoticeMessageProtocol::create();
    m->receiveMessageid = id;
    m->type = 1;
    m->homeworkType = -1;
    m->senderName = "推送";
    m->receiverName = "我";
    m->createtime = "2024-03-02 10:00:00";
    m->contentType = 1;
    m->content = "push";
    m->isReceiptNum = 0;
    m->receiverid = receiverid;
    return m;
}

// The sender travels in the item: insertMasterMessageWithMessages takes no identity, so this
// argument alone decides whose sent pages show the row.
std::shared_ptr<MISNoticeSendedMessage> sent(int64_t id, int32_t type, const std::string& createtime,
                                             int64_t sender = kMe) {
    auto m = MISNoticeSendedMessage::create();
    m->sendMessageID = id;
    m->type = type;
    m->homeworkType = 3;
    m->sender = sender;
    m->receiverName = "三班";
    m->createtime = createtime;
    m->contentType = 2;
    m->content = "作业" + std::to_string(id);
    m->isReceiptNum = 5;
    m->isSchedule = 1;
    // A time in milliseconds, far above 2147483647, so it comes back whole only if every step
    // between the item and the column keeps 64 bits.
    m->scheduleTime = 1709254800123LL;
    m->systemType = 0;
    return m;
}

// The picture paths are the same for every draft made here, and the image table is keyed by
// picture path. Two drafts saved as they come would therefore leave the pictures with the second
// one; a test that needs both drafts' pictures must give one of them paths of its own.
std::shared_ptr<MISNHEDModel> draft(int64_t id, const std::string& receiverIDs) {
    auto d = MISNHEDModel::create();
    d->sendMessageID = id;
    d->type = 2;
    d->jobType = 4;
    d->receivers = "一年级1班";
    d->time = "2024-03-01 12:00:00";
    d->contentType = 4;
    d->content = "草稿";
    d->systemType = 0;
    d->isDraft = true;
    d->hiddentag = 1;
    d->receiverIDs = receiverIDs;
    d->thumbUrls = {"/t/1.webp", "/t/2.webp"};
    d->imgUrls = {"/i/1.webp", "/i/2.webp"};
    d->voiceUrl = "v1.amr";
    d->voiceLength = 7;
    return d;
}

// Keeps the order of the list, so one comparison with the expected ids checks the filter, the
// sorting and the page limits together.
template <class List>
std::vector<int64_t> receivedIds(const List& list) {
    std::vector<int64_t> ids;
    for (const auto& m : list) ids.push_back(m->receiveMessageID);
    return ids;
}

template <class List>
std::vector<int64_t> sentIds(const List& list) {
    std::vector<int64_t> ids;
    for (const auto& m : list) ids.push_back(m->sendMessageID);
    return ids;
}

class NoticeTablesTest : public testsupport::UserDatabaseFixture {
protected:
    // The read mark of a received row; -1 without the row.
    int unReadOf(int64_t id) {
        // Reads the table directly and by id alone, so the mark is found whichever identity stored
        // the row. The -1 keeps a missing row apart from a read one, which holds 0.
        auto rs = store->db()->executeQuery("select unRead from master_received_message_table where receiveMessageID = ?",
                                            {id});
        return rs && rs->next() ? rs->intForColumnIndex(0) : -1;
    }
};

// ---- Received notices ---------------------------------------------------------------------

TEST_F(NoticeTablesTest, AReceivedItemIsStoredUnderTheIdentityAndReadBackWholeWithItsMark) {
    // The id is 2^40 = 1099511627776, too large for 32 bits. The receiverid 123 differs from kMe
    // on purpose: were the two columns mixed up, either the receiverid check or the zuqId check
    // below would fail.
    store->insertReceivedMasterMessageWithMessages({received(1LL << 40, 4, "2024-03-01 08:00:00", 123)}, kMe);
    auto all = store->queryAllReceivedMasterMessages(kMe);
    ASSERT_EQ(all.size(), 1u);
    const auto& m = *all[0];
    EXPECT_EQ(m.receiveMessageID, 1LL << 40);
    EXPECT_EQ(m.type, 4);
    EXPECT_EQ(m.homeworkType, -1);
    EXPECT_EQ(m.senderName, "王老师");
    EXPECT_EQ(m.receiverName, "我");
    EXPECT_EQ(m.createtime, "2024-03-01 08:00:00");
    EXPECT_EQ(m.contentType, 1);
    EXPECT_EQ(m.content, "内容1099511627776");
    EXPECT_EQ(m.isReceiptNum, 2);
    EXPECT_EQ(m.receiverid, 123) << "the server's own field, stored as it came";
    EXPECT_EQ(m.unRead, 1);
    EXPECT_TRUE(store->queryAllReceivedMasterMessages(kOther).empty());
    EXPECT_EQ(count("select zuqId from master_received_message_table"), kMe);
}

// The two pushes differ in receiverid alone, so the second one being stored shows that the
// receiver decided. A pulled list is not filtered like this: an item with receiverid 123 is kept
// under kMe in the test above.
TEST_F(NoticeTablesTest, APushForAnotherIdentityIsNotStored) {
    store->insertReceivedMasterMessageWithProtocol(pushed(7, kOther), kMe);
    EXPECT_EQ(count("select count(*) from master_received_message_table"), 0);
    store->insertReceivedMasterMessageWithProtocol(pushed(7, kMe), kMe);
    auto all = store->queryAllReceivedMasterMessages(kMe);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]->receiveMessageID, 7);
    EXPECT_EQ(all[0]->senderName, "推送");
    EXPECT_EQ(all[0]->content, "push");
    EXPECT_EQ(all[0]->unRead, 1);
}

// The mark belongs to the row, not to the item: it starts at 1 when the row is made, becomes 0
// through updateUnReadWithNoticeMessageId, and no later store of the same id sets it back, even
// when the content changes.
TEST_F(NoticeTablesTest, NewItemsAreUnreadAndAReadItemStaysReadWhenStoredAgainByAListOrAPush) {
    auto fromList = received(1, 1, "2024-03-01 08:00:00");
    fromList->unRead = 0; // what a reply's item carries must not decide the mark
    store->insertReceivedMasterMessageWithMessages({fromList}, kMe);
    store->insertReceivedMasterMessageWithProtocol(pushed(2, kMe), kMe);
    EXPECT_EQ(unReadOf(1), 1);
    EXPECT_EQ(unReadOf(2), 1);

    store->updateUnReadWithNoticeMessageId(1);
    store->updateUnReadWithNoticeMessageId(2);
    auto changed = received(1, 1, "2024-03-01 08:00:00");
    changed->content = "改过";
    store->insertReceivedMasterMessageWithMessages({changed}, kMe);
    store->insertReceivedMasterMessageWithProtocol(pushed(2, kMe), kMe);
    // A push over a row that a list made: both ways of storing meet in one row per id. The content
    // of row 1 goes from "内容1" to "改过" to "push", which is why two rows hold 'push' below.
    store->insertReceivedMasterMessageWithProtocol(pushed(1, kMe), kMe);
    EXPECT_EQ(unReadOf(1), 0);
    EXPECT_EQ(unReadOf(2), 0);
    auto all = store->queryAllReceivedMasterMessages(kMe);
    ASSERT_EQ(all.size(), 2u);
    for (const auto& m : all) EXPECT_EQ(m->unRead, 0);
    EXPECT_EQ(count("select count(*) from master_received_message_table where content = 'push'"), 2)
        << "the other columns follow the latest store";
}

// Marking takes only the message id, unlike the deletions, which also take an identity and leave
// the rows of others alone.
TEST_F(NoticeTablesTest, MarkingReadReachesTheItemWhateverIdentityStoredIt) {
    store->insertReceivedMasterMessageWithMessages({received(5, 1, "2024-03-01")}, kOther);
    store->updateUnReadWithNoticeMessageId(5);
    EXPECT_EQ(unReadOf(5), 0);
    EXPECT_EQ(store->queryAllReceivedMasterMessages(kOther).at(0)->unRead, 0);
}

// The creation times are compared as text, which gives the order in time because their fields are
// zero-padded and run from year to second. The ids are deliberately out of step with the times, so
// sorting by id would give other lists.
TEST_F(NoticeTablesTest, ReceivedPagesAreOfOneKindAndIdentityNewestCreationTextFirst) {
    store->insertReceivedMasterMessageWithMessages(
        {received(10, 1, "2024-03-01 08:00:00"), received(11, 1, "2024-03-03 08:00:00"),
         received(12, 1, "2024-03-02 08:00:00"), received(13, 2, "2024-03-04 08:00:00"),
         received(14, 1, "2024-03-05 08:00:00")},
        kMe);
    // Holds the latest time of all, so it would head the unbounded lists of kMe if the identity
    // were not part of the query.
    store->insertReceivedMasterMessageWithMessages({received(15, 1, "2024-03-09 08:00:00")}, kOther);
    EXPECT_EQ(receivedIds(store->queryAllReceivedMasterMessages(kMe)), (std::vector<int64_t>{14, 13, 11, 12, 10}));
    EXPECT_EQ(receivedIds(store->queryReceivedMasterMessagesWithLimit(10, 1, kMe)), (std::vector<int64_t>{14, 11, 12, 10}));
    EXPECT_EQ(receivedIds(store->queryReceivedMasterMessagesWithLimit(2, 1, kMe)), (std::vector<int64_t>{14, 11}));
    // The id 12 is an exclusive upper bound and 10 is the most rows to return. The bound picks by
    // id but the order is still by time, so 11 of March 3 comes before 10 of March 1.
    EXPECT_EQ(receivedIds(store->queryReceivedMasterMessagesWithMiniId(12, 10, 1, kMe)), (std::vector<int64_t>{11, 10}));
    // Here the second argument is not a limit but the lowest id, and both ends count: ids 10 to 12
    // are taken, then sorted by time as 11, 12, 10.
    EXPECT_EQ(receivedIds(store->queryReceivedNoticeMessagesWithMaxId(12, 10, 1, kMe)),
              (std::vector<int64_t>{11, 12, 10}));
}

TEST_F(NoticeTablesTest, TheReceivedListsHoldTheStartOfALongTextAndTheStoreKeepsItWhole) {
    // 8 MB of text: the lists show a line of it, read no further than that line's worth.
    std::string text = "通知：";
    while (text.size() < (8u << 20)) text += "ab 张";
    auto item = received(9, 1, "2024-03-01 08:00:00");
    item->content = text;
    store->insertReceivedMasterMessageWithMessages({item, received(8, 1, "2024-02-01 08:00:00")}, kMe);
    const std::string line = Utils::shownText(text, Utils::kShownLineLength);
    // A bound in bytes, not characters: a Chinese character takes three bytes in UTF-8, so the
    // stored start of a text may be longer in bytes than the line is in characters.
    const size_t lineBytes = Utils::shownTextBytes(Utils::kShownLineLength);
    const std::vector<std::vector<std::shared_ptr<MISNoticeMessage>>> lists = {
        store->queryAllReceivedMasterMessages(kMe), store->queryReceivedMasterMessagesWithLimit(10, 1, kMe),
        store->queryReceivedMasterMessagesWithMiniId(10, 10, 1, kMe),
        store->queryReceivedNoticeMessagesWithMaxId(9, 8, 1, kMe)};
    // The arguments above make each of the four queries return both items: id 10 as an exclusive
    // bound still admits 9, and the range from 8 to 9 includes its ends. Item 9 has the later time
    // and so comes first.
    for (const auto& list : lists) {
        ASSERT_EQ(list.size(), 2u);
        const auto& newest = *list[0];
        EXPECT_EQ(newest.receiveMessageID, 9);
        EXPECT_LE(newest.content.size(), lineBytes);
        EXPECT_EQ(text.compare(0, newest.content.size(), newest.content), 0) << "the text's start";
        EXPECT_EQ(Utils::shownText(newest.content, Utils::kShownLineLength), line) << "the line it shows";
        // Every other column as stored.
        EXPECT_EQ(newest.senderName, "王老师");
        EXPECT_EQ(newest.isReceiptNum, 2);
        EXPECT_EQ(newest.receiverid, kMe);
        EXPECT_EQ(newest.unRead, 1);
        EXPECT_EQ(list[1]->content, "内容8") << "a short text whole";
    }
    // SQLite's length() counts characters for text and bytes for a blob, so the cast is what makes
    // the result comparable with text.size().
    EXPECT_EQ(count("select length(cast(content as blob)) from master_received_message_table where "
                    "receiveMessageID = 9"),
              static_cast<int64_t>(text.size()));
}

// A pull brings again an item whose row holds its text already (its push stored it): the
// text is compared, its length first, and written again only when it differs; the other
// columns follow the latest store, and a row holding all of it already is not written.
// Triggers of the test's own connection note each write of a row and of its text.
TEST_F(NoticeTablesTest, AnItemStoredAgainWritesItsTextOnlyWhenItDiffersAndKeepsItWhole) {
    // Over a megabyte: its pages are compared a piece at a time.
    std::string text = "通知：";
    while (text.size() < (1u << 20) + 5) text += "ab 张";
    // The text is 9 bytes plus 174762 times 6, which is 1048581, exactly 2^20 + 5. This variant
    // has the same length and differs in its final byte alone, so a comparison that stopped short
    // of the end would take it for the same text.
    std::string lastByteOther = text;
    lastByteOther.back() = 'z';
    // The expected writes of one second store. receipts goes to isReceiptNum, where 2 is what
    // received() stored first, so 2 means unchanged. textWritten implies rowWritten, since writing
    // the content is also an update of its row.
    struct Case {
        const char* name;
        std::string text;
        int32_t receipts;
        bool textWritten;
        bool rowWritten;
    };
    // The longer text begins with the whole stored one and the shorter is the stored one less a
    // byte, so these two agree over their common length and only the lengths tell them apart.
    const Case cases[] = {
        {"the same item again", text, 2, false, false},
        {"its receipts changed", text, 7, false, true},
        {"its last byte other", lastByteOther, 2, true, true},
        {"a longer text", text + "。", 2, true, true},
        {"a shorter text", text.substr(0, text.size() - 1), 2, true, true},
        {"an empty text", "", 2, true, true},
    };
    // Temporary tables and triggers belong to the connection that made them, and the triggers fire
    // only for writes through it. They must therefore be made on store->db(), the connection the
    // store writes with; on another connection they would note nothing.
    ASSERT_TRUE(store->db()->executeUpdate("create temp table writes (what text)"));
    ASSERT_TRUE(store->db()->executeUpdate(
        "create temp trigger row_written after update on master_received_message_table "
        "begin insert into writes values ('row'); end"));
    // SQLite fires an "update of content" trigger when the statement sets that column, even to the
    // value it holds, so a needless rewrite is counted too. Replacing the row by delete and insert
    // would fire neither trigger, so a count of 1 also shows an update in place.
    ASSERT_TRUE(store->db()->executeUpdate(
        "create temp trigger text_written after update of content on master_received_message_table "
        "begin insert into writes values ('text'); end"));
    const auto storedText = [&] {
        auto rs = store->db()->executeQuery("select content from master_received_message_table where receiveMessageID = 9");
        return rs && rs->next() ? rs->stringForColumnIndex(0) : std::nullopt;
    };
    for (const bool byPush : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (byPush ? ", pushed" : ", pulled"));
            // Each round starts from the same read row with the full text and 2 receipts, because
            // the round before left its own values there. The log is emptied after this setup so
            // that it holds only what the second store writes.
            auto first = received(9, 1, "2024-03-01 08:00:00");
            first->content = text;
            store->insertReceivedMasterMessageWithMessages({first}, kMe);
            store->updateUnReadWithNoticeMessageId(9);
            ASSERT_TRUE(store->db()->executeUpdate("delete from writes"));

            if (byPush) {
                auto again = pushed(9, kMe);
                // pushed() differs from received() in sender, time, receipts and content. All four
                // are set here so that the case's own difference is the only one left; otherwise
                // "the same item again" would rightly write the row.
                again->senderName = "王老师";
                again->createtime = "2024-03-01 08:00:00";
                again->isReceiptNum = c.receipts;
                again->content = c.text;
                store->insertReceivedMasterMessageWithProtocol(again, kMe);
            } else {
                auto again = received(9, 1, "2024-03-01 08:00:00");
                again->isReceiptNum = c.receipts;
                again->content = c.text;
                store->insertReceivedMasterMessageWithMessages({again}, kMe);
            }
            EXPECT_EQ(count("select count(*) from temp.writes where what = 'text'"), c.textWritten ? 1 : 0);
            EXPECT_EQ(count("select count(*) from temp.writes where what = 'row'"), c.rowWritten ? 1 : 0);
            const auto stored = storedText();
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->size(), c.text.size());
            // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts, each about a
            // megabyte, when they differ.
            EXPECT_TRUE(*stored == c.text) << "the text whole";
            EXPECT_EQ(count("select isReceiptNum from master_received_message_table where receiveMessageID = 9"),
                      c.receipts);
            EXPECT_EQ(unReadOf(9), 0) << "the read mark kept";
            EXPECT_EQ(count("select zuqId from master_received_message_table where receiveMessageID = 9"), kMe);
        }
    }
}

// The result is a list of maps from id to a code, both as text. Code "0" means the server deleted
// the notice; any row with another code, like "5" for id 2, has to stay. Each map in the list is
// applied, as id 123 in the second one shows.
TEST_F(NoticeTablesTest, ADeletionResultDeletesTheNoticesTheServerDeletedOnly) {
    store->insertReceivedMasterMessageWithMessages(
        {received(1, 1, "a"), received(2, 1, "b"), received(123, 1, "c")}, kMe);
    store->deleteReceivedNoticeMessageWithReceivedIds({{{"1", "0"}, {"2", "5"}}, {{"123", "0"}}}, kMe);
    EXPECT_EQ(receivedIds(store->queryAllReceivedMasterMessages(kMe)), std::vector<int64_t>{2});

    store->insertMasterMessageWithMessages({sent(1, 1, "a"), sent(2, 1, "b")});
    store->deleteSendedNoticeMessageWithSendedIds({{{"1", "0"}, {"2", "5"}}}, kMe);
    EXPECT_EQ(sentIds(store->queryMasterMessagesWithLimit(10, 1, kMe)), std::vector<int64_t>{2});
}

TEST_F(NoticeTablesTest, DeletionsTouchOnlyTheIdentitysRows) {
    store->insertReceivedMasterMessageWithMessages({received(1, 1, "a")}, kOther);
    store->insertReceivedMasterMessageWithMessages({received(2, 1, "b"), received(3, 1, "c")}, kMe);
    // Names an id that exists, but under kOther, so the call succeeds in deleting nothing.
    store->deleteReceivedNoticeMessageWithReceivedIds({{{"1", "0"}}}, kMe);
    store->deleteReceivedNoticeMessageWithReceivedId(2, kMe);
    EXPECT_EQ(receivedIds(store->queryAllReceivedMasterMessages(kOther)), std::vector<int64_t>{1});
    EXPECT_EQ(receivedIds(store->queryAllReceivedMasterMessages(kMe)), std::vector<int64_t>{3});

    store->deleteMasterReceivedMessageTable(kMe);
    EXPECT_TRUE(store->queryAllReceivedMasterMessages(kMe).empty());
    EXPECT_EQ(store->queryAllReceivedMasterMessages(kOther).size(), 1u);
    // Takes no identity and empties the table for everyone, unlike
    // deleteMasterReceivedMessageTable just above, which removes the rows of one identity.
    store->clearMasterReceivedMessageTable();
    EXPECT_EQ(count("select count(*) from master_received_message_table"), 0);
}

// The answer equals the message id although each table was empty before: a row id that SQLite
// numbered by itself would have been 1, not 77 or 88.
TEST_F(NoticeTablesTest, TheTipsInsertsAnswerTheRowIdOfTheirStatement) {
    EXPECT_EQ(store->insertMasterTipsWithTips(sent(77, 1, "a")), 77);
    EXPECT_EQ(store->insertReceivedMasterTipsWithTips(received(88, 1, "a"), kMe), 88);
    EXPECT_EQ(unReadOf(88), 1);
    EXPECT_EQ(store->queryMasterMessagesWithLimit(10, 1, kMe).at(0)->content, "作业77");
}

// ---- Sent notices and drafts ---------------------------------------------------------------

TEST_F(NoticeTablesTest, ASentItemIsStoredWithItsOwnSenderAndReadBackWhole) {
    auto m = sent(1LL << 40, 4, "2024-03-01 09:00:00");
    m->hiddentag = 1; // not the server's: written 0
    m->isSchedule = 1;
    store->insertMasterMessageWithMessages({m});
    auto back = store->queryMasterMessagesWithLimit(10, 4, kMe);
    ASSERT_EQ(back.size(), 1u);
    const auto& b = *back[0];
    EXPECT_EQ(b.sendMessageID, 1LL << 40);
    EXPECT_EQ(b.type, 4);
    EXPECT_EQ(b.homeworkType, 3);
    EXPECT_EQ(b.sender, kMe);
    EXPECT_EQ(b.receiverName, "三班");
    EXPECT_EQ(b.createtime, "2024-03-01 09:00:00");
    EXPECT_EQ(b.contentType, 2);
    EXPECT_EQ(b.content, "作业1099511627776");
    EXPECT_EQ(b.isReceiptNum, 5);
    EXPECT_EQ(b.isSchedule, 1);
    EXPECT_EQ(b.scheduleTime, 1709254800123LL);
    EXPECT_EQ(b.systemType, 0);
    EXPECT_FALSE(b.isDraft);
    EXPECT_EQ(b.hiddentag, 0);
    // Asks the column itself, because the query reads hiddentag for drafts only and would answer 0
    // for this item whatever the row held.
    EXPECT_EQ(count("select hiddentag from master_sended_message_table"), 0);
}

// One call stores items of two senders, and each row goes to the sender its item names: 14, the
// newest of kind 2, is missing from the pages of kMe and is the whole page of kOther.
TEST_F(NoticeTablesTest, SentPagesAreOfOneKindAndSenderNewestCreationTextFirst) {
    store->insertMasterMessageWithMessages({sent(10, 2, "2024-03-01"), sent(11, 2, "2024-03-03"),
                                            sent(12, 2, "2024-03-02"), sent(13, 1, "2024-03-04"),
                                            sent(14, 2, "2024-03-05", kOther)});
    EXPECT_EQ(sentIds(store->queryMasterMessagesWithLimit(10, 2, kMe)), (std::vector<int64_t>{11, 12, 10}));
    EXPECT_EQ(sentIds(store->queryMasterMessagesWithLimit(1, 2, kMe)), (std::vector<int64_t>{11}));
    EXPECT_EQ(sentIds(store->queryMasterMessagesWithMiniId(12, 10, 2, kMe)), (std::vector<int64_t>{11, 10}));
    // Both ends of the id range are included, while the query above leaves out its id 12 and takes
    // 10 as a limit.
    EXPECT_EQ(sentIds(store->querySendedNoticeMessagesWithMaxId(12, 11, 2, kMe)), (std::vector<int64_t>{11, 12}));
    EXPECT_EQ(sentIds(store->queryMasterMessagesWithLimit(10, 2, kOther)), (std::vector<int64_t>{14}));
}

TEST_F(NoticeTablesTest, ThePageBelowAnIdHoldsAtMostTheLimit) {
    std::vector<std::shared_ptr<MISNoticeSendedMessage>> many;
    // The day is padded to two digits because times sort as text: "2024-03-9" would come after
    // "2024-03-15" and break the expected order.
    for (int i = 1; i <= 25; ++i) many.push_back(sent(i, 1, "2024-03-" + std::string(i < 10 ? "0" : "") + std::to_string(i)));
    store->insertMasterMessageWithMessages(many);
    // The ids below 16 are 15 down to 1, and the limit of 10 ends the page at 6. The newer rows 16
    // to 25 must not use up any of the limit.
    EXPECT_EQ(sentIds(store->queryMasterMessagesWithMiniId(16, 10, 1, kMe)),
              (std::vector<int64_t>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6}));
}

TEST_F(NoticeTablesTest, ADraftIsSavedUnderTheIdentityWithItsPicturesVoiceAndReceivers) {
    auto d = draft(20240301120000LL, R"({"classIds":[1]})");
    // This is 1709254800123.9 milliseconds. Rounding would give ...124, so the expected ...123
    // shows that the fraction is cut off.
    d->scheduleTime = platform::Date::dateWithTimeIntervalSince1970(1709254800.1239);
    d->isSchedule = 1;
    store->insertSendedNoticeMessageWithModel(d, kMe);

    auto back = store->queryMasterMessagesWithLimit(10, 2, kMe);
    ASSERT_EQ(back.size(), 1u);
    const auto& b = *back[0];
    EXPECT_EQ(b.sendMessageID, 20240301120000LL);
    EXPECT_EQ(b.sender, kMe);
    // A draft's fields go to the columns of sent notices under other names: jobType is read back
    // as homeworkType, receivers as receiverName and time as createtime. The sender comes from the
    // identity passed to the insert, as the draft has none.
    EXPECT_EQ(b.homeworkType, 4);
    EXPECT_EQ(b.receiverName, "一年级1班");
    EXPECT_EQ(b.createtime, "2024-03-01 12:00:00");
    EXPECT_EQ(b.contentType, 4);
    EXPECT_EQ(b.content, "草稿");
    EXPECT_TRUE(b.isDraft);
    EXPECT_EQ(b.hiddentag, 1);
    EXPECT_EQ(b.isSchedule, 1);
    EXPECT_EQ(b.scheduleTime, 1709254800123LL) << "whole milliseconds, the fraction of one dropped";

    auto images = store->queryNoticeDraftImagesWithMessageId(20240301120000LL);
    EXPECT_EQ(images.thumbPaths, (std::vector<std::string>{"/t/1.webp", "/t/2.webp"}));
    EXPECT_EQ(images.imgPaths, (std::vector<std::string>{"/i/1.webp", "/i/2.webp"}));
    auto voice = store->queryNoticeDraftVoiceWithMessageId(20240301120000LL);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->voicePath, "v1.amr");
    EXPECT_EQ(voice->voiceLength, 7);
    EXPECT_EQ(store->queryNoticeDraftReceiverIdsWithMessageId(20240301120000LL), R"({"classIds":[1]})");
}

TEST_F(NoticeTablesTest, AnUnscheduledItemStoresTime0AndOnlyADraftKeepsItsSwitchAndExtras) {
    auto d = draft(5, "r");
    // Everything else of a draft stays filled in, pictures, voice and receivers included, so the
    // flag alone decides that none of them is stored. No scheduleTime is set, which is what gives
    // the 0 below.
    d->isDraft = false;
    store->insertSendedNoticeMessageWithModel(d, kMe);
    auto back = store->queryMasterMessagesWithLimit(10, 2, kMe).at(0);
    EXPECT_EQ(back->scheduleTime, 0);
    EXPECT_FALSE(back->isDraft);
    EXPECT_EQ(back->hiddentag, 0) << "read only for drafts";
    EXPECT_EQ(count("select hiddentag from master_sended_message_table"), 1) << "though the row holds it";
    EXPECT_EQ(count("select count(*) from master_notice_draft_image") + count("select count(*) from master_notice_draft_voice") +
                  count("select count(*) from master_notice_draft_receivers"),
              0);
}

TEST_F(NoticeTablesTest, ADraftSavedTwiceReopensWithTheSecondReceivers) {
    store->insertSendedNoticeMessageWithModel(draft(9, "first"), kMe);
    store->insertSendedNoticeMessageWithModel(draft(9, "second"), kMe);
    EXPECT_EQ(store->queryNoticeDraftReceiverIdsWithMessageId(9), "second");
    // Saving again adds a receivers row instead of replacing the old one, and the query answers
    // with the later. The notice, its voice and its pictures are replaced, so their counts stay at
    // 1, 1 and 2.
    EXPECT_EQ(count("select count(*) from master_notice_draft_receivers where sendMessageID = 9"), 2);
    EXPECT_EQ(count("select count(*) from master_sended_message_table"), 1);
    EXPECT_EQ(count("select count(*) from master_notice_draft_voice"), 1);
    EXPECT_EQ(count("select count(*) from master_notice_draft_image"), 2);
}

TEST_F(NoticeTablesTest, ADraftWithoutVoiceReopensWithNoVoice) {
    auto d = draft(9, "r");
    d->voiceUrl.reset();
    d->voiceLength = 0;
    store->insertSendedNoticeMessageWithModel(d, kMe);
    // The voice row is written even without a recording, with a null path. The query has to treat
    // that row like a missing one, so draft 9 and the unknown draft 10 both answer nullopt.
    EXPECT_EQ(count("select count(*) from master_notice_draft_voice where voicePath is null and voiceLength = 0"), 1);
    EXPECT_EQ(store->queryNoticeDraftVoiceWithMessageId(9), std::nullopt);
    EXPECT_EQ(store->queryNoticeDraftVoiceWithMessageId(10), std::nullopt);
}

TEST_F(NoticeTablesTest, DraftPicturesArePairedByPositionAndOnlyWholePairsAreKept) {
    store->insertNoticeDraftWithMessageId(3, std::vector<std::string>{"t1", "t2", "t3"},
                                          std::vector<std::string>{"i1", "i2"});
    auto images = store->queryNoticeDraftImagesWithMessageId(3);
    // "t3" has no partner at its position and is dropped; the shorter of the two lists sets the
    // number of pairs.
    EXPECT_EQ(images.thumbPaths, (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(images.imgPaths, (std::vector<std::string>{"i1", "i2"}));

    store->insertNoticeDraftWithMessageId(4, std::vector<std::string>{"t"}, std::vector<std::string>{});
    store->insertNoticeDraftWithMessageId(4, std::vector<std::string>{}, std::vector<std::string>{"i"});
    EXPECT_TRUE(store->queryNoticeDraftImagesWithMessageId(4).imgPaths.empty());

    // A picture path is the key: saving it again moves it.
    store->insertNoticeDraftWithMessageId(4, std::string("t9"), std::string("i1"));
    // The key is the path of the full picture, not of the thumbnail, and it holds across drafts:
    // "i1" now belongs to draft 4 with thumbnail "t9", and draft 3 keeps only its other pair.
    EXPECT_EQ(store->queryNoticeDraftImagesWithMessageId(3).imgPaths, std::vector<std::string>{"i2"});
    EXPECT_EQ(store->queryNoticeDraftImagesWithMessageId(4).thumbPaths, std::vector<std::string>{"t9"});
}

TEST_F(NoticeTablesTest, DeletingADraftClearsItsFourTablesAndLeavesOtherDraftsAlone) {
    store->insertSendedNoticeMessageWithModel(draft(1, "r1"), kMe);
    auto other = draft(2, "r2");
    // Paths of its own, since with those of draft 1 the pictures would have moved to this draft
    // and the check on the image table would prove nothing about the deletion.
    other->thumbUrls = {"/t/3.webp"};
    other->imgUrls = {"/i/3.webp"};
    store->insertSendedNoticeMessageWithModel(other, kMe);

    // The true says that the item is a draft, which extends the deletion from the notices' table
    // to the three tables of pictures, voice and receivers.
    store->deleteSendedNoticeMessageWithSendedMessageId(1, true, kMe);
    for (const char* table : {"master_sended_message_table", "master_notice_draft_image", "master_notice_draft_voice",
                              "master_notice_draft_receivers"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(std::string("select count(*) from ") + table + " where sendMessageID = 1"), 0);
        EXPECT_GE(count(std::string("select count(*) from ") + table + " where sendMessageID = 2"), 1);
    }
    EXPECT_EQ(store->queryNoticeDraftReceiverIdsWithMessageId(2), "r2");
}

TEST_F(NoticeTablesTest, DeletingASentItemLeavesItsDraftRowsAndOtherSendersRows) {
    store->insertSendedNoticeMessageWithModel(draft(1, "r1"), kMe);
    store->insertMasterMessageWithMessages({sent(2, 1, "a", kOther)});
    // With false, only the notices' table is touched: the receivers of draft 1 outlive its notice.
    // The next call names a row sent by kOther, so for kMe it matches nothing.
    store->deleteSendedNoticeMessageWithSendedMessageId(1, false, kMe);
    store->deleteSendedNoticeMessageWithSendedMessageId(2, false, kMe);
    EXPECT_EQ(count("select count(*) from master_sended_message_table where sendMessageID = 1"), 0);
    EXPECT_EQ(count("select count(*) from master_sended_message_table where sendMessageID = 2"), 1);
    EXPECT_EQ(store->queryNoticeDraftReceiverIdsWithMessageId(1), "r1");
}

TEST_F(NoticeTablesTest, WithoutAUserDatabaseEveryQueryAnswersEmpty) {
    store->releaseUserDB();
    store->insertReceivedMasterMessageWithMessages({received(1, 1, "a")}, kMe);
    store->insertSendedNoticeMessageWithModel(draft(1, "r"), kMe);
    EXPECT_TRUE(store->queryAllReceivedMasterMessages(kMe).empty());
    EXPECT_TRUE(store->queryReceivedMasterMessagesWithLimit(10, 1, kMe).empty());
    EXPECT_TRUE(store->queryMasterMessagesWithLimit(10, 2, kMe).empty());
    EXPECT_TRUE(store->queryNoticeDraftImagesWithMessageId(1).thumbPaths.empty());
    EXPECT_EQ(store->queryNoticeDraftVoiceWithMessageId(1), std::nullopt);
    EXPECT_EQ(store->queryNoticeDraftReceiverIdsWithMessageId(1), "");
    // 0 stands for "nothing stored" here, where an insert that worked answers the row id.
    EXPECT_EQ(store->insertMasterTipsWithTips(sent(1, 1, "a")), 0);
    EXPECT_EQ(store->insertReceivedMasterTipsWithTips(received(1, 1, "a"), kMe), 0);
    // What was inserted while no database was open is dropped, not kept back and written at the
    // next opening.
    store->setUserDBWithUserId(42);
    EXPECT_TRUE(store->queryAllReceivedMasterMessages(kMe).empty());
}

} // namespace
