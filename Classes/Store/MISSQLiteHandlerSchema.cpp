// The tables of the user database. Every opening runs all of these creators, in
// this order, with "create table if not exists"; tables are never altered, so a
// file written by an older layout keeps its columns.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISDatabase.h"

// ---- Forum ----------------------------------------------------------------------

void MISSQLiteHandler::createForumTables() {
    createForumTable();
    createTopicTable();
    createCommentTable();
    createImageURLTable();
    createTopicNoticeTable();
    createCommentNoticeTable();
    createForumIndexes();
}

void MISSQLiteHandler::createForumTable() {
    update("create table if not exists forum (forumId integer, forumName text, lastSpeaker integer, "
           "lastSpeakerName text, lastSpeakerAvatarURL text, lastContent text, backgroundImage text, "
           "role integer, userId integer, commentLimit integer)");
}

void MISSQLiteHandler::createTopicTable() {
    update("create table if not exists topic (topicId integer primary key, forumId integer, type integer, "
           "author integer, authorName text, authorURL text, content text, time real)");
}

void MISSQLiteHandler::createCommentTable() {
    update("create table if not exists comment (commentId integer primary key, topicId integer, author integer, "
           "authorName text, replyID integer, replier integer, replyName, content text, time real)");
}

void MISSQLiteHandler::createImageURLTable() {
    update("create table if not exists image (topicId integer, thumbUrl text, imgUrl text primary key)");
}

void MISSQLiteHandler::createTopicNoticeTable() {
    update("create table if not exists topicNotice (forumId integer, topicId integer primary key, "
           "unRead integer default 1)");
}

void MISSQLiteHandler::createCommentNoticeTable() {
    update("create table if not exists commentNotice (commentId integer, commentAuthorId integer, "
           "commentAuthorName text, followerId integer, followerName text, followerAvatarURL text, "
           "forumId integer, topicId integer, topicWithGfx integer, topicContent text, "
           "replyId integer primary key, content text, date real, unRead integer default 1)");
}

void MISSQLiteHandler::createForumIndexes() {
    // Every topic read completes itself with its comments and pictures by topic id,
    // and a topic's deletion removes them by it: without an index each page of ten
    // topics scans both tables twenty times. Columns and keys stay as they are.
    update("create index if not exists comment_topicId on comment (topicId)");
    update("create index if not exists image_topicId on image (topicId)");
}

// ---- User, setting and identity ------------------------------------------------------

void MISSQLiteHandler::createSettingTables() {
    createTabelUser();
    createTabelSetting();
    createTabelTeachInfo();
    createTableMutiIdentifySchoolInfo();
}

void MISSQLiteHandler::createTabelUser() {
    update("create table if not exists user (userId integer primary key, loginDate real, "
           "phoneNumber text default '', password text default '', sid text default '', "
           "userName text default '', exp integer default 0, level integer default 0, sex integer default 0, "
           "signature text default '', avatarURL text default '', birthday real default '', "
           "role integer default 0, childName text default '', childSex integer default 0, "
           "childClassInfo text default '', relation integer default 0, isAutoLogin integer default 0, "
           "splashURL text default '', expireTime real, isDataAvailabe integer default 0, "
           "isRegisterUser integer default 0, lastReceivedMsgID integer default 0)");
}

void MISSQLiteHandler::createTabelSetting() {
    update("create table if not exists setting (userId integer primary key, notifySoundId integer default 0, "
           "notifyTime integer default 4294967295, fontSizeType integer default 1, "
           "isFilterConfirmMsg integer default 0, bAddFriendCheck integer default 0, "
           "bTeacherPhoneShow integer default 0, bSearchPhoneCheck integer default 0, "
           "isSpeakerMode integer default 1, isHiden integer default 0, isSyncFavorite integer default 0, "
           "hasOrderedPB integer default 0, updatePBTime text)");
}

void MISSQLiteHandler::createTabelTeachInfo() {
    update("create table if not exists teachInfo (leadClassName text default '', teachClassName text default '', "
           "subjectName text default '', schoolName text default '')");
}

