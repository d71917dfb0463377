// The layout of a user database, table by table and column by column (name,
// declared type, default, key), as the other parts of the system and the files
// already on devices rely on it.
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include "support/AppFixture.h"

#include "Core/Utils.h"
#include "Platform/Log.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Column {
    const char* name;
    // Written in lower case, because the reported type is lowered before the comparison. A column
    // declared without a type has an empty text here, as `replyName` in the comment table does.
    const char* type;
    const char* dflt; // nullptr: no default
    // In a key of several columns the places count up: `teacher_class_phonebook_members` has
    // `class_id` at 1 and `user_id` at 2. A table with no key, such as `forum`, has 0 throughout.
    int key;          // the column's place in the primary key from 1; 0 outside it
};

// Both orders matter. Tables are compared with the database in creation order and columns by
// position, so a table or column entered in the wrong place fails even if its description is
// right.
struct Table {
    const char* name;
    std::vector<Column> columns;
};

// Short names keep the long table below readable. This one means the column declares no default,
// which is not the same as declaring an empty one.
constexpr const char* N = nullptr;
constexpr const char* E = "''";

// In creation order.
const std::vector<Table> kUserDatabase = {
    // Forum
    {"forum",
     {{"forumId", "integer", N, 0}, {"forumName", "text", N, 0}, {"lastSpeaker", "integer", N, 0},
      {"lastSpeakerName", "text", N, 0}, {"lastSpeakerAvatarURL", "text", N, 0}, {"lastContent", "text", N, 0},
      {"backgroundImage", "text", N, 0}, {"role", "integer", N, 0}, {"userId", "integer", N, 0},
      {"commentLimit", "integer", N, 0}}},
    {"topic",
     {{"topicId", "integer", N, 1}, {"forumId", "integer", N, 0}, {"type", "integer", N, 0},
      {"author", "integer", N, 0}, {"authorName", "text", N, 0}, {"authorURL", "text", N, 0},
      {"content", "text", N, 0}, {"time", "real", N, 0}}},
    {"comment",
     {{"commentId", "integer", N, 1}, {"topicId", "integer", N, 0}, {"author", "integer", N, 0},
      {"authorName", "text", N, 0}, {"replyID", "integer", N, 0}, {"replier", "integer", N, 0},
      {"replyName", "", N, 0}, {"content", "text", N, 0}, {"time", "real", N, 0}}},
    {"image", {{"topicId", "integer", N, 0}, {"thumbUrl", "text", N, 0}, {"imgUrl", "text", N, 1}}},
    {"topicNotice", {{"forumId", "integer", N, 0}, {"topicId", "integer", N, 1}, {"unRead", "integer", "1", 0}}},
    {"commentNotice",
     {{"commentId", "integer", N, 0}, {"commentAuthorId", "integer", N, 0}, {"commentAuthorName", "text", N, 0},
      {"followerId", "integer", N, 0}, {"followerName", "text", N, 0}, {"followerAvatarURL", "text", N, 0},
      {"forumId", "integer", N, 0}, {"topicId", "integer", N, 0}, {"topicWithGfx", "integer", N, 0},
      {"topicContent", "text", N, 0}, {"replyId", "integer", N, 1}, {"content", "text", N, 0},
      {"date", "real", N, 0}, {"unRead", "integer", "1", 0}}},
    // User, setting and identity
    {"user",
     {{"userId", "integer", N, 1}, {"loginDate", "real", N, 0}, {"phoneNumber", "text", E, 0},
      {"password", "text", E, 0}, {"sid", "text", E, 0}, {"userName", "text", E, 0}, {"exp", "integer", "0", 0},
      {"level", "integer", "0", 0}, {"sex", "integer", "0", 0}, {"signature", "text", E, 0},
      {"avatarURL", "text", E, 0}, {"birthday", "real", E, 0}, {"role", "integer", "0", 0},
      {"childName", "text", E, 0}, {"childSex", "integer", "0", 0}, {"childClassInfo", "text", E, 0},
      {"relation", "integer", "0", 0}, {"isAutoLogin", "integer", "0", 0}, {"splashURL", "text", E, 0},
      {"expireTime", "real", N, 0}, {"isDataAvailabe", "integer", "0", 0}, {"isRegisterUser", "integer", "0", 0},
      {"lastReceivedMsgID", "integer", "0", 0}}},
    {"setting",
     {{"userId", "integer", N, 1}, {"notifySoundId", "integer", "0", 0}, {"notifyTime", "integer", "4294967295", 0},
      {"fontSizeType", "integer", "1", 0}, {"isFilterConfirmMsg", "integer", "0", 0},
      {"bAddFriendCheck", "integer", "0", 0}, {"bTeacherPhoneShow", "integer", "0", 0},
      {"bSearchPhoneCheck", "integer", "0", 0}, {"isSpeakerMode", "integer", "1", 0}, {"isHiden", "integer", "0", 0},
      {"isSyncFavorite", "integer", "0", 0}, {"hasOrderedPB", "integer", "0", 0}, {"updatePBTime", "text", N, 0}}},
    {"teachInfo",
     {{"leadClassName", "text", E, 0}, {"teachClassName", "text", E, 0}, {"subjectName", "text", E, 0},
      {"schoolName", "text", E, 0}}},
    {"muti_schoolInfo_table",
     {{"userId", "integer", N, 1}, {"schoolId", "text", E, 0}, {"schoolName", "text", E, 0}, {"name", "text", E, 0},
      {"mobile", "text", E, 0}, {"isAdmin", "integer", "0", 0}, {"eccode", "text", E, 0},
      {"zuq_userId", "text", E, 0}}},
    // Chat and favourites
    {"message_table",
     {{"message_id", "integer", N, 1}, {"message_originate_id", "integer", N, 0},
      {"message_sender_id", "integer", N, 0}, {"message_topic_id", "integer", N, 0},
      {"message_content", "text", N, 0}, {"message_content_type", "integer", N, 0},
      {"message_receive_time", "datetime", N, 0}, {"message_audio_len", "integer", N, 0},
      {"message_reply_state", "integer", N, 0}, {"message_reply_content", "text", N, 0},
      {"message_uid", "text", E, 0}}},
    {"message_state_table",
     {{"message_id", "integer", N, 0}, {"message_terminate_id", "integer", N, 0},
      {"message_receiver_user_id", "integer", N, 0}, {"message_state", "integer", N, 0}}},
    {"topic_table",
     {{"topic_id", "integer", N, 1}, {"topic_name", "text", N, 0}, {"topic_receiver_id", "integer", N, 0},
      {"topic_receiver_type", "integer", N, 0}, {"topic_create_time", "datetime", N, 0},
      {"topic_is_top", "integer", "0", 0}, {"topic_unread_count", "integer", "0", 0}}},
    {"topic_receiver_table", {{"topic_id", "integer", N, 0}, {"topic_receiver_uid", "integer", N, 0}}},
    {"favorite_table",
     {{"favorite_id", "integer", N, 0}, {"favorite_name", "text", N, 0}, {"favorite_prsete", "integer", N, 0},
      {"favorite_detail_upload_action", "integer", N, 0}}},
    {"favorite_msg_table",
     {{"favorite_msg_id", "integer", N, 0}, {"favorite_msg_user_flag", "integer", N, 0},
      {"favorite_msg_contact_id", "integer", N, 0}, {"favorite_msg_avatar", "text", N, 0},
      {"favorite_msg_alias", "text", N, 0}, {"favorite_msg_content_type", "integer", N, 0},
      {"favorite_msg_content", "text", N, 0}, {"favorite_msg_time", "datetime", N, 0},
      {"favorite_msg_audio_len", "integer", N, 0}}},
    {"favorite_detail_table",
     {{"favorite_id", "integer", N, 0}, {"favorite_msg_id", "integer", N, 0},
      {"favorite_detail_upload_action", "integer", N, 0}}},
    {"message_sync_session_table",
     {{"message_sync_session_index", "integer", N, 0}, {"message_sync_session_type", "integer", N, 0},
      {"message_sync_session_topic_id", "integer", N, 0}}},
    {"last_message_time", {{"last_message_time", "datetime", N, 0}}},
    // Contacts, classes and custom groups
    {"group_table", {{"group_id", "integer", N, 1}, {"group_name", "text", N, 0}, {"logic_delete", "integer", "0", 0}}},
    {"group_member_table",
     {{"group_id", "integer", N, 0}, {"group_member_id", "integer", N, 0}, {"logic_delete", "integer", "0", 0}}},
    {"contact_table",
     {{"contact_id", "integer", N, 0}, {"contact_server_id", "integer", N, 0}, {"contact_name", "text", N, 0},
      {"contact_pinyin_name", "text", N, 0}, {"contact_sex", "integer", N, 0}, {"contact_aliass", "text", N, 0},
      {"contact_friend_state", "integer", N, 0}, {"contact_preset", "integer", N, 0},
      {"contact_verify", "text", N, 0}, {"contact_level", "integer", N, 0}, {"contact_phone_number", "text", N, 0},
      {"contact_signature", "text", N, 0}, {"contact_student_birthday", "text", N, 0},
      {"contact_avatar", "text", N, 0}, {"contact_type", "integer", N, 0}, {"logic_delete", "integer", "0", 0}}},
    {"class_table", {{"class_id", "integer", N, 0}, {"class_name", "text", N, 0}, {"logic_delete", "integer", "0", 0}}},
    {"class_member_table",
     {{"class_id", "integer", N, 0}, {"class_member_id", "integer", N, 0}, {"logic_delete", "integer", "0", 0}}},
    {"teacher_info_table",
     {{"contact_id", "integer", N, 0}, {"teacher_honor", "text", N, 0}, {"teacher_class_info", "text", N, 0},
      {"teacher_info_visible", "integer", N, 0}, {"logic_delete", "integer", "0", 0}}},
    {"parent_info_table",
     {{"contact_id", "integer", N, 0}, {"child_id", "integer", N, 0}, {"child_avatar", "text", N, 0},
      {"child_name", "text", N, 0}, {"child_sex", "integer", N, 0}, {"child_birthday", "text", N, 0},
      {"child_class_info", "text", N, 0}, {"child_info_visible", "integer", N, 0},
      {"logic_delete", "integer", "0", 0}}},
    {"student_info_table",
     {{"contact_id", "integer", N, 0}, {"student_id", "integer", N, 0}, {"student_avatar", "text", N, 0},
      {"student_name", "text", N, 0}, {"student_sex", "integer", N, 0}, {"student_birthday", "text", N, 0},
      {"student_class_info", "text", N, 0}, {"student_info_visible", "integer", N, 0},
      {"student_honorInfo", "text", N, 0}, {"logic_delete", "integer", "0", 0}}},
    {"pubaccount_info_table", {{"contact_id", "integer", N, 0}, {"pubaccount_info_visible", "integer", N, 0}}},
    // Phone books: every column defaults to the empty text
    {"parent_class_phonebook",
     {{"user_id", "integer", E, 1}, {"user_name", "text", E, 0}, {"mobile", "text", E, 0}, {"flag", "integer", E, 0},
      {"pinyin", "text", E, 0}, {"thumb", "text", E, 0}, {"inviteTime", "text", E, 0}, {"role", "integer", E, 0}}},
    {"teacher_class_phonebook", {{"class_id", "integer", E, 1}, {"class_name", "text", E, 0}}},
    {"teacher_class_phonebook_contacts",
     {{"class_id", "integer", E, 0}, {"user_id", "integer", E, 1}, {"user_name", "text", E, 0},
      {"mobile", "text", E, 0}, {"flag", "integer", E, 0}, {"pinyin", "text", E, 0}, {"thumb", "text", E, 0},
      {"inviteTime", "text", E, 0}}},
    {"teacher_class_phonebook_members", {{"class_id", "integer", N, 1}, {"user_id", "integer", N, 2}}},
    {"teacher_school_phonebook",
     {{"user_id", "integer", E, 1}, {"user_name", "text", E, 0}, {"mobile", "text", E, 0}, {"flag", "integer", E, 0},
      {"pinyin", "text", E, 0}, {"thumb", "text", E, 0}, {"inviteTime", "text", E, 0}}},
    {"phonebook_updateTime", {{"class_id", "integer", E, 1}, {"updateTime", "text", E, 0}}},
    // EC codes
    {"eccode_table", {{"ec_code", "text", E, 0}, {"school_name", "text", E, 0}}},
    // Sent text notices
    {"tips_table",
     {{"message_id", "integer", N, 1}, {"message_author", "text", N, 0}, {"message_authorName", "text", N, 0},
      {"message_content", "text", N, 0}, {"message_session_type", "integer", N, 0},
      {"message_messageType", "integer", N, 0}, {"message_receive_time", "datetime", N, 0},
      {"message_receivers", "integer", N, 0}}},
    {"tips_receivers_table",
     {{"message_id", "integer", N, 0}, {"user_id", "integer", N, 0}, {"message_receiveMobile", "text", N, 0},
      {"message_receiveRole", "integer", N, 0}}},
    // School notices and their recipient tree
    {"master_school_table",
     {{"zuqId", "integer", E, 0}, {"school_id", "integer", E, 1}, {"school_name", "text", E, 0},
      {"isMaster", "integer", "0", 0}, {"senderName", "text", E, 0}, {"logic_delete", "integer", "0", 0}}},
    {"master_class_table",
     {{"zuqId", "integer", E, 0}, {"school_id", "integer", E, 0}, {"class_id", "integer", E, 1},
      {"class_name", "text", E, 0}, {"class_type", "integer", "0", 0}, {"class_index", "integer", "0", 0},
      {"logic_delete", "integer", "0", 0}}},
    {"master_contact_table",
     {{"zuqId", "integer", E, 0}, {"class_id", "integer", E, 0}, {"contact_id", "integer", E, 0},
      {"children_id", "integer", E, 0}, {"contact_name", "text", N, 0}, {"contact_role", "integer", N, 0},
      {"contact_avatar", "text", N, 0}, {"contact_pinyin_name", "text", N, 0}}},
    {"master_sended_message_table",
     {{"sendMessageID", "integer", N, 1}, {"type", "integer", N, 0}, {"homeworkType", "integer", N, 0},
      {"sender", "integer", N, 0}, {"receiverName", "text", N, 0}, {"createtime", "text", N, 0},
      {"contentType", "integer", N, 0}, {"content", "text", N, 0}, {"isReceiptNum", "integer", N, 0},
      {"isSchedule", "integer", N, 0}, {"scheduleTime", "integer", N, 0}, {"systemType", "integer", N, 0},
      {"isDraft", "integer", "0", 0}, {"hiddentag", "integer", "0", 0}}},
    {"master_notice_draft_receivers",
     {{"sendMessageID", "integer", N, 0}, {"type", "integer", N, 0}, {"receiverids", "text", N, 0}}},
    {"master_notice_draft_image",
     {{"sendMessageID", "integer", N, 0}, {"thumbPath", "text", N, 0}, {"imgPath", "text", N, 1}}},
    {"master_notice_draft_voice",
     {{"sendMessageID", "integer", N, 1}, {"voicePath", "text", N, 0}, {"voiceLength", "integer", N, 0}}},
    {"master_received_message_table",
     {{"zuqId", "integer", N, 0}, {"receiveMessageID", "integer", N, 1}, {"type", "integer", N, 0},
      {"homeworkType", "integer", N, 0}, {"senderName", "text", N, 0}, {"receiverName", "text", N, 0},
      {"createtime", "text", N, 0}, {"contentType", "integer", N, 0}, {"content", "text", N, 0},
      {"isReceiptNum", "integer", N, 0}, {"receiverid", "integer", N, 0}, {"unRead", "integer", "1", 0}}},
    // Splash
    {"splash_screen_table", {{"userId", "integer", N, 1}, {"splashURL", "text", E, 0}, {"activityURL", "text", E, 0}}},
    // What the account owes the server
    {"owed_change_table", {{"owed_key", "text", N, 1}, {"owed_value", "text", N, 0}}},
};

