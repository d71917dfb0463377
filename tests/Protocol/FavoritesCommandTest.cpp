// The favourites command over the fake message server: request bodies byte for
// byte, the reply decoder, and what each reply writes to the favourites tables or
// hands to the favourites manager.
#include "Protocol/FavoriteWire.h"
#include "Protocol/SessionTestSupport.h"

#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Protocol/Account/MISUserFavoriteProtocol.h"
#include "Protocol/MISRequestWait.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

namespace favoritescommandtest {
using namespace sessiontest;
using testsupport::hex;
using testsupport::toHex;

namespace {

constexpr int64_t kFolder = 7;
constexpr int64_t kBigId = 6000000000123; // above 2^32

// Runs the decoder on bytes in memory, with no session or server, so these tests look at what
// unpackFrom puts into the fields and nothing else.
std::shared_ptr<MISUserFavoriteProtocol> decode(const std::vector<uint8_t>& body) {
    MISMessagePacket packet(body);
    auto reply = MISUserFavoriteProtocol::create();
    reply->unpackFrom(packet);
    return reply;
}

// ---- Request bodies -----------------------------------------------------------------------

struct RequestCase {
    const char* name;
    // Sets the fields on a fresh protocol object. The session packs it later, so a case may set a
    // field its type does not send.
    std::function<void(MISUserFavoriteProtocol&)> fill;
    // The body alone, as spaced hex text. The test turns it into bytes and requestHex builds the
    // expected request around them.
    std::string body;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RequestCase. A failing case is then printed by its name.
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

std::vector<RequestCase> requestCases() {
    return {
        {"Check", [](MISUserFavoriteProtocol& b) { b.operaType = 1; }, "01"},
        {"FetchTwoFolders",
         [](MISUserFavoriteProtocol& b) {
             b.operaType = 2;
             // The count takes four bytes and each id eight. The second id needs its upper half:
             // 6000000000123 is 0x574 times 2^32 plus 0xFBDE607B, so an id cut to 32 bits would
             // show up here.
             b.favoriteIDs = {7, kBigId};
         },
         "02 00 00 00 02 00 00 00 00 00 00 00 07 00 00 05 74 FB DE 60 7B"},
        {"FetchWithoutFolders", [](MISUserFavoriteProtocol& b) { b.operaType = 2; }, "02 00 00 00 00"},
        {"AddFolder",
         [](MISUserFavoriteProtocol& b) {
             b.operaType = 3;
             // The length in front of a string counts UTF-8 bytes, not characters: these two
             // characters take three bytes each, hence 00 06.
             b.favoriteName = "作业";
         },
         "03 00 06 E4 BD 9C E4 B8 9A"},
        {"RenameFolder",
         [](MISUserFavoriteProtocol& b) {
             b.operaType = 4;
             b.favoriteID = 7;
             b.favoriteName = "收藏";
         },
         "04 00 00 00 00 00 00 00 07 00 06 E6 94 B6 E8 97 8F"},
        {"DeleteFolder",
         [](MISUserFavoriteProtocol& b) {
             b.operaType = 5;
             b.favoriteID = kBigId;
         },
         "05 00 00 05 74 FB DE 60 7B"},
        {"AddAContactsMessage",
         [](MISUserFavoriteProtocol& b) {
             b.operaType = 6;
             b.favoriteID = 7;
             b.messageID = 500;
             // Folder and message ids take eight bytes each, the message type one. 500 is 0x01F4,
             // so the body ends in 01 F4 01.
             b.messageType = 1;
         },
         "06 00 00 00 00 00 00 00 07 00 00 00 00 00 00 01 F4 01"},
        {"RemoveTwoMessages",
         [](MISUserFavoriteProtocol& b) {
             b.operaType = 7;
             b.favoriteID = 7;
             // Unlike the single message id of type 6, this list has a four-byte count in front,
             // also when it is short.
             b.messageDelIDs = {500, 501};
         },
         "07 00 00 00 00 00 00 00 07 00 00 00 02 00 00 00 00 00 00 01 F4 00 00 00 00 00 00 01 F5"},
        {"MoveOneMessage",
         [](MISUserFavoriteProtocol& b) {
             b.operaType = 8;
             // The source folder goes first and the destination second, then the counted message
             // ids. Different folder ids make a swap of the two visible.
             b.srcFavoriteID = 7;
             b.destFavoriteID = 8;
             b.messageReAllotIDs = {500};
         },
         "08 00 00 00 00 00 00 00 07 00 00 00 00 00 00 00 08 00 00 00 01 00 00 00 00 00 00 01 F4"},
        {"UnknownType",
         [](MISUserFavoriteProtocol& b) {
             b.operaType = 9;
             // Set so that the case can prove it is not sent: for a type the packer does not know,
             // the body ends after the type byte.
             b.favoriteID = 7;
         },
         "09"},
    };
}

class FavoritesCommandTest : public SessionFixture {
protected:
    void SetUp() override {
        // The base fixture comes first, since the connection is made on what it sets up. The
        // notices posted up to then are dropped, so a test finds just those its own steps cause.
        SessionFixture::SetUp();
        connectedTeacher();
        posted.clear();
        store = MISSQLiteHandler::handler();
    }