void MISSQLiteHandler::createTableMutiIdentifySchoolInfo() {
    update("create table if not exists muti_schoolInfo_table (userId integer primary key, "
           "schoolId text default '', schoolName text default '', name text default '', mobile text default '', "
           "isAdmin integer default 0, eccode text default '', zuq_userId text default '')");
}

void MISSQLiteHandler::createEcCodeTables() {
    update("create table if not exists eccode_table (ec_code text default '', school_name text default '')");
}

// ---- Chat and favourites ---------------------------------------------------------------

void MISSQLiteHandler::createMessageTables() {
    update("create table if not exists message_table (message_id integer PRIMARY KEY, "
           "message_originate_id integer, message_sender_id integer, message_topic_id integer, "
           "message_content text, message_content_type integer, message_receive_time datetime, "
           "message_audio_len integer, message_reply_state integer, message_reply_content text, "
           "message_uid text default '')");
    update("create table if not exists message_state_table (message_id integer, message_terminate_id integer, "
           "message_receiver_user_id integer, message_state integer)");
    update("create table if not exists topic_table (topic_id integer PRIMARY KEY, topic_name text, "
           "topic_receiver_id integer, topic_receiver_type integer, topic_create_time datetime, "
           "topic_is_top integer default 0, topic_unread_count integer default 0)");
    update("create table if not exists topic_receiver_table (topic_id integer, topic_receiver_uid integer)");
    update("create table if not exists favorite_table (favorite_id integer, favorite_name text, "
           "favorite_prsete integer, favorite_detail_upload_action integer)");
    update("create table if not exists favorite_msg_table (favorite_msg_id integer, "
           "favorite_msg_user_flag integer, favorite_msg_contact_id integer, favorite_msg_avatar text, "
           "favorite_msg_alias text, favorite_msg_content_type integer, favorite_msg_content text, "
           "favorite_msg_time datetime, favorite_msg_audio_len integer)");
    update("create table if not exists favorite_detail_table (favorite_id integer, favorite_msg_id integer, "
           "favorite_detail_upload_action integer)");
    update("create table if not exists message_sync_session_table (message_sync_session_index integer, "
           "message_sync_session_type integer, message_sync_session_topic_id integer)");
    update("create table if not exists last_message_time (last_message_time datetime)");
    createMessageIndexes();
    // A kept message is found by its server id, in its own table and among a folder's
    // links, once for each message removed: without these, emptying a folder of a
    // thousand messages scans both tables a thousand times.
    update("create index if not exists favorite_msg_table_msg_id on favorite_msg_table (favorite_msg_id)");
    update("create index if not exists favorite_detail_table_msg_id on favorite_detail_table "
           "(favorite_msg_id, favorite_id)");
    // One row per opening: the conversation list reads the first (oldest) row, and
    // updates set every row at once.
    insertLastMessageTimeWithTime(platform::Date::dateWithTimeIntervalSince1970(0));
}

void MISSQLiteHandler::createMessageIndexes() {
    // Every received message is first looked up by its server id (and sender), a
    // conversation is read page by page newest first, and delivery states are found
    // by message and by terminate id: without these each of those scans its table.
    update("create index if not exists message_table_originate_id on message_table (message_originate_id)");
    update("create index if not exists message_table_topic_time on message_table "
           "(message_topic_id, message_receive_time)");
    update("create index if not exists message_state_table_message_id on message_state_table (message_id)");
    update("create index if not exists message_state_table_terminate_id on message_state_table "
           "(message_terminate_id)");
}

// ---- Contacts, classes and custom groups ------------------------------------------------

