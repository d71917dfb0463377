// The favourites manager with the real store, the real session and the fake message
// server: saving, moving and removing messages with their marks and requests, the
// replay of pending changes, the check, the merge of a fetch reply, and the preset
// folders of an activation.
#include "Protocol/FavoriteWire.h"
#include "Protocol/SessionTestSupport.h"
#include "support/WaitProbe.h"

#include "Core/Utils.h"
#include "Data/Chat/MISMessage.h"
#include "Data/Chat/MISMessageRecevier.h"
#include "Data/Contacts/MISContactTeacher.h"
#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Favorites/MISFavoriteMessage.h"
#include "Protocol/Account/MISUserFavoriteProtocol.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <filesystem>
#include <fstream>

namespace favoritemanagertest {
using namespace sessiontest;

namespace {

constexpr int64_t kParent = 9;   // a contact the teacher knows
constexpr int64_t kStranger = 11; // a user the teacher does not know

// Builds a message as the chat would hold it. The server id doubles as the saved message's id, and
// 0 stands for a message the server has not acknowledged. Voice gets a length of 7, other types 0.
std::shared_ptr<MISMessage> chatMessage(int64_t serverId, int64_t sender, MISMessageContentType type,
                                        std::string content) {
    auto m = MISMessage::create();
    m->setMOriginateMessageID(serverId);
    m->mSenderId = sender;
    m->mType = type;
    m->mContent = std::move(content);
    m->mRecvTime = platform::Date{1425169800};
    m->length = type == MISMessageContentType::Voice ? 7 : 0;
    return m;
}

// The number of receivers matters for own messages: with exactly one the manager can name a
// contact, with several it cannot.
void addReceiver(MISMessage& m, int64_t receiverId) {
    auto r = MISMessageRecevier::create();
    r->receiverId = receiverId;
    m.mReceivers.push_back(r);
}

class MISFavoriteManagerTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The teacher's session is connected before the store and the manager are fetched, so the
        // tests reach both with that user in place.
        connectedTeacher();
        store = MISSQLiteHandler::handler();
        manager = MISFavoriteManager::manager();

        auto parent = std::make_shared<MISContactTeacher>();
        parent->contactID = kParent;
        parent->avatarAdress = "http://a/9.jpg";
        parent->alias = "小明妈妈";
        // Puts the contact where the manager looks up the current avatar and alias. kStranger is
        // left out of this cache, and that absence is what makes the user unknown.
        contacts->contactCache[kParent] = parent;
    }

    // The favourites requests the server has received, in order: once a marker written
    // behind them is in, everything sent before it is too.
    std::vector<std::string> sent() {
        EXPECT_TRUE(testsupport::requestsFlushed(*server));
        std::vector<std::string> out;
        // Requests become short texts: "6 7 500 1" is type 6 (add), folder 7, message 500, owner
        // flag 1, and "7 7 [500]" is type 7 (remove), folder 7 and the list of ids.
        for (const auto& r : server->requestsWithCode(0x1227)) out.push_back(favoritewire::describeRequest(r));
        // Clearing makes each call report just what arrived since the previous one. Tests
        // therefore also call sent() without using its result, to drop the requests of their
        // preparation.
        server->clearRequests();
        return out;
    }

    // Memory as text: "id:name[message ids] …" in folder order.
    std::string folders() const {
        // Reads the manager's lists and not the database; tests that also care about the stored
        // state call loadFavorite and compare again. Each folder ends in a space, so expected
        // texts do too.
        std::string text;
        for (const auto& f : manager->favorites) {
            text += std::to_string(f->favoriteId) + ":" + f->favoriteName + "[";
            for (size_t i = 0; i < f->favoriteMessages.size(); ++i)
                text += (i ? " " : "") + std::to_string(f->favoriteMessages[i]->favoriteMsgId);
            text += "] ";
        }
        return text;
    }

    // The link rows as "folder:message:mark".
    std::vector<std::string> links() {
        // The query has no order by, so expected lists follow the order in which the table yields
        // its rows. A NULL in one column makes the whole joined text NULL in SQL, which appears
        // here as an empty string.
        std::vector<std::string> out;
        auto rs = store->db()->executeQuery(
            "select favorite_id || ':' || favorite_msg_id || ':' || favorite_detail_upload_action "
            "from favorite_detail_table");
        while (rs && rs->next()) out.push_back(rs->stringForColumnIndex(0).value_or(""));
        return out;
    }

    int64_t count(const std::string& sql) {
        auto rs = store->db()->executeQuery(sql);
        // A query that fails or has no row gives -1, which cannot be mistaken for a count of 0.
        return rs && rs->next() ? rs->longLongIntForColumnIndex(0) : -1;
    }

    // Stores a folder that is no preset and has no pending change (mark 0), then loads it into
    // memory. Loading again can replace the folder objects, so a test that calls this twice
    // fetches its first folder once more before using it.
    std::shared_ptr<MISFavorite> folder(int64_t id, std::string name) {
        store->insertFavoriteInfoWithFavoriteId(id, name, false, 0);
        manager->loadFavorite();
        return manager->getFavoriteById(id);
    }

    static std::string writeCacheFile(const std::string& name) {
        const std::string path = Utils::cachePathForMedia(name);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk when the path is returned. Its content does not matter, just whether it
        // exists.
        std::ofstream(path) << "bytes";
        return path;
    }

    std::shared_ptr<MISSQLiteHandler> store;
    std::shared_ptr<MISFavoriteManager> manager;
};

// ---- Saving a chat message ---------------------------------------------------------------------