    int64_t count(const std::string& sql) {
        auto rs = store->db()->executeQuery(sql);
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }
    // Every row of the three tables, as text: what a reply may or may not change.
    std::string tables() {
        std::string text;
        // The order of these queries is the order of the groups in the result: folders as
        // id:name:action, messages as id:content, links as folder:message:action. Each group ends
        // with "| ", so three empty tables read "| | | ".
        for (const char* sql :
             {"select favorite_id || ':' || favorite_name || ':' || favorite_detail_upload_action from favorite_table",
              "select favorite_msg_id || ':' || favorite_msg_content from favorite_msg_table",
              "select favorite_id || ':' || favorite_msg_id || ':' || favorite_detail_upload_action "
              "from favorite_detail_table"}) {
            // In SQL, joining text with NULL gives NULL, so a row with one NULL column reads
            // "NULL" as a whole. That keeps it apart from an empty text, which leaves nothing
            // behind the colon.
            auto rs = store->db()->executeQuery(sql);
            while (rs && rs->next()) text += rs->stringForColumnIndex(0).value_or("NULL") + " ";
            text += "| ";
        }
        return text;
    }
    // The quotes are part of the search, so an overlay whose text merely contains the wanted words
    // does not match.
    bool shows(const std::string& text) const {
        return driver.snapshot().find("overlay \"" + text + "\"") != std::string::npos;
    }