void MISSQLiteHandler::createContactTables() {
    update("create table if not exists group_table (group_id integer primary key, group_name text, "
           "logic_delete integer default 0)");
    update("create table if not exists group_member_table (group_id integer, group_member_id integer, "
           "logic_delete integer default 0)");
    update("create table if not exists contact_table (contact_id integer, contact_server_id integer, "
           "contact_name text, contact_pinyin_name text, contact_sex integer, contact_aliass text, "
           "contact_friend_state integer, contact_preset integer, contact_verify text, contact_level integer, "
           "contact_phone_number text, contact_signature text, contact_student_birthday text, "
           "contact_avatar text, contact_type integer, logic_delete integer default 0)");
    update("create table if not exists class_table (class_id integer, class_name text, "
           "logic_delete integer default 0)");
    update("create table if not exists class_member_table (class_id integer, class_member_id integer, "
           "logic_delete integer default 0)");
    update("create table if not exists teacher_info_table (contact_id integer, teacher_honor text, "
           "teacher_class_info text, teacher_info_visible integer, logic_delete integer default 0)");
    update("create table if not exists parent_info_table (contact_id integer, child_id integer, "
           "child_avatar text, child_name text, child_sex integer, child_birthday text, child_class_info text, "
           "child_info_visible integer, logic_delete integer default 0)");
    update("create table if not exists student_info_table (contact_id integer, student_id integer, "
           "student_avatar text, student_name text, student_sex integer, student_birthday text, "
           "student_class_info text, student_info_visible integer, student_honorInfo text, "
           "logic_delete integer default 0)");
    update("create table if not exists pubaccount_info_table (contact_id integer, "
           "pubaccount_info_visible integer)");
    createContactIndexes();
}

void MISSQLiteHandler::createContactIndexes() {
    // Every contact, details, class and member upsert first selects its row by these
    // keys, and the contact rebuild reads the details of each person by contact_id:
    // without an index each of those scans its table, and a sync of thousands of
    // contacts turns quadratic. Columns and keys stay as they are.
    update("create index if not exists contact_table_contact_id on contact_table (contact_id)");
    update("create index if not exists teacher_info_table_contact_id on teacher_info_table (contact_id)");
    update("create index if not exists parent_info_table_contact_id on parent_info_table (contact_id)");
    update("create index if not exists student_info_table_contact_id on student_info_table (contact_id)");
    update("create index if not exists pubaccount_info_table_contact_id on pubaccount_info_table (contact_id)");
    update("create index if not exists class_table_class_id on class_table (class_id)");
    update("create index if not exists class_member_table_member on class_member_table (class_id, class_member_id)");
    update("create index if not exists group_member_table_member on group_member_table (group_id, group_member_id)");
}

// ---- Phone books --------------------------------------------------------------------------

void MISSQLiteHandler::createPhoneBookTables() {
    createTableParentClassPhoneBook();
    createTableTeacherClassPhoneBook();
    createTableTeacherClassPhoneBookContacts();
    createTableTeacherClassPhoneBookMembers();
    createTableTeacherSchoolPhoneBook();
    createTablePhoneBookUpdateTime();
}

void MISSQLiteHandler::createTableParentClassPhoneBook() {
    update("create table if not exists parent_class_phonebook (user_id integer primary key default '', "
           "user_name text default '', mobile text default '', flag integer default '', pinyin text default '', "
           "thumb text default '', inviteTime text default '', role integer default '')");
}

void MISSQLiteHandler::createTableTeacherClassPhoneBook() {
    update("create table if not exists teacher_class_phonebook (class_id integer primary key default '', "
           "class_name text default '')");
}

void MISSQLiteHandler::createTableTeacherClassPhoneBookContacts() {
    update("create table if not exists teacher_class_phonebook_contacts (class_id integer default '', "
           "user_id integer primary key default '', user_name text default '', mobile text default '', "
           "flag integer default '', pinyin text default '', thumb text default '', inviteTime text default '')");
}

void MISSQLiteHandler::createTableTeacherClassPhoneBookMembers() {
    // The entry table is keyed by the person alone, so it cannot say that a person is
    // listed in two classes; the memberships can. Files written before they were kept
    // hold entries without one: each gets the class its row names, so every list
    // stored then is still listed. Entries with a membership are left alone, so a
    // person dropped from the class its row names stays dropped.
    update("create table if not exists teacher_class_phonebook_members (class_id integer, user_id integer, "
           "primary key (class_id, user_id))");
    update("insert or ignore into teacher_class_phonebook_members (class_id, user_id) "
           "select class_id, user_id from teacher_class_phonebook_contacts "
           "where user_id not in (select user_id from teacher_class_phonebook_members)");
}

