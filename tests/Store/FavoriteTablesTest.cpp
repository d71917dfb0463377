// The favourites tables against a real user database file: which rows the listing
// and the pending queries return by their mark, plain inserts, and the updates and
// deletions that the acknowledgements make.
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "support/UserDatabaseFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Used as a message id; the rows must return it whole, which a column or variable of 32 bits could
// not do.
constexpr int64_t kBigId = 6000000000123; // above 2^32

// Pairs of (folder id, mark) of folder rows, or of (message id, mark) of link rows.
using Rows = std::vector<std::pair<int64_t, int>>;

// Reads the set to its end, so it can't be used again afterwards. The order of the rows is kept,
// which lets a test compare order as well as content. Folder and link rows name their mark column
// alike, so only the id column has to be passed. A null set gives an empty list, the same as a set
// without rows.
Rows rowsOf(const std::shared_ptr<MISResultSet>& rs, const char* idColumn) {
    Rows rows;
    while (rs && rs->next())
        rows.emplace_back(rs->longLongIntForColumn(idColumn), rs->intForColumn("favorite_detail_upload_action"));
    return rows;
}

class FavoriteTablesTest : public testsupport::UserDatabaseFixture {};

// A row is listed unless it is gone on the device (5 a deleted folder, 7 a removed
// message, 3 as earlier versions wrote); it is pending unless it is 0.
struct MarkCase {
    // The two flags are independent: mark 0 is listed and not pending, mark 5 is pending and not
    // listed, and mark 4 is both.
    int mark;
    bool listed;
    bool pending;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << "mark " << c.mark; }

class FavoriteMarksTest : public FavoriteTablesTest, public ::testing::WithParamInterface<MarkCase> {};

// One folder is stored with the mark under test and then asked for in three ways. The listing and
// the pending query filter by the mark, the lookup by id does not.
TEST_P(FavoriteMarksTest, FolderRowsAreListedAndPendingByTheirMark) {
    const auto c = GetParam();
    store->insertFavoriteInfoWithFavoriteId(7, "收藏", false, static_cast<int8_t>(c.mark));

    // The outer parentheses are needed: the preprocessor would otherwise take the comma inside the
    // braces as the start of another macro argument.
    EXPECT_EQ(rowsOf(store->queryFavorite(), "favorite_id"), (c.listed ? Rows{{7, c.mark}} : Rows{}));
    EXPECT_EQ(rowsOf(store->queryFavoriteSYN(), "favorite_id"), (c.pending ? Rows{{7, c.mark}} : Rows{}));
    EXPECT_EQ(rowsOf(store->queryFavoriteWithFavoriteId(7), "favorite_id"), (Rows{{7, c.mark}}))
        << "the lookup by id sees every mark";
}

// The same table of marks must hold for the links between folders and messages. Here the direct
// lookup takes folder and message id together, since neither alone names a link.
TEST_P(FavoriteMarksTest, LinkRowsAreListedAndPendingByTheirMark) {
    const auto c = GetParam();
    store->insertFavoriteDetailWithFavoriteId(7, kBigId, static_cast<int8_t>(c.mark));

    EXPECT_EQ(rowsOf(store->queryFavoriteDetail(), "favorite_msg_id"), (c.listed ? Rows{{kBigId, c.mark}} : Rows{}));
    EXPECT_EQ(rowsOf(store->queryFavoriteDetailSYN(), "favorite_msg_id"),
              (c.pending ? Rows{{kBigId, c.mark}} : Rows{}));
    EXPECT_EQ(rowsOf(store->queryFavoriteDetailWithFavoriteId(7, kBigId), "favorite_msg_id"),
              (Rows{{kBigId, c.mark}}));
}

// Covers marks 0 to 7. Of these 3, 5 and 7 are not listed, and 0 is the one that is not pending.
// Each test is named after its mark, such as Mark5.
INSTANTIATE_TEST_SUITE_P(Marks, FavoriteMarksTest,
                         ::testing::Values(MarkCase{0, true, false}, MarkCase{1, true, true}, MarkCase{2, true, true},
                                           MarkCase{3, false, true}, MarkCase{4, true, true}, MarkCase{5, false, true},
                                           MarkCase{6, true, true}, MarkCase{7, false, true}),
                         [](const auto& info) { return "Mark" + std::to_string(info.param.mark); });

// Storing a folder is a plain insert, so an id can occur twice and nothing is overwritten. The
// listing returns 8, 7, 8 as inserted, neither sorted by id nor reduced to one row per folder.
TEST_F(FavoriteTablesTest, AFolderStoredTwiceHasTwoRowsBothListedInStorageOrder) {
    store->insertFavoriteInfoWithFavoriteId(8, "作业", true, 0);
    store->insertFavoriteInfoWithFavoriteId(7, "收藏", false, 0);
    store->insertFavoriteInfoWithFavoriteId(8, "作业", true, 0);

    EXPECT_EQ(rowsOf(store->queryFavorite(), "favorite_id"), (Rows{{8, 0}, {7, 0}, {8, 0}}));
    auto rs = store->queryFavoriteWithFavoriteId(8);
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->stringForColumn("favorite_name"), "作业");
    EXPECT_EQ(rs->intForColumn("favorite_prsete"), 1);
}