    std::shared_ptr<MISSQLiteHandler> store;
};

class FavoriteRequestTest : public FavoritesCommandTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(FavoriteRequestTest, TheRequestBodyIsByteExact) {
    const RequestCase& c = GetParam();
    // The case fills the object, the session sends it, and the comparison uses the bytes the
    // server received, so packing and framing are both covered.
    auto body = MISUserFavoriteProtocol::create();
    c.fill(*body);
    session->operateFavoriteWithProtocol(body);
    // Sending is asynchronous, so the test waits for the request to arrive. It must be an ASSERT:
    // the next line takes element 0, which does not exist if nothing came.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1227) == 1; }));
    EXPECT_EQ(toHex(server->requestsWithCode(0x1227)[0].bytes), requestHex(0x1227, hex(c.body)));
}

// The last argument names each instance after its case. GoogleTest accepts only unique names of
// letters and digits here, so the case names have no spaces.
INSTANTIATE_TEST_SUITE_P(Bodies, FavoriteRequestTest, ::testing::ValuesIn(requestCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The reply decoder ------------------------------------------------------------------------

TEST(MISUserFavoriteProtocolTest, AFetchReplyFillsOneEntryPerFolderAndPerMessage) {
    using favoritewire::Folder;
    using favoritewire::SavedMessage;
    // The empty folder stands first on purpose: if it added no inner lists, the messages of the
    // second folder would move to index 0. The two messages differ in every field, so values
    // swapped between them are noticed.
    auto reply = decode(favoritewire::fetchReply({
        Folder{7, "收藏", 1, {}},
        Folder{kBigId,
               "作业",
               0,
               {SavedMessage{500, 1, 9, "http://a/9.jpg", "小明妈妈", 4, 12, 1425169800123, "abc.amr"},
                SavedMessage{501, 0, 0, "", "", 1, 0, 1425169801000, ""}}},
    }));

    // The decoder keeps parallel lists: index f is the same folder in every outer list, and index
    // m the same message in every inner list of that folder.
    EXPECT_EQ(reply->operaType, 2);
    EXPECT_EQ(reply->favoriteIDs, (std::vector<int64_t>{7, kBigId}));
    EXPECT_EQ(reply->favoriteNames, (std::vector<std::string>{"收藏", "作业"}));
    EXPECT_EQ(reply->favoritePreset, (std::vector<int8_t>{1, 0}));
    // The empty folder has empty lists of its own, so the second folder's lists stay second.
    EXPECT_EQ(reply->messageIDs, (std::vector<std::vector<int64_t>>{{}, {500, 501}}));
    EXPECT_EQ(reply->messageUserIdentitys, (std::vector<std::vector<int8_t>>{{}, {1, 0}}));
    EXPECT_EQ(reply->contactUserIDs, (std::vector<std::vector<int64_t>>{{}, {9, 0}}));
    EXPECT_EQ(reply->contactUserAvatarURLs, (std::vector<std::vector<std::string>>{{}, {"http://a/9.jpg", ""}}));
    EXPECT_EQ(reply->contactUserAlias, (std::vector<std::vector<std::string>>{{}, {"小明妈妈", ""}}));
    EXPECT_EQ(reply->types, (std::vector<std::vector<int8_t>>{{}, {4, 1}}));
    // These numbers come from the voice length field, not from the size of the content: "abc.amr"
    // has 7 bytes, yet the entry is 12.
    EXPECT_EQ(reply->contentLengths, (std::vector<std::vector<int32_t>>{{}, {12, 0}}));
    // The sizes are asserted first because the next check indexes into both levels.
    ASSERT_EQ(reply->dateTimes.size(), 2u);
    ASSERT_EQ(reply->dateTimes[1].size(), 2u);
    // The wire carries milliseconds and the date holds seconds as a floating point number:
    // 1425169800123 becomes 1425169800.123.
    EXPECT_DOUBLE_EQ(reply->dateTimes[1][0].seconds, 1425169800.123) << "the milliseconds are kept";
    const std::string amr = "abc.amr";
    EXPECT_EQ(reply->contents, (std::vector<std::vector<std::vector<uint8_t>>>{
                                   {}, {std::vector<uint8_t>(amr.begin(), amr.end()), {}}}))
        << "a content length of 0 gives an empty content";
}

TEST(MISUserFavoriteProtocolTest, AContentLengthBelowZeroIsAnEmptyContentAndReadingGoesOn) {
    // Written field by field because SavedMessage always writes the true size of its content and
    // so cannot give a length below zero.
    MISMessagePacket p;
    p.appendByte(2);
    p.appendInt(1);
    p.appendLong(7);
    p.appendUTF8String("收藏");
    p.appendByte(0);
    p.appendInt(2);
    for (int64_t id : {500, 501}) {
        p.appendLong(id);
        p.appendByte(1);
        p.appendLong(9);
        p.appendUTF8String("");
        p.appendUTF8String("");
        p.appendByte(1);
        p.appendInt(0);
        p.appendLong(0);
        // No content bytes follow. The next thing in the packet is the id of the second message,
        // so a decoder that moved its position by this length would misread 501.
        p.appendInt(-5);
    }
    auto reply = decode(p.data());
    EXPECT_EQ(reply->messageIDs, (std::vector<std::vector<int64_t>>{{500, 501}}));
    EXPECT_EQ(reply->contents, (std::vector<std::vector<std::vector<uint8_t>>>{{{}, {}}}));
}

TEST(MISUserFavoriteProtocolTest, AReplyCutShortKeepsTheWholeFoldersAndMessagesReadSoFar) {
    using favoritewire::Folder;
    using favoritewire::SavedMessage;
    auto bytes = favoritewire::fetchReply({
        Folder{7, "收藏", 1, {SavedMessage{500, 1, 9, "", "", 1, 0, 0, "好"}, SavedMessage{501, 1, 9, "", "", 1, 0, 0, "a"}}},
        Folder{8, "作业", 0, {}},
    });
    // Cut inside the second message's content: the first message stays whole, the
    // second and the folder behind it are not there.
    const size_t secondFolder = 8 + (2 + 6) + 1 + 4; // id, name, preset, count
    // The last folder takes 8 + 8 + 1 + 4 = 21 bytes. One more byte takes away the "a", so the
    // second message still announces one content byte but has none.
    bytes.resize(bytes.size() - secondFolder - 1);
    auto reply = decode(bytes);
    // Folder 7 stays although its count promised two messages and only one could be read whole.
    EXPECT_EQ(reply->favoriteIDs, (std::vector<int64_t>{7}));
    EXPECT_EQ(reply->messageIDs, (std::vector<std::vector<int64_t>>{{500}}));
    // The fields of a message are read one after another, so a cut near its end could leave some
    // lists longer than others. Equal sizes show that the half-read message got into none of them.
    for (const auto size : {reply->messageUserIdentitys[0].size(), reply->contactUserIDs[0].size(),
                            reply->contactUserAvatarURLs[0].size(), reply->contactUserAlias[0].size(),
                            reply->types[0].size(), reply->contentLengths[0].size(), reply->dateTimes[0].size(),
                            reply->contents[0].size()})
        EXPECT_EQ(size, 1u);
}

TEST(MISUserFavoriteProtocolTest, CheckAndRemoveRepliesFillTheirIdsAndOtherTypesNothing) {
    auto check = decode(favoritewire::checkReply({{7, {500, 501}}, {8, {}}}));
    EXPECT_EQ(check->favoriteIDs, (std::vector<int64_t>{7, 8}));
    EXPECT_EQ(check->messageIDs, (std::vector<std::vector<int64_t>>{{500, 501}, {}}));

    // The last argument puts a count in front of the ids, which a remove reply has. The add reply
    // below carries its one message id directly after the folder.
    auto removed = decode(favoritewire::folderReply(7, 7, {500, 501}, true));
    EXPECT_EQ(removed->favoriteID, 7);
    EXPECT_EQ(removed->messageDelIDs, (std::vector<int64_t>{500, 501}));

    auto added = decode(favoritewire::folderReply(6, 7, {500}));
    EXPECT_EQ(added->favoriteID, 7);
    EXPECT_EQ(added->messageID, 500);

    // Ids do follow the type in these bytes. The decoder leaves them unread, so favoriteID keeps
    // its starting value 0.
    auto moved = decode(favoritewire::folderReply(8, 7, {8, 500}));
    EXPECT_EQ(moved->operaType, 8);
    EXPECT_EQ(moved->favoriteID, 0) << "a move reply carries nothing after its type";
}

// ---- Replies ------------------------------------------------------------------------------------

TEST_F(FavoritesCommandTest, ARemoveReplyDeletesTheLinksOfEveryListedMessageOfThatFolder) {
    store->insertFavoriteDetailWithFavoriteId(kFolder, 500, 7);
    store->insertFavoriteDetailWithFavoriteId(kFolder, 501, 7);
    store->insertFavoriteDetailWithFavoriteId(kFolder, 502, 7);
    // The same message in another folder: a delete that went by message id alone would take this
    // link too. Message 502 above guards the other side, a delete by folder alone.
    store->insertFavoriteDetailWithFavoriteId(8, 500, 7);

    reply(0x1228, 0, favoritewire::folderReply(7, kFolder, {500, 501}, true));

    EXPECT_EQ(tables(), "| | 7:502:7 8:500:7 | ");
}

struct AckCase {
    const char* name;
    std::vector<uint8_t> body;
    // What tables() gives once the reply is handled, in its format with the three groups.
    std::string tablesAfter;
};

void PrintTo(const AckCase& c, std::ostream* os) { *os << c.name; }

class FavoriteAckTest : public FavoritesCommandTest, public ::testing::WithParamInterface<AckCase> {};

// Before each: folder 7 renamed (4), folder 8 deleted (5), a link added (6) to folder 7.
TEST_P(FavoriteAckTest, TheAcknowledgementSettlesItsOwnRowOnly) {
    // The last argument is the pending upload action, numbered like the request types. Three
    // different pending rows let each case show that its reply leaves the other two alone.
    store->insertFavoriteInfoWithFavoriteId(7, "家长来信", false, 4);
    store->insertFavoriteInfoWithFavoriteId(8, "作业", false, 5);
    store->insertFavoriteDetailWithFavoriteId(7, 500, 6);

    reply(0x1228, 0, GetParam().body);

    EXPECT_EQ(tables(), GetParam().tablesAfter);
}

// An acknowledged rename or add sets the action of its row to 0, and an acknowledged delete
// removes the row. Replies of type 8 and 99 leave the tables as they were.
INSTANTIATE_TEST_SUITE_P(
    Replies, FavoriteAckTest,
    ::testing::Values(AckCase{"Rename", favoritewire::folderReply(4, 7), "7:家长来信:0 8:作业:5 | | 7:500:6 | "},
                      AckCase{"DeleteFolder", favoritewire::folderReply(5, 8), "7:家长来信:4 | | 7:500:6 | "},
                      AckCase{"AddMessage", favoritewire::folderReply(6, 7, {500}), "7:家长来信:4 8:作业:5 | | 7:500:0 | "},
                      AckCase{"Move", favoritewire::folderReply(8, 7, {8, 1, 500}),
                              "7:家长来信:4 8:作业:5 | | 7:500:6 | "},
                      AckCase{"UnknownType", favoritewire::folderReply(99, 7, {500}),
                              "7:家长来信:4 8:作业:5 | | 7:500:6 | "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FavoritesCommandTest, AnAddFolderReplyAnnouncesTheNewIdAndWritesNothing) {
    // No folder was asked for beforehand, so there is no name to go with id 12. That is why the
    // notice carries the id and neither the table nor the manager gets a folder.
    reply(0x1228, 0, favoritewire::folderReply(3, 12));

    const auto* n = lastPosted(MISNotifyFavoriteAdd);
    ASSERT_NE(n, nullptr);
    auto body = std::any_cast<std::shared_ptr<MISUserFavoriteProtocol>>(n->object);
    EXPECT_EQ(body->favoriteID, 12);
    EXPECT_EQ(tables(), "| | | ");
    EXPECT_EQ(MISFavoriteManager::manager()->getFavoriteById(12), nullptr);
}

TEST_F(FavoritesCommandTest, AFolderAskedForOnAClosedConnectionDoesNotNameTheNextOne) {
    auto manager = MISFavoriteManager::manager();
    MISRequestWait first, second;
    manager->addFavoriteWithName("作业", first, {});
    // The first request must have reached the server before the connection closes, otherwise this
    // would be about a request never sent.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1227) == 1; }));

    // Counted before closing, so the wait below ends on the change this close causes. Connecting
    // again before that would race with the session noticing the loss.
    const size_t statusChanges = postedCount(MISNotifySocketConnectStatusChange);
    server->closeConnections();
    ASSERT_TRUE(runUntil([&] { return postedCount(MISNotifySocketConnectStatusChange) == statusChanges + 1; }));
    connect();

    manager->addFavoriteWithName("家长来信", second, {});
    reply(0x1228, 0, favoritewire::folderReply(3, 12));
    auto folder = manager->getFavoriteById(12);
    ASSERT_NE(folder, nullptr);
    // If the unanswered first request were still waiting after the reconnect, this reply would be
    // matched to it and folder 12 would be called "作业".
    EXPECT_EQ(folder->favoriteName, "家长来信");
    EXPECT_EQ(tables(), "12:家长来信:0 | | | ");
}

// A new folder's reply carries its id alone: two folders asked for at once would take
// each other's names. The second waits unsent until the first is answered, and each
// folder is stored under the name its own request carried, whatever the order.
TEST_F(FavoritesCommandTest, TwoNewFoldersEachKeepTheNameTheirOwnRequestCarried) {
    auto manager = MISFavoriteManager::manager();
    MISRequestWait first, second;
    manager->addFavoriteWithName("作业", first, {});
    manager->addFavoriteWithName("家长来信", second, {});
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1227) == 1; }));
    // Gives a second request time to arrive if one had been sent. Without this the count of 1
    // would prove nothing, as it was already reached above.
    settleIO();
    EXPECT_EQ(server->requestCount(0x1227), 1u) << "the second folder waits for the first's answer";
    reply(0x1228, 0, favoritewire::folderReply(3, 12));
    // The second answer may be given only when its request is out, for which the answer to the
    // first is needed. The ids 12 and 13 thus follow the order of asking.
    ASSERT_TRUE(runUntil([&] { return server->requestCount(0x1227) == 2; }));
    reply(0x1228, 0, favoritewire::folderReply(3, 13));
    ASSERT_NE(manager->getFavoriteById(12), nullptr);
    ASSERT_NE(manager->getFavoriteById(13), nullptr);
    EXPECT_EQ(manager->getFavoriteById(12)->favoriteName, "作业");
    EXPECT_EQ(manager->getFavoriteById(13)->favoriteName, "家长来信");
    EXPECT_EQ(tables(), "12:作业:0 13:家长来信:0 | | | ");
}

TEST_F(FavoritesCommandTest, ARefusedOperationShowsTheServersTextAndWritesNothing) {
    // A pending folder delete and a pending link removal. Both must keep their actions, 5 and 7,
    // since the server has not carried them out.
    store->insertFavoriteInfoWithFavoriteId(8, "作业", false, 5);
    store->insertFavoriteDetailWithFavoriteId(7, 500, 7);

    reply(0x1228, 1, errorText("收藏夹不存在"));

    EXPECT_TRUE(shows("收藏夹不存在")) << driver.snapshot();
    EXPECT_EQ(tables(), "8:作业:5 | | 7:500:7 | ");
    // The counts are unsigned, so a sum of 0 means that neither notice was posted.
    EXPECT_EQ(postedCount(MISNotifyFavoriteAdd) + postedCount(MISNotifyFavoriteSync), 0u);
}

TEST_F(FavoritesCommandTest, ACheckReplyNotesTheFoldersMissingHere) {
    reply(0x1228, 0, favoritewire::checkReply({{7, {500}}, {8, {}}}));

    // The local tables start empty, so both folders are unknown here. They are noted in the order
    // of the reply, and a folder without messages counts as well.
    EXPECT_EQ(MISFavoriteManager::manager()->unExitFavoriteId, (std::vector<int64_t>{7, 8}));
}

TEST_F(FavoritesCommandTest, AFetchReplyIsMergedAndAnnounced) {
    using favoritewire::Folder;
    using favoritewire::SavedMessage;
    reply(0x1228, 0,
          favoritewire::fetchReply({Folder{7, "收藏", 1, {}},
                                    Folder{8, "作业", 0, {SavedMessage{500, 1, 9, "", "", 1, 0, 0, ""}}}}));

    EXPECT_EQ(postedCount(MISNotifyFavoriteSync), 1u);
    // What came from the server is stored with action 0, as nothing is left to upload. "500:" with
    // nothing behind the colon is an empty text; a NULL content would have made the row read
    // "NULL".
    EXPECT_EQ(tables(), "7:收藏:0 8:作业:0 | 500: | 8:500:0 | ") << "the empty content is stored as the empty text";
    auto manager = MISFavoriteManager::manager();
    // The manager must know the merged folders and messages too, not just the tables. The pointers
    // are asserted before they are followed.
    ASSERT_NE(manager->getFavoriteById(7), nullptr);
    EXPECT_TRUE(manager->getFavoriteById(7)->favoriteMessages.empty());
    ASSERT_NE(manager->getFavoriteMsgById(500), nullptr);
    EXPECT_EQ(manager->getFavoriteMsgById(500)->favoriteMsgContent, "");
}

} // namespace
} // namespace favoritescommandtest