// Built on the application fixture rather than the one with a user database, because these tests
// open the databases themselves and check what happens while they do.
class UserDatabaseSchemaTest : public testsupport::AppFixture {};

// SQLite reports declared types in the case of its own choosing.
std::string lower(std::string s) {
    // The cast to unsigned char is needed because `tolower` is undefined for negative values,
    // which a plain char can hold for bytes above 127.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Lists every table the file holds, not just the expected ones, so a comparison with the result
// also catches a table that should not be there.
std::vector<std::string> tableNames(MISDatabase& db) {
    std::vector<std::string> names;
    // Each new table adds a row to `sqlite_master`, so rowid order is creation order. Indexes are
    // listed there too, which is why the type is filtered.
    auto rs = db.executeQuery("select name from sqlite_master where type = 'table' order by rowid");
    while (rs && rs->next()) names.push_back(*rs->stringForColumn("name"));
    // A failed query also ends here, with an empty list, so the callers' comparisons fail instead
    // of the helper crashing.
    return names;
}

TEST_F(UserDatabaseSchemaTest, AUserDatabaseHasAll47TablesInCreationOrderWithEveryColumnTypeDefaultAndKey) {
    // Capturing has to begin before the user is set, because that call creates the tables. Started
    // later, it would miss an error logged by a failing create statement.
    platform::log::Capture capture;
    auto store = MISSQLiteHandler::handler();
    // Opens the file of user 123 and creates its tables. All the checks below read what this one
    // call left behind.
    store->setUserDBWithUserId(123);
    EXPECT_EQ(capture.count(platform::log::Level::Error), 0u) << "every creator ran cleanly";
    auto db = store->db();
    ASSERT_TRUE(db);
    // The file is named after the user id, so each account has a database of its own.
    EXPECT_EQ(db->databasePath(), Utils::usersFilePath("123.sqlite"));

    // Fixes the size of the expected list itself. Adding a table means changing this number and
    // the 47 in the reopening test as well as the list.
    ASSERT_EQ(kUserDatabase.size(), 47u);
    std::vector<std::string> expectedNames;
    for (auto& t : kUserDatabase) expectedNames.push_back(t.name);
    // Compares names and order together. This does not stop the test when it fails, so the columns
    // are still checked table by table.
    EXPECT_EQ(tableNames(*db), expectedNames);

    for (auto& table : kUserDatabase) {
        // Adds the table's name to any failure in this round of the loop; the same is done for
        // each column further down.
        SCOPED_TRACE(table.name);
        auto rs = db->executeQuery(std::string("pragma table_info(") + table.name + ")");
        ASSERT_TRUE(rs);
        size_t i = 0;
        while (rs->next()) {
            // Checked before the element is read, as a surplus column would otherwise index past
            // the end of the list. It ends the whole test, so later tables are not looked at after
            // such a failure.
            ASSERT_LT(i, table.columns.size()) << "an extra column " << rs->stringForColumn("name").value_or("");
            // The counter moves on here, so after the loop it equals the number of columns the
            // database reported.
            const Column& c = table.columns[i++];
            SCOPED_TRACE(c.name);
            EXPECT_EQ(rs->stringForColumn("name"), c.name);
            // A missing type becomes a question mark, which matches no expected type. It therefore
            // cannot pass for the empty type of a column declared without one.
            EXPECT_EQ(lower(rs->stringForColumn("type").value_or("?")), c.type);
            EXPECT_EQ(rs->stringForColumn("dflt_value"), c.dflt ? std::optional<std::string>(c.dflt) : std::nullopt);
            EXPECT_EQ(rs->intForColumn("pk"), c.key);
            // No column is declared not null, and this holds for key columns too: SQLite reports 0
            // for a primary key unless the declaration says not null itself.
            EXPECT_EQ(rs->intForColumn("notnull"), 0);
        }
        EXPECT_EQ(i, table.columns.size());
    }

    // Beyond those of the primary keys, only the indexes on the keys the message
    // lookups and the contact, class and group upserts select by, on the topic id of a
    // topic's comments and pictures, on a sent text notice's receivers, and on the
    // recipient tree's members by group, and the received notices' lists.
    std::vector<std::string> indexes;
    // Indexes that SQLite makes by itself for a primary key or unique constraint have no SQL text,
    // so the condition leaves only those made by a create index statement. Each comes out as table
    // and index name, for example `comment(comment_topicId)`.
    auto rs = db->executeQuery("select tbl_name || '(' || name || ')' from sqlite_master "
                               "where type = 'index' and sql is not null order by rowid");
    while (rs && rs->next()) indexes.push_back(rs->stringForColumnIndex(0).value_or(""));
    // The order is that of creation, and the whole list must match. A new index has to be entered
    // at the place where it is created, and one that is dropped or renamed fails as well.
    EXPECT_EQ(indexes, (std::vector<std::string>{
                           "comment(comment_topicId)",
                           "image(image_topicId)",
                           "message_table(message_table_originate_id)",
                           "message_table(message_table_topic_time)",
                           "message_state_table(message_state_table_message_id)",
                           "message_state_table(message_state_table_terminate_id)",
                           "favorite_msg_table(favorite_msg_table_msg_id)",
                           "favorite_detail_table(favorite_detail_table_msg_id)",
                           "contact_table(contact_table_contact_id)",
                           "teacher_info_table(teacher_info_table_contact_id)",
                           "parent_info_table(parent_info_table_contact_id)",
                           "student_info_table(student_info_table_contact_id)",
                           "pubaccount_info_table(pubaccount_info_table_contact_id)",
                           "class_table(class_table_class_id)",
                           "class_member_table(class_member_table_member)",
                           "group_member_table(group_member_table_member)",
                           "tips_receivers_table(tips_receivers_message_index)",
                           "master_contact_table(master_contact_class_index)",
                           "master_received_message_table(master_received_message_list)",
                       }));
}

TEST_F(UserDatabaseSchemaTest, ThePastUsersDatabaseHoldsOnlyTbUsers) {
    // No user is set in this test: the handler has this database open on its own, apart from any
    // account's file.
    auto db = MISSQLiteHandler::handler()->publicDB();
    ASSERT_TRUE(db && db->isOpen());
    EXPECT_EQ(db->databasePath(), Utils::usersFilePath("user.sqlite"));
    // A single name in the list means that none of the 47 user tables may end up in this file.
    EXPECT_EQ(tableNames(*db), std::vector<std::string>{"tb_users"});
    auto rs = db->executeQuery("pragma table_info(tb_users)");
    // Each step forward reads one column in declared order. It is fatal on failure, because the
    // lines after it read from the current row.
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->stringForColumn("name"), "user_id");
    EXPECT_EQ(lower(*rs->stringForColumn("type")), "integer");
    // The user id alone is the key, so a user has at most one row here; `login_date` below is
    // outside the key.
    EXPECT_EQ(rs->intForColumn("pk"), 1);
    ASSERT_TRUE(rs->next());
    EXPECT_EQ(rs->stringForColumn("name"), "login_date");
    EXPECT_EQ(lower(*rs->stringForColumn("type")), "datetime");
    EXPECT_EQ(rs->intForColumn("pk"), 0);
    // No third row: the table has exactly these two columns.
    EXPECT_FALSE(rs->next());
}