// There are two updates under one name. With a name argument, text and mark both change; without
// it the mark alone does, so the new name has to outlive the acknowledgement.
TEST_F(FavoriteTablesTest, ARenameSetsNameAndMarkAndTheAcknowledgementOnlyTheMark) {
    store->insertFavoriteInfoWithFavoriteId(7, "收藏", false, 0);
    store->insertFavoriteInfoWithFavoriteId(9, "其他", false, 0);

    // Mark 4 makes the folder pending. The other one has mark 0, so the pending query must return
    // a single row.
    store->updateFavoriteWithFavoriteId(7, "家长来信", 4);
    auto rs = store->queryFavoriteSYN();
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->longLongIntForColumn("favorite_id"), 7);
    EXPECT_EQ(rs->stringForColumn("favorite_name"), "家长来信");
    EXPECT_FALSE(rs->next()) << "the other folder is untouched";

    store->updateFavoriteWithFavoriteId(7, int8_t{0});
    EXPECT_EQ(rowsOf(store->queryFavoriteSYN(), "favorite_id"), Rows{});
    EXPECT_EQ(count("select count(*) from favorite_table where favorite_name = '家长来信'"), 1);

    // This removes the row itself and does not merely set a mark, so just folder 9 is left to
    // list.
    store->deleteFavoriteWithFavoriteId(7);
    EXPECT_EQ(rowsOf(store->queryFavorite(), "favorite_id"), (Rows{{9, 0}}));
}

// Two messages are stored, one with every value filled in and one as bare as possible, so that
// reading, the missing time and the deletion of one of them can be checked together.
TEST_F(FavoriteTablesTest, ASavedMessageReadsBackColumnByColumn) {
    store->insertFavoriteMessageWithMsgId(kBigId, 1, 9000000001, "http://a/9.jpg", "小明妈妈", 32, "{\"template\":1}",
                                          platform::Date{1425169800.5}, 12);
    // The missing time must be stored as NULL and not as 0, which would read as a real moment.
    store->insertFavoriteMessageWithMsgId(5, 0, 0, "", "", 1, "你好", std::nullopt, 0);

    auto rs = store->queryFavoriteMessageWithMsgId(kBigId);
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->intForColumn("favorite_msg_user_flag"), 1);
    EXPECT_EQ(rs->longLongIntForColumn("favorite_msg_contact_id"), 9000000001);
    EXPECT_EQ(rs->stringForColumn("favorite_msg_avatar"), "http://a/9.jpg");
    EXPECT_EQ(rs->stringForColumn("favorite_msg_alias"), "小明妈妈");
    EXPECT_EQ(rs->intForColumn("favorite_msg_content_type"), 32);
    EXPECT_EQ(rs->stringForColumn("favorite_msg_content"), "{\"template\":1}");
    // The half second would be lost in an integer column. It has an exact binary form, so the
    // comparison does not suffer from rounding.
    EXPECT_DOUBLE_EQ(rs->doubleForColumn("favorite_msg_time"), 1425169800.5) << "real seconds";
    EXPECT_EQ(rs->intForColumn("favorite_msg_audio_len"), 12);
    EXPECT_FALSE(rs->next());

    auto noTime = store->queryFavoriteMessageWithMsgId(5);
    ASSERT_TRUE(noTime && noTime->next());
    EXPECT_TRUE(noTime->columnIsNull("favorite_msg_time"));

    store->deleteFavoriteMessageWithMsgId(kBigId);
    auto all = store->queryFavoriteMessage();
    ASSERT_TRUE(all && all->next());
    EXPECT_EQ(all->longLongIntForColumn("favorite_msg_id"), 5);
    EXPECT_FALSE(all->next());
}

// A link is matched by folder and message together. The first update has the right folder and the
// wrong message, the second the reverse. Both must leave the stored mark at 6 and create no row;
// the exact pair then clears it to 0.
TEST_F(FavoriteTablesTest, AnAcknowledgementOfALinkThatIsNotThereChangesAndAddsNothing) {
    store->insertFavoriteDetailWithFavoriteId(7, 100, 6);

    store->updateFavoriteDetailWithFavoriteId(7, 101, 0);
    store->updateFavoriteDetailWithFavoriteId(8, 100, 0);
    EXPECT_EQ(count("select count(*) from favorite_detail_table"), 1);
    EXPECT_EQ(rowsOf(store->queryFavoriteDetailSYN(), "favorite_msg_id"), (Rows{{100, 6}}));

    store->updateFavoriteDetailWithFavoriteId(7, 100, 0);
    EXPECT_EQ(rowsOf(store->queryFavoriteDetailSYN(), "favorite_msg_id"), Rows{});
}

// With a message id, one link goes; with the folder id alone, all links of that folder go. Three
// links become two, then one. Message 100 is in folders 7 and 8, so its link in 8 must survive,
// and so must the saved message, which has a table of its own.
TEST_F(FavoriteTablesTest, DeletingOneLinkOrAFoldersLinksLeavesOtherFoldersAndTheSavedMessages) {
    store->insertFavoriteMessageWithMsgId(100, 0, 0, "", "", 1, "a", std::nullopt, 0);
    store->insertFavoriteDetailWithFavoriteId(7, 100, 0);
    store->insertFavoriteDetailWithFavoriteId(7, 101, 0);
    store->insertFavoriteDetailWithFavoriteId(8, 100, 0);

    store->deleteFavoriteDetailWithFavoriteId(7, 101);
    EXPECT_EQ(count("select count(*) from favorite_detail_table"), 2);

    store->deleteFavoriteDetailWithFavoriteId(7);
    EXPECT_EQ(rowsOf(store->queryFavoriteDetail(), "favorite_id"), (Rows{{8, 0}}));
    EXPECT_EQ(count("select count(*) from favorite_msg_table"), 1);
}

} // namespace