TEST_F(MISFavoriteManagerTest, AContactsMessageIsSavedWithTheContactMarked6AndSentWithFlag1) {
    auto f = folder(7, "收藏");
    manager->myFavoriteMsg = chatMessage(500, kParent, MISMessageContentType::Text, "明天见");

    // The answer tells whether the message was saved already, so false is the normal result of a
    // first save and not a failure.
    EXPECT_FALSE(manager->addMessage(manager->myFavoriteMsg, f));

    EXPECT_EQ(sent(), (std::vector<std::string>{"6 7 500 1"}));
    // The link's mark repeats the request type, 6, and stays until the server's reply arrives. It
    // is what the replay later uses to send the request again.
    EXPECT_EQ(links(), (std::vector<std::string>{"7:500:6"}));
    auto rs = store->queryFavoriteMessageWithMsgId(500);
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->intForColumn("favorite_msg_user_flag"), 1);
    EXPECT_EQ(rs->longLongIntForColumn("favorite_msg_contact_id"), kParent);
    EXPECT_EQ(rs->stringForColumn("favorite_msg_avatar"), "http://a/9.jpg");
    EXPECT_EQ(rs->stringForColumn("favorite_msg_alias"), "小明妈妈");
    EXPECT_EQ(rs->stringForColumn("favorite_msg_content"), "明天见");
    EXPECT_EQ(folders(), "7:收藏[500] ");
    // Saving ends the pending choice: the message picked for saving is dropped and the list is
    // flagged for a refresh.
    EXPECT_EQ(manager->myFavoriteMsg, nullptr);
    EXPECT_TRUE(manager->needRefresh);
}

TEST_F(MISFavoriteManagerTest, SavingAMessageSavedAlreadyInAnyFolderAnswersYesAndDoesNothing) {
    auto f7 = folder(7, "收藏");
    auto f8 = folder(8, "作业");
    // Loading folder 8 came after f7 was taken, so the pointer is fetched again to be the object
    // the manager holds now.
    f7 = manager->getFavoriteById(7);
    auto message = chatMessage(500, kParent, MISMessageContentType::Text, "明天见");
    manager->addMessage(message, f7);
    sent();

    manager->myFavoriteMsg = message;
    // The target is another folder than the one holding the message, so the duplicate check has to
    // go by message id across all folders.
    EXPECT_TRUE(manager->addMessage(message, f8));

    // The message picked for saving is cleared on this path as well, although neither a request
    // nor a link results from it.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(links(), (std::vector<std::string>{"7:500:6"}));
    EXPECT_EQ(manager->myFavoriteMsg, nullptr);
}

// Both messages carry server id 0. Looked up by that id the second would seem saved already, so
// the answer must be false for both, with no row, link or memory entry left behind.
TEST_F(MISFavoriteManagerTest, AMessageTheServerHasNotAcknowledgedIsNeitherStoredNorSent) {
    auto f = folder(7, "收藏");
    auto unacknowledged = chatMessage(0, kTeacherId, MISMessageContentType::Text, "草稿");

    EXPECT_FALSE(manager->addMessage(unacknowledged, f));
    EXPECT_FALSE(manager->addMessage(chatMessage(0, kTeacherId, MISMessageContentType::Text, "另一条"), f))
        << "a second unacknowledged message is not taken for the first";

    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(count("select count(*) from favorite_msg_table"), 0);
    EXPECT_TRUE(links().empty());
    EXPECT_TRUE(manager->favoriteMessages.empty());
}

// The receivers of an own message and the contact that the saved copy should show: one known
// receiver gives id, avatar and alias, one unknown receiver gives the id alone, and several give
// id 0 with empty texts.
struct OwnMessageCase {
    const char* name;
    std::vector<int64_t> receivers;
    int64_t contactId;
    std::string avatar;
    std::string alias;
};

void PrintTo(const OwnMessageCase& c, std::ostream* os) { *os << c.name; }

class OwnMessageTest : public MISFavoriteManagerTest, public ::testing::WithParamInterface<OwnMessageCase> {};

TEST_P(OwnMessageTest, AnOwnMessageNamesItsOnlyReceiverAndIsSentWithFlag0) {
    const auto& c = GetParam();
    auto f = folder(7, "收藏");
    // The sender is the signed-in teacher, which turns the owner flag to 0 in both the request and
    // the stored row; for a contact's message it is 1.
    auto message = chatMessage(500, kTeacherId, MISMessageContentType::Text, "请假条");
    for (int64_t r : c.receivers) addReceiver(*message, r);

    manager->addMessage(message, f);

    EXPECT_EQ(sent(), (std::vector<std::string>{"6 7 500 0"}));
    auto rs = store->queryFavoriteMessageWithMsgId(500);
    ASSERT_TRUE(rs && rs->next());
    EXPECT_EQ(rs->intForColumn("favorite_msg_user_flag"), 0);
    EXPECT_EQ(rs->longLongIntForColumn("favorite_msg_contact_id"), c.contactId);
    EXPECT_EQ(rs->stringForColumn("favorite_msg_avatar"), c.avatar);
    EXPECT_EQ(rs->stringForColumn("favorite_msg_alias"), c.alias);
    // The copy in memory is filled separately from the row, so the contact is checked there too.
    auto saved = manager->getFavoriteMsgById(500);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->favoriteMsgContactId, c.contactId);
    EXPECT_EQ(saved->favoriteMsgContactAlas, c.alias);
}