TEST_F(UserDatabaseSchemaTest, ReopeningCreatesNothingNewAndKeepsTheRowsOfEveryTable) {
    auto store = MISSQLiteHandler::handler();
    store->setUserDBWithUserId(7);
    // One row goes in through the store and the next through plain SQL, so the check covers a
    // table with its own store method and one written directly.
    store->insertSplashWithURL(std::string("http://s/1.png"), std::string("http://s/a"), 7);
    ASSERT_TRUE(store->db()->executeUpdate("insert into forum (forumId) values (1)"));
    // Setting the same user again goes through the opening once more with the tables already
    // there. It must accept them as they are, neither failing on them nor emptying them.
    store->setUserDBWithUserId(7);
    // Still 47, the count of a fresh database, so the second opening added no table.
    EXPECT_EQ(tableNames(*store->db()).size(), 47u);
    auto forum = store->db()->executeQuery("select count(*) from forum");
    ASSERT_TRUE(forum && forum->next());
    // Exactly one row: 0 would mean that the table was made anew, and 2 that its content was
    // written twice.
    EXPECT_EQ(forum->intForColumnIndex(0), 1);
    // Read through the store after the second opening. `at` throws when the key is missing, so a
    // lost splash row fails the test instead of comparing with a default value.
    EXPECT_EQ(store->querySplashInfo().at("splashURL"), "http://s/1.png");
}

} // namespace