void MISSQLiteHandler::createTableTeacherSchoolPhoneBook() {
    update("create table if not exists teacher_school_phonebook (user_id integer primary key default '', "
           "user_name text default '', mobile text default '', flag integer default '', pinyin text default '', "
           "thumb text default '', inviteTime text default '')");
}

void MISSQLiteHandler::createTablePhoneBookUpdateTime() {
    update("create table if not exists phonebook_updateTime (class_id integer primary key default '', "
           "updateTime text default '')");
}

// ---- Sent text notices --------------------------------------------------------------------

void MISSQLiteHandler::createTipsTables() {
    update("create table if not exists tips_table (message_id integer PRIMARY KEY, message_author text, "
           "message_authorName text, message_content text, message_session_type integer, "
           "message_messageType integer, message_receive_time datetime, message_receivers integer)");
    update("create table if not exists tips_receivers_table (message_id integer, user_id integer, "
           "message_receiveMobile text, message_receiveRole integer)");
    // Each receiver of a stored list is looked up by its notice, and a notice's
    // receivers are read by it.
    update("create index if not exists tips_receivers_message_index on tips_receivers_table(message_id)");
}

// ---- School notices and their recipient tree -------------------------------------------------

void MISSQLiteHandler::createMasterNoticeTables() {
    update("create table if not exists master_school_table (zuqId integer default '', "
           "school_id integer primary key default '', school_name text default '', isMaster integer default 0, "
           "senderName text default '', logic_delete integer default 0)");
    update("create table if not exists master_class_table (zuqId integer default '', school_id integer default '', "
           "class_id integer primary key default '', class_name text default '', class_type integer default 0, "
           "class_index integer default 0, logic_delete integer default 0)");
    update("create table if not exists master_contact_table (zuqId integer default '', class_id integer default '', "
           "contact_id integer default '', children_id integer default '', contact_name text, "
           "contact_role integer, contact_avatar text, contact_pinyin_name text)");
    // The tree is rebuilt group by group, each asking for its members.
    update("create index if not exists master_contact_class_index on master_contact_table(class_id)");
    update("create table if not exists master_sended_message_table (sendMessageID integer primary key, "
           "type integer, homeworkType integer, sender integer, receiverName text, createtime text, "
           "contentType integer, content text, isReceiptNum integer, isSchedule integer, scheduleTime integer, "
           "systemType integer, isDraft integer default 0, hiddentag integer default 0)");
    update("create table if not exists master_notice_draft_receivers (sendMessageID integer, type integer, "
           "receiverids text)");
    update("create table if not exists master_notice_draft_image (sendMessageID integer, thumbPath text, "
           "imgPath text primary key)");
    update("create table if not exists master_notice_draft_voice (sendMessageID integer primary key, "
           "voicePath text, voiceLength integer)");
    update("create table if not exists master_received_message_table (zuqId integer, "
           "receiveMessageID integer primary key, type integer, homeworkType integer, senderName text, "
           "receiverName text, createtime text, contentType integer, content text, isReceiptNum integer, "
           "receiverid integer, unRead integer default 1)");
    // The received lists and the message tab read every column of their rows but the
    // text in the lists' order from here, never the rows: a text of megabytes lies in
    // the row's pages before the columns after it, and a sort of whole rows would carry
    // it through temporary files. Not unique, so files read the same with and without it.
    update("create index if not exists master_received_message_list on master_received_message_table (zuqId, type, "
           "createtime, receiveMessageID, homeworkType, senderName, receiverName, contentType, isReceiptNum, "
           "receiverid, unRead)");
}

// ---- Splash --------------------------------------------------------------------------------

void MISSQLiteHandler::createSplashScreenTable() {
    update("create table if not exists splash_screen_table (userId integer primary key, "
           "splashURL text default '', activityURL text default '')");
}