INSTANTIATE_TEST_SUITE_P(
    Receivers, OwnMessageTest,
    ::testing::Values(OwnMessageCase{"ToAKnownContact", {kParent}, kParent, "http://a/9.jpg", "小明妈妈"},
                      OwnMessageCase{"ToAnUnknownUser", {kStranger}, kStranger, "", ""},
                      OwnMessageCase{"ToSeveral", {kParent, kStranger}, 0, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Moving and removing -------------------------------------------------------------------------

TEST_F(MISFavoriteManagerTest, AMoveMarksBothLinksAndSendsTheRemovalBeforeTheAddition) {
    auto f7 = folder(7, "收藏");
    auto f8 = folder(8, "作业");
    f7 = manager->getFavoriteById(7);
    manager->addMessage(chatMessage(500, kParent, MISMessageContentType::Text, "明天见"), f7);
    // A mark of 0 makes this a link the server already knows, so the move starts from a settled
    // state and the 7 seen later comes from the move itself.
    store->updateFavoriteDetailWithFavoriteId(7, 500, 0); // acknowledged
    sent();
    auto saved = manager->getFavoriteMsgById(500);
    manager->curFavoriteMsg = saved;

    manager->reAllotFavoriteMsg(saved, f7, f8);

    // The old link is not deleted but marked 7, which keeps the removal pending until it is
    // acknowledged. Folder 7 no longer lists the message meanwhile, because such a link counts as
    // gone.
    EXPECT_EQ(sent(), (std::vector<std::string>{"7 7 [500]", "6 8 500 1"}));
    EXPECT_EQ(links(), (std::vector<std::string>{"7:500:7", "8:500:6"}));
    EXPECT_EQ(folders(), "7:收藏[] 8:作业[500] ");
    EXPECT_EQ(manager->curFavoriteMsg, nullptr);

    // Source and target are both folder 8. Carried out as a move this would mark the one link for
    // removal and then for addition, so it has to stop before touching either.
    manager->reAllotFavoriteMsg(saved, f8, manager->getFavoriteById(8));
    EXPECT_TRUE(sent().empty()) << "a move into its own folder does nothing";
    EXPECT_EQ(links(), (std::vector<std::string>{"7:500:7", "8:500:6"}));
}

TEST_F(MISFavoriteManagerTest, ARemovalMarksTheLinkDeletesTheSavedMessageAndSendsOneId) {
    auto f = folder(7, "收藏");
    manager->addMessage(chatMessage(500, kParent, MISMessageContentType::Text, "明天见"), f);
    manager->addMessage(chatMessage(501, kParent, MISMessageContentType::Text, "好的"), f);
    sent();

    manager->delFavoriteMsg(manager->getFavoriteMsgById(500), f);

    EXPECT_EQ(sent(), (std::vector<std::string>{"7 7 [500]"}));
    // Link and message row part ways here: the saved message goes at once, while the link stays
    // with mark 7 because the server still has to be told. Message 501 keeps its own pending 6.
    EXPECT_EQ(links(), (std::vector<std::string>{"7:500:7", "7:501:6"}));
    EXPECT_EQ(count("select count(*) from favorite_msg_table where favorite_msg_id = 500"), 0);
    EXPECT_EQ(manager->getFavoriteMsgById(500), nullptr);
    EXPECT_EQ(folders(), "7:收藏[501] ");
    // The second comparison runs on lists read anew from the store, so a removal that touched
    // memory alone would bring 500 back here.
    manager->loadFavorite();
    EXPECT_EQ(folders(), "7:收藏[501] ");
}

// A fetch can put one saved message into two folders; a removal from one of them
// leaves the other its message, the stored copy and the picture's file.
TEST_F(MISFavoriteManagerTest, AMessageRemovedFromOneOfItsTwoFoldersStaysInTheOtherWithItsFile) {
    const std::string path = writeCacheFile("1425169800.654321.webp");
    folder(7, "收藏");
    folder(8, "作业");
    // The rows are written straight to the store because addMessage refuses a message that is
    // already saved in some folder. One saved message with two links is the state wanted here.
    store->insertFavoriteMessageWithMsgId(500, 1, kParent, "", "", static_cast<int16_t>(MISMessageContentType::Picture),
                                          "1425169800.654321.webp", platform::Date{1425169800}, 0);
    store->insertFavoriteDetailWithFavoriteId(7, 500, 0);
    store->insertFavoriteDetailWithFavoriteId(8, 500, 0);
    manager->loadFavorite();
    // A fatal check of the starting point: without the message in both folders the removal below
    // would prove nothing.
    ASSERT_EQ(folders(), "7:收藏[500] 8:作业[500] ");

    manager->delFavoriteMsg(manager->getFavoriteMsgById(500), manager->getFavoriteById(7));

    EXPECT_EQ(sent(), (std::vector<std::string>{"7 7 [500]"}));
    // Just the link of the named folder takes the mark 7; the one in folder 8 keeps its 0 and is
    // the reason why row, memory entry and file survive.
    EXPECT_EQ(links(), (std::vector<std::string>{"7:500:7", "8:500:0"}));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(count("select count(*) from favorite_msg_table where favorite_msg_id = 500"), 1);
    EXPECT_NE(manager->getFavoriteMsgById(500), nullptr);
    EXPECT_EQ(folders(), "7:收藏[] 8:作业[500] ");
    manager->loadFavorite();
    EXPECT_EQ(folders(), "7:收藏[] 8:作业[500] ");

    // Removed from its last folder (the first removal still unacknowledged): all goes.
    manager->delFavoriteMsg(manager->getFavoriteMsgById(500), manager->getFavoriteById(8));
    EXPECT_EQ(sent(), (std::vector<std::string>{"7 8 [500]"}));
    // The link row of folder 7 still exists with mark 7, but a link waiting for its removal does
    // not hold the message. With folder 8 gone too, no holder is left and the file can go.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(count("select count(*) from favorite_msg_table where favorite_msg_id = 500"), 0);
    EXPECT_EQ(manager->getFavoriteMsgById(500), nullptr);
    EXPECT_EQ(folders(), "7:收藏[] 8:作业[] ");
}

// The server acknowledges in the order it was asked: the removal from 7 comes back
// after the message went back to 7, and must not take it out again.
TEST_F(MISFavoriteManagerTest, AMessageMovedAwayAndBackBeforeTheServerAnswersEndsWhereItWasMovedLast) {
    // Makes the fake server answer additions and removals the way the manager expects, in the
    // order they arrive. Both requests start with a type byte and a folder id.
    server->onCommand(0x1227, [](const testsupport::FakeMessageServer::Request& request) {
        auto p = request.body();
        std::vector<uint8_t> ack;
        MISMessagePacket::readGuarded([&] {
            const int8_t type = p->readByte();
            const int64_t folderId = p->readLong();
            if (type == 6) ack = favoritewire::folderReply(6, folderId, {p->readLong()});
            if (type == 7) {
                // A removal carries an int ahead of its message ids. It has to be read to reach
                // the id; an addition has the id straight after the folder.
                p->readInt();
                ack = favoritewire::folderReply(7, folderId, {p->readLong()}, true);
            }
        });
        // Other request types leave the reply empty, and the server then answers with no packet at
        // all.
        if (ack.empty()) return std::vector<std::shared_ptr<MISMessagePacket>>{};
        return std::vector<std::shared_ptr<MISMessagePacket>>{packetOf(0x1228, 0, ack)};
    });
    auto f7 = folder(7, "收藏");
    auto f8 = folder(8, "作业");
    f7 = manager->getFavoriteById(7);
    // Message and link are stored with mark 0, so the two moves below are the only source of
    // requests and marks.
    store->insertFavoriteMessageWithMsgId(500, 1, kParent, "", "", 1, "明天见", platform::Date{1425169800}, 0);
    store->insertFavoriteDetailWithFavoriteId(7, 500, 0);
    manager->loadFavorite();
    f7 = manager->getFavoriteById(7);
    f8 = manager->getFavoriteById(8);
    auto saved = manager->getFavoriteMsgById(500);

    manager->reAllotFavoriteMsg(saved, f7, f8);
    manager->reAllotFavoriteMsg(saved, f8, f7);
    // Memory shows the final place at once. At this moment the link in 7 waits as an addition and
    // the one in 8 as a removal, while four replies are still to come.
    EXPECT_EQ(folders(), "7:收藏[500] 8:作业[] ");

    // The first reply, removal from 7, meets a link marked 6 again and must leave it; the second,
    // addition to 8, meets a link marked 7 and must not settle it. The third then deletes the link
    // in 8 and the fourth sets the one in 7 to 0. The replies arrive later, so the test waits for
    // that end state.
    ASSERT_TRUE(runUntil([&] { return links() == std::vector<std::string>{"7:500:0"}; }))
        << testing::PrintToString(links());
    EXPECT_EQ(sent(), (std::vector<std::string>{"7 7 [500]", "6 8 500 1", "7 8 [500]", "6 7 500 1"}));
    manager->loadFavorite();
    EXPECT_EQ(folders(), "7:收藏[500] 8:作业[] ");
}

// One content type, whether the chat still has the message, and whether the cached file should
// outlive the removal from the favourites.
struct FileCase {
    const char* name;
    MISMessageContentType type;
    bool chatKeepsTheMessage;
    bool fileStays;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class RemovedFileTest : public MISFavoriteManagerTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(RemovedFileTest, OnlyAPictureOrVoiceClipTheChatNoLongerHoldsTakesItsFileAlong) {
    const auto& c = GetParam();
    const std::string path = writeCacheFile("1425169800.123456.webp");
    auto f = folder(7, "收藏");
    auto message = chatMessage(500, kParent, c.type, "1425169800.123456.webp");
    // The chat row refers to the same cached file by name. As long as it exists the file has a
    // second user, and deleting it would leave the chat without its picture.
    if (c.chatKeepsTheMessage) store->insertMessageWithMessage(message);
    manager->addMessage(message, f);

    // The file exists in each case beforehand, so the outcome depends on the type and the chat row
    // alone. A text or news item whose content happens to equal a file name must not cause a
    // deletion.
    manager->delFavoriteMsg(manager->getFavoriteMsgById(500), f);

    EXPECT_EQ(std::filesystem::exists(path), c.fileStays);
}

INSTANTIATE_TEST_SUITE_P(Contents, RemovedFileTest,
                         ::testing::Values(FileCase{"PictureGoneFromTheChat", MISMessageContentType::Picture, false, false},
                                           FileCase{"VoiceGoneFromTheChat", MISMessageContentType::Voice, false, false},
                                           FileCase{"PictureStillInTheChat", MISMessageContentType::Picture, true, true},
                                           FileCase{"TextNamingACachedFile", MISMessageContentType::Text, false, true},
                                           FileCase{"NewsItemNamingACachedFile", MISMessageContentType::News, false,
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISFavoriteManagerTest, RemovingAPictureWhoseFileIsMissingOrOutsideTheCacheIsQuiet) {
    // This file lies in the test's root, outside the media cache, and the content "../keep.webp"
    // below climbs out of the cache folder. A deletion that followed the name would leave the
    // cache.
    const std::string outside = (std::filesystem::path(root()) / "keep.webp").string();
    std::ofstream(outside) << "bytes";
    auto f = folder(7, "收藏");
    manager->addMessage(chatMessage(500, kParent, MISMessageContentType::Picture, "../keep.webp"), f);
    manager->addMessage(chatMessage(501, kParent, MISMessageContentType::Picture, "missing.webp"), f);

    manager->delFavoriteMsg(manager->getFavoriteMsgById(500), f);
    // Deleting a file that is not there must not stop the rest of the removal: both messages still
    // leave the folder.
    manager->delFavoriteMsg(manager->getFavoriteMsgById(501), f);

    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_EQ(folders(), "7:收藏[] ");
}

// ---- Loading and the replay of pending changes ---------------------------------------------------

struct PendingCase {
    const char* name;
    // A function and not ready-made rows, because GoogleTest collects the cases before a fixture
    // and its store exist. The test calls it once the database is open.
    std::function<void(MISSQLiteHandler&)> rows;
    std::string listed;
    std::vector<std::string> replayed;
};

void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.name; }

// The flag is the owner flag that the replay later sends as the last number of an addition: 1 for
// a contact's message, 0 for an own one.
void savedMessage(MISSQLiteHandler& s, int64_t id, int32_t flag) {
    s.insertFavoriteMessageWithMsgId(id, flag, kParent, "", "", 1, "好", platform::Date{1425169800}, 0);
}

// The marks and their effect on loading and replay: 4 is a rename and is sent, 5 a folder deletion
// that hides the folder and is sent, 6 an addition, 7 a removal. Marks 0, 1 and 2 are listed but
// not sent; 3 is hidden and not sent.
std::vector<PendingCase> pendingCases() {
    return {
        {"FolderRenamed",
         [](MISSQLiteHandler& s) { s.insertFavoriteInfoWithFavoriteId(7, "家长来信", false, 4); },
         "7:家长来信[] ",
         {"4 7 家长来信"}},
        {"FolderDeleted",
         [](MISSQLiteHandler& s) {
             s.insertFavoriteInfoWithFavoriteId(7, "收藏", false, 0);
             // Mark 5 hides the folder from the list at once, yet its row has to stay until the
             // server knows, since the replay takes the id for "5 8" from it.
             s.insertFavoriteInfoWithFavoriteId(8, "作业", false, 5);
         },
         "7:收藏[] ",
         {"5 8"}},
        {"LinkAdded",
         [](MISSQLiteHandler& s) {
             s.insertFavoriteInfoWithFavoriteId(7, "收藏", false, 0);
             savedMessage(s, 500, 1);
             s.insertFavoriteDetailWithFavoriteId(7, 500, 6);
         },
         "7:收藏[500] ",
         {"6 7 500 1"}},
        {"LinkMoved",
         [](MISSQLiteHandler& s) {
             s.insertFavoriteInfoWithFavoriteId(7, "收藏", false, 0);
             s.insertFavoriteInfoWithFavoriteId(8, "作业", false, 0);
             // An own message, so the replayed addition ends in 0 where the LinkAdded case ends in
             // 1.
             savedMessage(s, 500, 0);
             // A move is stored as two marked links. The replay sends the removal ahead of the
             // addition, the same order as a live move.
             s.insertFavoriteDetailWithFavoriteId(7, 500, 7);
             s.insertFavoriteDetailWithFavoriteId(8, 500, 6);
         },
         "7:收藏[] 8:作业[500] ",
         {"7 7 [500]", "6 8 500 0"}},
        {"Marks1And2",
         [](MISSQLiteHandler& s) {
             s.insertFavoriteInfoWithFavoriteId(7, "收藏", false, 1);
             s.insertFavoriteInfoWithFavoriteId(8, "作业", false, 2);
             savedMessage(s, 500, 1);
             savedMessage(s, 501, 1);
             s.insertFavoriteDetailWithFavoriteId(7, 500, 1);
             s.insertFavoriteDetailWithFavoriteId(8, 501, 2);
         },
         "7:收藏[500] 8:作业[501] ",
         {}},
        {"Mark3",
         [](MISSQLiteHandler& s) {
             s.insertFavoriteInfoWithFavoriteId(7, "收藏", false, 0);
             // Mark 3 is used on a folder and on a link: folder 8 disappears from the list, and
             // folder 7 appears without message 500.
             s.insertFavoriteInfoWithFavoriteId(8, "作业", false, 3);
             savedMessage(s, 500, 1);
             s.insertFavoriteDetailWithFavoriteId(7, 500, 3);
         },
         "7:收藏[] ",
         {}},
        {"LinkWithoutItsSavedMessage",
         [](MISSQLiteHandler& s) {
             s.insertFavoriteInfoWithFavoriteId(7, "收藏", false, 0);
             savedMessage(s, 501, 1);
             // No saved message belongs to this link, so loading has to skip it instead of putting
             // an empty entry into the folder; 501 after it is still listed.
             s.insertFavoriteDetailWithFavoriteId(7, 500, 0);
             s.insertFavoriteDetailWithFavoriteId(7, 501, 0);
         },
         "7:收藏[501] ",
         {}},
    };
}

class PendingRowTest : public MISFavoriteManagerTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingRowTest, LoadingListsWhatIsThereAndTheReplaySendsWhatIsPending) {
    const auto& c = GetParam();
    c.rows(*store);

    // The rows were written behind the manager's back, so memory knows them only after this load.
    EXPECT_TRUE(manager->loadFavorite());
    EXPECT_EQ(folders(), c.listed);

    // Loading by itself sends nothing that the test expects; the replay goes through the marks and
    // turns the pending ones into requests.
    manager->synFavortieOpear();
    EXPECT_EQ(sent(), c.replayed);
}

INSTANTIATE_TEST_SUITE_P(Rows, PendingRowTest, ::testing::ValuesIn(pendingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MISFavoriteManagerTest, TheReplayReadsTheOwnerFlagFromTheStoreWhenMemoryLacksTheMessage) {
    store->insertFavoriteInfoWithFavoriteId(7, "收藏", false, 0);
    savedMessage(*store, 500, 1);
    store->insertFavoriteDetailWithFavoriteId(7, 500, 6);
    manager->favoriteMessages.clear(); // not loaded since the rows were written

    // The stored flag is 1. A replay that found nothing in memory and fell back to 0 would send "6
    // 7 500 0" and fail here.
    manager->synFavortieOpear();

    EXPECT_EQ(sent(), (std::vector<std::string>{"6 7 500 1"}));
}

TEST_F(MISFavoriteManagerTest, LoadingShowsAKnownContactAsNowAndAnUnknownOneAsSaved) {
    // The saved avatar and alias are outdated on purpose, and the row has no time, so loading must
    // also cope with a missing date.
    store->insertFavoriteMessageWithMsgId(500, 1, kParent, "http://old/9.jpg", "旧备注", 1, "好", std::nullopt, 0);
    store->insertFavoriteMessageWithMsgId(501, 1, kStranger, "http://old/11.jpg", "陌生人", 4, "a.amr",
                                          platform::Date{1425169800.5}, 7);

    manager->loadFavorite();

    auto known = manager->getFavoriteMsgById(500);
    ASSERT_NE(known, nullptr);
    // The contact cache wins over the saved texts for a contact it holds. For the stranger there
    // is nothing newer, so the saved copy remains the source.
    EXPECT_EQ(known->favoriteMsgContactAvatar, "http://a/9.jpg");
    EXPECT_EQ(known->favoriteMsgContactAlas, "小明妈妈");
    auto unknown = manager->getFavoriteMsgById(501);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->favoriteMsgContactAvatar, "http://old/11.jpg");
    EXPECT_EQ(unknown->favoriteMsgContactAlas, "陌生人");
    EXPECT_EQ(unknown->favoriteMsgUserIdentity, 1);
    EXPECT_EQ(unknown->favoriteMsgContentType, 4);
    EXPECT_EQ(unknown->favoriteMsgContent, "a.amr");
    EXPECT_EQ(unknown->favoriteMsgLength, 7);
    ASSERT_TRUE(unknown->favoriteMsgTime);
    // The half second shows that the time is kept as a fraction and not cut to whole seconds.
    EXPECT_DOUBLE_EQ(unknown->favoriteMsgTime->seconds, 1425169800.5);
}

// ---- The check and the fetch ----------------------------------------------------------------------

TEST_F(MISFavoriteManagerTest, TheCheckListsMissingFoldersAndFoldersMissingAnyOfTheirMessages) {
    for (auto [id, name] : {std::pair{7, "收藏"}, {8, "作业"}, {10, "空"}}) store->insertFavoriteInfoWithFavoriteId(id, name, false, 0);
    for (int64_t m : {500, 501, 600}) savedMessage(*store, m, 1);
    store->insertFavoriteDetailWithFavoriteId(7, 500, 0);
    store->insertFavoriteDetailWithFavoriteId(7, 501, 0);
    store->insertFavoriteDetailWithFavoriteId(8, 600, 0);
    manager->loadFavorite();
    // A leftover from an earlier check: 99 must be gone afterwards, because a check replaces the
    // list and does not add to it.
    manager->unExitFavoriteId = {99};

    // The two arguments belong together by position, so folder 8 goes with {600, 601}. It is
    // passed twice to show that a folder lacking a message is listed once.
    manager->checkFavorite({7, 8, 9, 10, 8}, {{500, 501}, {600, 601}, {}, {}, {600, 601}});

    // 7 complete, 8 lacks its second message, 9 is not here, 10 is empty on both sides.
    EXPECT_EQ(manager->unExitFavoriteId, (std::vector<int64_t>{8, 9}));

    // An empty reply names no folder, so the result of the check before it is cleared.
    manager->checkFavorite({}, {});
    EXPECT_TRUE(manager->unExitFavoriteId.empty());
}

TEST_F(MISFavoriteManagerTest, AFetchAddsWhatIsMissingKeepsEveryContentAndPostsTheSync) {
    using favoritewire::Folder;
    using favoritewire::SavedMessage;
    auto f7 = folder(7, "收藏");
    // Message 500 now has local content and a pending addition, both of which the fetch below must
    // leave alone although the reply brings its own version of them.
    manager->addMessage(chatMessage(500, kParent, MISMessageContentType::Text, "明天见"), f7);
    sent();

    // Folder 7 comes with another name and other content for 500, folder 8 is new. Its four
    // messages cover a known contact, a stranger, an own message, and content of the bytes FF FE,
    // which is not valid UTF-8.
    reply(0x1228, 0,
          favoritewire::fetchReply({
              Folder{7, "改名了", 1, {SavedMessage{500, 1, kParent, "", "", 1, 0, 0, "服务器的"}}},
              Folder{8,
                     "作业",
                     1,
                     {SavedMessage{700, 1, kParent, "http://s/9.jpg", "服务器备注", 32, 0, 1425169800500,
                                   "{\"template\":1,\"title\":\"春游\"}"},
                      SavedMessage{701, 1, kStranger, "http://s/11.jpg", "王爸爸", 8, 0, 1425169801000, "3"},
                      SavedMessage{702, 0, 0, "", "", 2, 0, 1425169802000, "http://s/p.webp"},
                      SavedMessage{703, 1, kStranger, "", "", 1, 0, 0, std::string("\xFF\xFE", 2)}}},
          }));

    EXPECT_EQ(postedCount(MISNotifyFavoriteSync), 1u);
    EXPECT_EQ(folders(), "7:收藏[500] 8:作业[700 701 702 703] ") << "a folder here keeps its name and its link";
    // Links brought by the fetch get mark 0, since the server has them already. The local 6 on
    // message 500 survives, so its addition is still replayed later.
    EXPECT_EQ(links(), (std::vector<std::string>{"7:500:6", "8:700:0", "8:701:0", "8:702:0", "8:703:0"}));
    EXPECT_EQ(count("select count(*) from favorite_table where favorite_id = 8 and favorite_prsete = 1 and "
                    "favorite_detail_upload_action = 0"),
              1);

    struct Expect {
        int64_t id;
        std::string content;
        std::string avatar;
        std::string alias;
    };
    // The known contact gets avatar and alias from the cache, not from the reply. The stranger
    // keeps the alias of the reply but no avatar. The two invalid bytes of 703 become one
    // replacement character each.
    for (const auto& e : std::vector<Expect>{{500, "明天见", "http://a/9.jpg", "小明妈妈"},
                                             {700, "{\"template\":1,\"title\":\"春游\"}", "http://a/9.jpg", "小明妈妈"},
                                             {701, "3", "", "王爸爸"},
                                             {702, "http://s/p.webp", "", ""},
                                             {703, "\uFFFD\uFFFD", "", ""}}) {
        SCOPED_TRACE(e.id);
        auto rs = store->queryFavoriteMessageWithMsgId(e.id);
        ASSERT_TRUE(rs && rs->next());
        EXPECT_EQ(rs->stringForColumn("favorite_msg_content"), e.content);
        EXPECT_EQ(rs->stringForColumn("favorite_msg_avatar"), e.avatar);
        EXPECT_EQ(rs->stringForColumn("favorite_msg_alias"), e.alias);
        // A second row with the same id would mean that the fetch had inserted a message again
        // instead of recognising it.
        EXPECT_FALSE(rs->next()) << "one saved-message row";
        ASSERT_NE(manager->getFavoriteMsgById(e.id), nullptr);
        EXPECT_EQ(manager->getFavoriteMsgById(e.id)->favoriteMsgContent, e.content);
    }
    auto news = store->queryFavoriteMessageWithMsgId(700);
    ASSERT_TRUE(news && news->next());
    EXPECT_EQ(news->intForColumn("favorite_msg_content_type"), 32);
    // The reply gives the time in milliseconds and the store keeps seconds: 1425169800500 becomes
    // 1425169800.5.
    EXPECT_DOUBLE_EQ(news->doubleForColumn("favorite_msg_time"), 1425169800.5);

    manager->loadFavorite();
    EXPECT_EQ(folders(), "7:收藏[500] 8:作业[700 701 702 703] ");
}

TEST_F(MISFavoriteManagerTest, AFetchWithoutFoldersOrOfAnotherTypeOnlyPostsTheSync) {
    auto other = MISUserFavoriteProtocol::create();
    // The lists are filled, so it is the type alone that keeps this reply from being merged; 2 is
    // the type of a fetch.
    other->operaType = 1;
    other->favoriteIDs = {7};
    other->messageIDs = {{500}};
    manager->synFavorite(other);
    auto empty = MISUserFavoriteProtocol::create();
    empty->operaType = 2;
    manager->synFavorite(empty);
    // Even a missing reply posts the notification, so those waiting for the end of a sync are told
    // in each of the three cases.
    manager->synFavorite(nullptr);

    EXPECT_EQ(postedCount(MISNotifyFavoriteSync), 3u);
    EXPECT_EQ(count("select count(*) from favorite_table"), 0);
    EXPECT_TRUE(manager->favorites.empty());
}

TEST_F(MISFavoriteManagerTest, AFetchWithShortListsStoresWhatItHasWithoutReadingPastThem) {
    auto reply = MISUserFavoriteProtocol::create();
    reply->operaType = 2;
    reply->favoriteIDs = {7, 8};
    // Two folders but one message list, and no names or message details at all. The merge must
    // test each list's length on its own: folder 7 gets its message and an empty name, folder 8
    // stays empty.
    reply->messageIDs = {{500}};

    manager->synFavorite(reply);

    EXPECT_EQ(folders(), "7:[500] 8:[] ");
    EXPECT_EQ(links(), (std::vector<std::string>{"7:500:0"}));
}

// ---- Preset folders ---------------------------------------------------------------------------------

std::shared_ptr<MISUserActiveProtocol> activation(int64_t userId, std::vector<int64_t> ids,
                                                  std::vector<std::string> names) {
    // Builds the server's answer to a sign-in. Ids and names belong together by position, so
    // callers pass lists of the same length.
    auto a = MISUserActiveProtocol::create();
    a->userId = userId;
    a->role = 1;
    a->favoriteIDs = std::move(ids);
    a->favoriteNames = std::move(names);
    return a;
}

TEST_F(MISFavoriteManagerTest, EachActivationKeepsOnePresetRowAndMemoryShowsOnlyThisUsersFolders) {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.postNotificationName(MISNotifyUserActive, activation(kTeacherId, {7, 8}, {"收藏", "作业"}));
    // Changes the store alone, so memory still shows the old name in the next line. The new name
    // has to come back with this user's next activation.
    store->updateFavoriteWithFavoriteId(8, "作业本", 4); // renamed, not yet acknowledged
    EXPECT_EQ(folders(), "7:收藏[] 8:作业[] ");

    // Another teacher on this device: there is no sign-out step, memory held the first one's.
    center.postNotificationName(MISNotifyUserActive, activation(43, {9}, {"收藏"}));
    // The previous user's folders must leave memory when another user becomes active, otherwise 7
    // and 8 would still stand beside 9.
    EXPECT_EQ(folders(), "9:收藏[] ");
    EXPECT_TRUE(manager->getFavoriteById(9)->preset);

    center.postNotificationName(MISNotifyUserActive, activation(kTeacherId, {7, 8}, {"收藏", "作业"}));
    // Two rows after two activations of the same teacher: known presets are not inserted again.
    // Folder 9 is not counted because it was stored for the other user.
    EXPECT_EQ(count("select count(*) from favorite_table"), 2);
    EXPECT_EQ(count("select count(*) from favorite_table where favorite_prsete = 1"), 2);
    // The reply still carries the old name, but the stored rename is newer and wins.
    EXPECT_EQ(folders(), "7:收藏[] 8:作业本[] ");
    // The rename waiting with mark 4 is not sent either, since an activation does not start the
    // replay.
    EXPECT_TRUE(sent().empty()) << "presets are the server's own";
}

TEST_F(MISFavoriteManagerTest, OnePresetFolderJoinsMemoryOnlyWhenItIsNew) {
    auto preset = MISFavorite::create();
    preset->favoriteId = 7;
    preset->favoriteName = "收藏";
    manager->insertPresetFavorite(preset);
    // The second call finds id 7 in place, so it must add neither a row nor a second entry in
    // memory.
    manager->insertPresetFavorite(preset);

    EXPECT_EQ(folders(), "7:收藏[] ");
    EXPECT_EQ(count("select count(*) from favorite_table"), 1);
}

// ---- Lookups and the folder's own deletion of its messages --------------------------------------------

TEST_F(MISFavoriteManagerTest, LookupsFindTheFirstMatchAndTheCurrentFolderRemembersTheLastOne) {
    folder(7, "收藏");
    folder(8, "作业");
    // A second row with id 7 but another name, so a lookup by id has two candidates and its choice
    // of the first becomes visible.
    store->insertFavoriteInfoWithFavoriteId(7, "收藏副本", false, 0);
    manager->loadFavorite();

    EXPECT_EQ(manager->getFavoriteById(7)->favoriteName, "收藏");
    EXPECT_EQ(manager->getFavoriteByName("作业")->favoriteId, 8);
    // Names are compared as a whole; a leading part of one finds nothing.
    EXPECT_EQ(manager->getFavoriteByName("作"), nullptr);
    // Positions count from 0, so with three folders 2 is the last one and 3 gives null instead of
    // reading past the end.
    EXPECT_EQ(manager->getFavoriteByPos(2)->favoriteName, "收藏副本");
    EXPECT_EQ(manager->getFavoriteByPos(3), nullptr);
    EXPECT_EQ(manager->getFavoriteCount(), 3u);
    // The id needs more than 32 bits, which checks that the comparison uses its full width.
    EXPECT_TRUE(MISFavoriteManager::isArray({7, 6000000000123}, 6000000000123));
    EXPECT_FALSE(MISFavoriteManager::isArray({7}, 8));

    // Setting a current folder moves the previous one into lastFavorite, so after 7 and then 8 the
    // last one is 7.
    manager->setCurFavorite(manager->getFavoriteById(7));
    manager->setCurFavorite(manager->getFavoriteById(8));
    EXPECT_EQ(manager->curFavorite()->favoriteId, 8);
    EXPECT_EQ(manager->lastFavorite->favoriteId, 7);
}

TEST_F(MISFavoriteManagerTest, AFolderDeletesAllItsSavedMessagesAndLeavesTheOthers) {
    auto f7 = folder(7, "收藏");
    auto f8 = folder(8, "作业");
    // Creating folder 8 loaded the list again, so f7 is fetched anew; delAllMsg works on the
    // messages held by this very object.
    f7 = manager->getFavoriteById(7);
    manager->addMessage(chatMessage(500, kParent, MISMessageContentType::Text, "a"), f7);
    manager->addMessage(chatMessage(501, kParent, MISMessageContentType::Text, "b"), f7);
    manager->addMessage(chatMessage(502, kParent, MISMessageContentType::Text, "c"), f8);
    // 501 is in folder 8 as well, as a fetch can put it.
    store->insertFavoriteDetailWithFavoriteId(8, 501, 0);

    // Folder 8's list in memory does not show 501, as no load follows the insert above. Its second
    // link in the store is the sole sign that the message is still needed.
    f7->delAllMsg();

    EXPECT_TRUE(f7->favoriteMessages.empty());
    EXPECT_EQ(manager->getFavoriteMsgById(500), nullptr);
    EXPECT_NE(manager->getFavoriteMsgById(501), nullptr);
    EXPECT_NE(manager->getFavoriteMsgById(502), nullptr);
    // The rows of 501 and 502 remain; 500 had no other folder and is deleted.
    EXPECT_EQ(count("select count(*) from favorite_msg_table"), 2);
}

} // namespace
} // namespace favoritemanagertest
