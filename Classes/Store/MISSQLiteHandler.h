#pragma once
// The one gateway to the SQLite databases (the remembered sign-ins of
// MISUserLoginHandler aside): "user.sqlite", the device's list of past users
// (`publicDB`), and the database of the signed-in user (`db`, "<userId>.sqlite"),
// which holds everything kept about that user in 47 tables. Every query and update
// of every table is one method here, called on the main thread.
//
// Conventions every table operation keeps:
// - fixed SQL texts with "?" placeholders, arguments bound in order;
// - while no user database is open, every per-user operation is a no-op: updates
//   write nothing and queries yield no rows (nullptr, an empty array, 0 or "");
// - nothing is reported to the caller; a failed statement is logged by the
//   connection (error logging is on for both connections);
// - a batch (an operation taking an array) runs in one exclusive transaction,
//   one statement or upsert per item in order, with no rollback: a failed item is
//   logged and skipped, the rest commit (runBatch). Only a commit that fails is
//   rolled back (logged), so no later batch joins a transaction never committed.
//   A batch whose transaction cannot begin (another connection holds the file)
//   writes nothing: its writes are refused, never committed one by one;
// - a statement that finds a database damaged marks it: it takes no more writes and
//   is set aside at its next opening (MISDatabase::setSetsAsideDamagedFile).
#include "Platform/Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MISClassInfo;
class MISComment;
class MISDatabase;
class MISForum;
class MISForumTopic;
class MISNotice;
class MISResultSet;
class MISSQLValue;
class MISContactGroup;
class MISContactParentProtocol;
class MISContactParentProtocolParent;
class MISContactParentProtocolPubAccount;
class MISContactParentProtocolStudent;
class MISContactParentProtocolTeacher;
class MISContactStudentProtocolStudent;
class MISContactTeacherProtocolClass;
class MISContactTeacherProtocolGroup;
class MISContactTeacherProtocolParent;
class MISContactTeacherProtocolPubAccount;
class MISContactTeacherProtocolTeacher;
class MISContactUser;
class MISMasterClassGroup;
class MISMasterContact;
class MISMasterContactProtocol;
class MISMasterSchoolGroup;
class MISMutiIdentifyModel;
class MISNHEDModel;
class MISNoticeMessage;
class MISNoticeMessageProtocol;
class MISNoticeSendedMessage;
class MISPhoneBookContact;
class MISTeachInfo;
class MISMessage;
class MISTipsMessage;
class MISTipsMessageReceiver;
class MISTopic;
class SessionInfo;
enum class MISTopicReceiverType : int16_t;
class SchoolEcCodeInfo;

class MISSQLiteHandler {
public:
    static std::shared_ptr<MISSQLiteHandler> handler();
    MISSQLiteHandler();
    virtual ~MISSQLiteHandler();

    // ---- Gateway and database files (MISSQLiteHandler.cpp) -----------------

    // Closes the open user database, opens the one of `userId` and creates every
    // table; each opening appends one time-0 row to `last_message_time`. A statement
    // that first finds it damaged shows the alert of kUserDatabaseDamagedTitle and
    // kUserDatabaseDamagedText once (on the main loop, after the statement): the file is
    // set aside at the next start, which then asks for the password, as the sign-in to
    // keep was stored in that file.
    void setUserDBWithUserId(int64_t userId);
    static const char* const kUserDatabaseDamagedTitle;
    static const char* const kUserDatabaseDamagedText;
    // Drops the cached statements, closes the user database; `db` is nullptr after.
    void releaseUserDB();

    std::shared_ptr<MISDatabase> db() const { return db_; }
    void setDb(std::shared_ptr<MISDatabase> db);
    // "user.sqlite", opened (with `tb_users`) on first use and kept open.
    std::shared_ptr<MISDatabase> publicDB();
    void setPublicDB(std::shared_ptr<MISDatabase> db);
    void releasePublicDB();

    // The user with the newest login on this device; 0 when there is none.
    int64_t queryLastLoginUserId();
    // Records a successful login of `userId` now (one row per user).
    void insertLoginUserWithUserId(int64_t userId);

    // ---- Table creation, in opening order (MISSQLiteHandlerSchema.cpp) ------
    void createForumTables();
    void createSettingTables();
    void createMessageTables();
    void createContactTables();
    void createPhoneBookTables();
    void createEcCodeTables();
    void createTipsTables();
    void createMasterNoticeTables();
    void createSplashScreenTable();

    void createForumTable();
    void createTopicTable();
    void createCommentTable();
    void createImageURLTable();
    void createTopicNoticeTable();
    void createCommentNoticeTable();
    // Indexes on the topic id that a topic's comments and pictures are read and
    // deleted by (none unique, so files read the same with and without them).
    void createForumIndexes();

    // Indexes on the keys the contact, class and group upserts select by (none unique,
    // so files read the same with and without them).
    void createContactIndexes();
    // Indexes on the server id the duplicate checks look up, the conversation and
    // time the message pages read by, and the two keys of the delivery states (none
    // unique).
    void createMessageIndexes();

    void createTabelUser();
    void createTabelSetting();
    void createTabelTeachInfo();
    void createTableMutiIdentifySchoolInfo();

    void createTableParentClassPhoneBook();
    void createTableTeacherClassPhoneBook();
    void createTableTeacherClassPhoneBookContacts();
    // The classes each class-book entry belongs to; every opening gives an entry row
    // that has none (a file written before memberships were kept) the one of its
    // `class_id`.
    void createTableTeacherClassPhoneBookMembers();
    void createTableTeacherSchoolPhoneBook();
    void createTablePhoneBookUpdateTime();

    // ---- User, setting and identity tables (MISSQLiteHandlerUser.cpp) ------

    std::shared_ptr<MISResultSet> queryUser();
    std::shared_ptr<MISResultSet> querySetting();
    // Create the single row with its defaults, only when the table has none.
    void insertUserWithUserId(int64_t userId);
    void insertSettingWithUserId(int64_t userId);
    // Sets one column of the single row. `key` must name a column of the table
    // (case-insensitive); any other key is refused with a logged error.
    void updateUserValue(const MISSQLValue& value, std::string_view key);
    void updateSettingValue(const MISSQLValue& value, std::string_view key);
    // Whole-table replacements: delete, then the items in one batch.
    void insertTeacherInfos(const std::vector<std::shared_ptr<MISTeachInfo>>& infos);
    std::vector<std::shared_ptr<MISTeachInfo>> queryTeachInfo();
    void insertEcCodeInfos(const std::vector<std::shared_ptr<SchoolEcCodeInfo>>& infos);
    std::vector<std::shared_ptr<SchoolEcCodeInfo>> queryEcCodeInfos();
    // The identity chosen at sign-in, one row per signed-in user: `userId` is the
    // caller's current user (MISSetting's userId). The store never reaches for
    // MISSetting itself: creating it would open the last user's database in place
    // of the one the caller has open.
    void insertMutiIndetifyInfoWithModel(const std::shared_ptr<MISMutiIdentifyModel>& model, int64_t userId);
    // Always a model; with no row every field stays empty.
    std::shared_ptr<MISMutiIdentifyModel> queryMutiIdentifyModelWithUserId(int64_t userId);
    // `updatePBTime` of the last setting row; no text when there is none (or it is NULL).
    std::optional<std::string> queryPBUpdateTime();

    // ---- Phone book tables (MISSQLiteHandlerPhoneBook.cpp) -------------------
    // The last downloaded copy of each phone book, each entry with the day (yyyyMMdd
    // text) this device last invited the person, and the day each book was last
    // downloaded. The store keeps the day texts as given and compares nothing. Entry
    // batches replace whole rows ("replace into"). Invitation days read back as no
    // text for a NULL column and the empty text for no entry at all.
    //
    // The class book keeps one entry row per person (teacher_class_phonebook_contacts,
    // keyed by user id, `class_id` the class written last) and one membership per
    // class and person (teacher_class_phonebook_members): a person listed in several
    // classes is listed in each, and the invitation day is the person's, whichever
    // class lists them. An entry row goes with the person's last membership.

    // One transaction; a class row per item, in order.
    void insertTeacherPBWithClassesInfo(const std::vector<std::shared_ptr<MISClassInfo>>& classes);
    void insertTeacherPBClassWithClassId(int64_t classId, const std::string& className);
    // One transaction; an entry of the class per item, in order.
    void insertTeacherPBWithClassWithWithClassId(int64_t classId,
                                                 const std::vector<std::shared_ptr<MISPhoneBookContact>>& contacts);
    // The person's entry row, replaced whole, and the membership in the class.
    void insertTeacherPBClassMemberWithClassId(int64_t classId, const std::shared_ptr<MISPhoneBookContact>& contact);
    // The person's day, when the person is listed in that class.
    void updateTeacherClassPBClassId(int64_t classId, int64_t contactId, const std::string& inviteTime);
    // The person's day; the class does not narrow it, so a person listed anew in
    // another class keeps it across that class's download.
    std::optional<std::string> getInviteTimeTeacherClassPBClassId(int64_t classId, int64_t contactId);
    // Storage order.
    std::shared_ptr<MISResultSet> queryAllTeacherClassesPB();
    // The members of the class, by user id, each row with the class's id as class_id.
    std::shared_ptr<MISResultSet> queryTeacherClassPBContactsWithClassId(int64_t classId);
    // The class row only: its members stay.
    void deleteTeacherClassPBClassWithClassId(int64_t classId);
    // The person's membership in the class, then the entry row when no class lists
    // the person any more.
    void deleteTeacherClassPBContactWithClassId(int64_t classId, int64_t contactId);
    // Every membership in the class, then the entry rows no class lists any more.
    void deleteTeacherClassPBContactWithClassId(int64_t classId);
    // The whole class book: classes, entries and memberships.
    void deleteTeacherClassPB();
    void deleteTeacherClassPBAllClasses();
    void deleteTeacherClassPBAllClassContacts();

    void insertTeacherCampusPBWithSchoolContacts(const std::vector<std::shared_ptr<MISPhoneBookContact>>& contacts);
    void insertTeacherCampusPBWithContact(const std::shared_ptr<MISPhoneBookContact>& contact);
    void updateTeacherCampusPBContactId(int64_t contactId, const std::string& inviteTime);
    std::optional<std::string> getInviteTimeTeacherCampusPBWithContactId(int64_t contactId);
    std::shared_ptr<MISResultSet> queryAllTeacherCampusPB();
    void deleteTeacherCampusPBContactWithContactId(int64_t contactId);
    void deleteTeacherCampusPB();

    void insertPatentClassPBWithContacts(const std::vector<std::shared_ptr<MISPhoneBookContact>>& contacts);
    // An entry (despite the name), with its role.
    void insertParentClassPBWithContactId(const std::shared_ptr<MISPhoneBookContact>& contact);
    void updatePatentClassPBContactId(int64_t contactId, const std::string& inviteTime);
    std::optional<std::string> getInviteTimePatentClassPBWithContactId(int64_t contactId);
    std::shared_ptr<MISResultSet> queryAllParentClassPB();
    void deleteParentClassPBContactWithContactId(int64_t contactId);
    void deleteParentClassPB();

    // The download day of a book, by the key its screen gives it: 0 the class list,
    // 1 the school book, 2 the parent class book, a class id that class's entries (so
    // a class numbered 0, 1 or 2 shares its day). One row per key.
    void updatePhonebookWithClassId(int64_t classId, const std::string& updateTime);
    // The empty text when the key has no row (or a NULL day).
    std::string getUpdateTimeWithClassId(int64_t classId);

    // ---- Contact tables (MISSQLiteHandlerContacts.cpp) ----------------------
    // A contact row per user id (`contact_id`), kept one by the upsert, with the
    // relation id in `contact_server_id`; a details row per user id in the table of
    // its kind. Upserts select by the key, then update the row or insert one. Details
    // rows are never deleted: a contact that comes back finds its old details.

    // Upsert of the person's contact row on `contact_id`: all 16 columns, the alias
    // included, `logic_delete` 0.
    void insertContactWithContact(const std::shared_ptr<MISContactUser>& contact);
    // Batches of person records (any of the three contact list bodies), one upsert per
    // record. The stored friend state is the server's, except that a state of 1
    // becomes 3 (a friend to greet) when isPush is set, the record is not preset and
    // the contact data handler holds no live friend under that user id (held, not
    // soft-deleted, state 1). A parent's row carries the child's picture.
    void insertContactWithContactTeacherProtocolTeachers(
        const std::vector<std::shared_ptr<MISContactTeacherProtocolTeacher>>& teachers, bool isPush);
    void insertContactWithContactTeacherProtocolTeachers(
        const std::vector<std::shared_ptr<MISContactParentProtocolTeacher>>& teachers, bool isPush);
    void insertContactWithContactTeacherProtocolParents(
        const std::vector<std::shared_ptr<MISContactTeacherProtocolParent>>& parents, bool isPush);
    void insertContactWithContactTeacherProtocolParents(
        const std::vector<std::shared_ptr<MISContactParentProtocolParent>>& parents, bool isPush);
    void insertContactWithContactTeacherProtocolStudents(
        const std::vector<std::shared_ptr<MISContactParentProtocolStudent>>& students, bool isPush);
    void insertContactWithContactTeacherProtocolStudents(
        const std::vector<std::shared_ptr<MISContactStudentProtocolStudent>>& students, bool isPush);
    // Public accounts: friend state 0, sex and level 0, no verification text, phone or
    // birthday, the name again as alias.
    void insertContactWithContactTeacherProtocolPubAccounts(
        const std::vector<std::shared_ptr<MISContactTeacherProtocolPubAccount>>& pubAccounts);
    void insertContactWithContactParentProtocolPubAccounts(
        const std::vector<std::shared_ptr<MISContactParentProtocolPubAccount>>& pubAccounts);
    // A whole family-side list as a merge: public accounts with their details,
    // teachers, parents and students with theirs (isPush off).
    void insertContactWithContactParentProtocol(const MISContactParentProtocol& body);

    std::shared_ptr<MISResultSet> queryContactWithContactId(int64_t contactId);
    std::shared_ptr<MISResultSet> queryContactWithContactServerId(int64_t relaId);
    std::shared_ptr<MISResultSet> queryAllContact();
    void updateContactWithAlias(const std::string& alias, int64_t contactId);
    void updateContactWithFriendState(int64_t state, int64_t contactId);
    // The contact row only; its details and member rows stay.
    void deleteContactWithContactId(int64_t contactId);
    void deletePublicAccountWithContactId(int64_t contactId);
    void deleteAllContacts();
    // The details rows (teacher, parent, student, public account) of user ids that have
    // no contact row: after a full list replaced the contacts, what hung on those gone.
    void deleteDetailsOfAbsentContacts();
    // Stale marks: `contact_type` becomes minus its absolute value.
    void updateContactAsOldWithContactId(int64_t contactId);
    void updateAllContactsAsOld();
    // The user id of the first contact with that phone number and role (type code);
    // 0 when none. Without a role, teachers (1).
    int64_t queryContactIdWithMobile(const std::string& mobile, int64_t role);
    int64_t queryContactIdWithMobile(const std::string& mobile);
    // The alias of the first contact with that phone number: no text when its alias
    // is NULL, the empty text when no contact has the number.
    std::optional<std::string> queryContactAliassWithMobile(const std::string& mobile);

    // Details: upserts on `contact_id`; a list is stored with each item followed by "||".
    void insertTeacherInfosWithContactTeacherProtocolTeachers(
        const std::vector<std::shared_ptr<MISContactTeacherProtocolTeacher>>& teachers);
    void insertTeacherInfosWithContactTeacherProtocolTeachers(
        const std::vector<std::shared_ptr<MISContactParentProtocolTeacher>>& teachers);
    void insertTeacherInfoWithHonorInfo(const std::optional<std::string>& honorInfo,
                                        const std::vector<std::string>& teacherClassInfos, bool teacherVisible,
                                        int64_t contactId);
    std::shared_ptr<MISResultSet> queryTeacherInfoWithContactId(int64_t contactId);
    std::shared_ptr<MISResultSet> queryAllTeacherInfo();
    void insertParentInfosWithContactTeacherProtocolParents(
        const std::vector<std::shared_ptr<MISContactTeacherProtocolParent>>& parents);
    void insertParentInfosWithContactTeacherProtocolParents(
        const std::vector<std::shared_ptr<MISContactParentProtocolParent>>& parents);
    void insertParentInfoWithContactId(int64_t contactId, int64_t childId, const std::string& childAvatarURL,
                                       const std::optional<std::string>& childName, int8_t childSex,
                                       const std::optional<std::string>& childBirthday,
                                       const std::vector<std::string>& childClassInfos, bool childVisible);
    std::shared_ptr<MISResultSet> queryParentInfoWithContactId(int64_t contactId);
    // `studentID` is both the contact id and the student id of the row.
    void insertStudentInfosWithContactTeacherProtocolStudents(
        const std::vector<std::shared_ptr<MISContactParentProtocolStudent>>& students);
    void insertStudentInfosWithContactTeacherProtocolStudents(
        const std::vector<std::shared_ptr<MISContactStudentProtocolStudent>>& students);
    void insertStudentInfoWithContactId(int64_t contactId, int64_t studentId, const std::string& studentAvatarURL,
                                        const std::string& studentName, int8_t studentSex,
                                        const std::string& studentBirthday,
                                        const std::vector<std::string>& studentClassInfos, bool studentVisible,
                                        const std::optional<std::string>& studentHonorInfo);
    std::shared_ptr<MISResultSet> queryStudentInfoWithContactId(int64_t contactId);
    void insertPubInfosWithContactParentProtocolPubAccounts(
        const std::vector<std::shared_ptr<MISContactParentProtocolPubAccount>>& pubAccounts);
    void insertPubInfosWithContactTeacherProtocolPubAccounts(
        const std::vector<std::shared_ptr<MISContactTeacherProtocolPubAccount>>& pubAccounts);
    void insertPubInfoWithPubAccountID(int64_t pubAccountID, int8_t pubAccountVisible);
    std::shared_ptr<MISResultSet> queryPublicAccountInfoWithContactId(int64_t contactId);

    // ---- Class and custom-group tables (MISSQLiteHandlerClasses.cpp) --------
    // A row per class (`class_id`, kept one by the upsert) and per custom group
    // (`group_id`, the key), and a member row per (class or group, member user id).
    // Member upserts only add or revive members; a member the server no longer lists
    // stays until every member row is deleted.

    // Per class: upsert of its row, then of a member row per id of `classUserIDs`.
    void insertClassWithContactTeacherProtocolClasses(
        const std::vector<std::shared_ptr<MISContactTeacherProtocolClass>>& classes);
    void insertClassWithClassId(int64_t classId, const std::string& className);
    void insertClassMemberWithClassId(int64_t classId, int64_t contactId);
    void insertClassMemberWithClassId(int64_t classId, const std::vector<int64_t>& contactIds);
    std::shared_ptr<MISResultSet> queryAllClass();
    std::shared_ptr<MISResultSet> queryClassMembersWithClassId(int64_t classId);
    void deleteClassWithClassId(int64_t classId);
    void deleteAllClasses();
    void deleteAllClasseMembers();

    // Per group: upsert of its row, then of a member row per id of `groupUserIDs`.
    void insertGroupWithContactTeacherProtocolGroups(
        const std::vector<std::shared_ptr<MISContactTeacherProtocolGroup>>& groups);
    // A group already stored only gets the new name and `logic_delete` 0.
    void insertGroupWithGroupId(int64_t groupId, const std::string& groupName);
    void insertGroupMemberWithGroupId(int64_t groupId, int64_t contactId);
    void insertGroupMemberWithGroupId(int64_t groupId, const std::vector<std::shared_ptr<MISContactUser>>& users);
    void insertGroupMemberWithGroupId(int64_t groupId, const std::vector<int64_t>& contactIds);
    void updateGroupWithGroupId(int64_t groupId, const std::string& groupName);
    std::shared_ptr<MISResultSet> queryAllGroups();
    std::shared_ptr<MISResultSet> queryGroupMembersWithGroupId(int64_t groupId);
    // The member rows of that contact: one per custom group holding it.
    std::shared_ptr<MISResultSet> queryGroupMemberWithUserId(int64_t contactId);
    // The stored group with its id and name; nullptr when there is none.
    std::shared_ptr<MISContactGroup> qureyGroupWithGroupId(int64_t groupId);
    void deleteGroupMemberwithContactId(int64_t contactId);
    void deleteGroupMemberwithGroupId(int64_t groupId);
    void deleteGroupWithGroupId(int64_t groupId);
    void deleteAllGroups();
    void deleteAllGroupMembers();
    // Several batches as one: `items` run inside one exclusive transaction that every
    // batch they call joins, committed once at the end (the batch convention above).
    // A contact list is replaced or merged whole this way, never left half written.
    // True only when all of it was kept: false when a statement of it failed (the rest
    // is committed all the same), when the transaction it began could not be committed
    // (then nothing of it is kept) or could not begin (then nothing of it is written),
    // or when no user database is open. Inside an open
    // transaction, whose commit decides the rest, true when none of its statements failed.
    bool runInOneTransaction(const std::function<void()>& items);

    // ---- Forum tables (MISSQLiteHandlerForum.cpp) ----------------------------
    // Forums, topics with their comments and picture links, and the topic and comment
    // notices. Models come back as new objects; queries answer in pages whose size the
    // caller gives (bound, never written into the statement).

    // Every stored forum, in storage order.
    std::vector<std::shared_ptr<MISForum>> queryForums();
    // The forum list the server sent in place of the stored one, in one transaction
    // (an empty list leaves none).
    void insertIntoForumWithForums(const std::vector<std::shared_ptr<MISForum>>& forums);
    // A cover chosen on the device; the next forum list brings the server's link back.
    void updateForum(int64_t forumId, const std::string& backgroundImage);
    // The comment lock of the topic's forum; 0 (open) when the topic or forum is not stored.
    int32_t queryForumCommentLimitWithTopicId(int64_t topicId);
    // The lock of the forum's last row; 0 when there is none.
    int32_t queryForumCommentLimitWithForumId(int64_t forumId);
    // The forum of the topic; 0 when the topic is not stored.
    int64_t queryForumIdWithTopicId(int64_t topicId);

    // The topic's row, then each of its comments (stamped with the topic's id) and
    // one picture row per link pair. Comments and pictures not in the model stay, but
    // for comments older than the newest the topic keeps.
    void insertIntoTopicWithTopic(const std::shared_ptr<MISForumTopic>& topic);
    // The topic, then its pictures, comments and comment notices; its topic notice stays.
    void deleteForumTopicWithId(int64_t topicId);
    void deleteImagesWithTopicId(int64_t topicId);
    void deleteCommentsWithTopicId(int64_t topicId);
    // Topics read back carry their comments (lowest id first) and picture links; their
    // forumId, imgCount and oper read 0. nullptr when the topic is not stored.
    std::shared_ptr<MISForumTopic> queryTopicWithId(int64_t topicId);
    // Pages of topics, highest id first: the newest `limit`, the next `limit` below a
    // topic id, and the range between two ids (both included), of a forum or an author.
    std::vector<std::shared_ptr<MISForumTopic>> queryTopicsWithForumId(int64_t forumId, int32_t limit);
    std::vector<std::shared_ptr<MISForumTopic>> queryTopicsWithAuthor(int64_t author, int32_t limit);
    std::vector<std::shared_ptr<MISForumTopic>> queryTopicsWithMinIdForumIdLimit(int64_t minId, int64_t forumId,
                                                                                 int32_t limit);
    std::vector<std::shared_ptr<MISForumTopic>> queryTopicsWithMinIdAuthorLimit(int64_t minId, int64_t author,
                                                                                int32_t limit);
    std::vector<std::shared_ptr<MISForumTopic>> queryTopicsWithMaxIdMinIdForumId(int64_t maxId, int64_t minId,
                                                                                 int64_t forumId);
    std::vector<std::shared_ptr<MISForumTopic>> queryTopicsWithMaxIdMinIdAuthor(int64_t maxId, int64_t minId,
                                                                                int64_t author);
    // Replaces the comment of the same id; `oper` is not stored. A topic keeps its
    // newest comments only (MISForumTopic::kMaxComments by id): storing a topic or a
    // comment lets the older ones go.
    void insertIntoCommentWithComment(const std::shared_ptr<MISComment>& comment);
    void deleteCommentWithId(int64_t commentId);
    // The topic's comments (the newest it keeps), lowest id first.
    std::vector<std::shared_ptr<MISComment>> queryCommentsWithTopicId(int64_t topicId);
    // nullptr when the comment is not stored.
    std::shared_ptr<MISComment> queryCommentWithId(int64_t commentId);
    // Replaces the picture row of the same link.
    void insertIntoImgURLWith(const std::string& imgURL, const std::string& thumbURL, int64_t topidId);
    // The topic's picture and thumbnail links in storage order; a NULL link reads "".
    std::vector<std::string> queryImagesWithTopicId(int64_t topicId);
    std::vector<std::string> queryThumbImagesWithTopicId(int64_t topicId);

    // Notices. A stored notice, also one stored again under its key, is unread. Both
    // return whether the notice is in the store now.
    bool insertTopicNoticeWithNotice(const std::shared_ptr<MISNotice>& notice);
    // The notice under its `replyID`, then a comment made from it: its id the notice's
    // `commentID`, or the `replyID` when that is 0.
    bool insertCommentNoticeWithNotice(const std::shared_ptr<MISNotice>& notice);
    std::vector<std::shared_ptr<MISNotice>> queryUnReadTopicNotices();
    // Comment notices, newest first: the unread ones, the newest `limit` of all, and the
    // next `limit` older than a date (none for no date).
    std::vector<std::shared_ptr<MISNotice>> queryUnReadCommentNotices();
    std::vector<std::shared_ptr<MISNotice>> queryCommentNoticesWithLimit(int32_t limit);
    std::vector<std::shared_ptr<MISNotice>> queryCommentNoticesWithMinDate(std::optional<platform::Date> date,
                                                                           int32_t limit);
    int64_t queryCommentUnReadNoticesCountWithForumId(int64_t forumId);
    void markCommentNoticesAsRead();
    void clearCommentNoticeAsReadWithForumId(int64_t forumId);
    // Deletes the forum's topic notices (they are not kept as read).
    void clearTopicNoticeAsReadWithForumId(int64_t forumId);
    void clearAllCommentNotices();
    // Deletes the forum's comment notices, read or not.
    void clearCommentNoticesWithForumId(int64_t forumId);
    void deleteCommentNoticeWithTopicId(int64_t topicId);

    // ---- Chat tables (MISSQLiteHandlerChat.cpp) -----------------------------
    // Conversations (topic_table, with the receivers of several-receiver ones in
    // topic_receiver_table), messages (message_table) with one delivery state per
    // receiver (message_state_table), the cloud-history sessions and the newest
    // message time. Result sets are read by column name; times are real seconds.

    // Conversations.
    std::shared_ptr<MISResultSet> queryAllTopic();
    // Inserts the conversation (title, receiver id, receiver type, creation time; not
    // pinned, no unread messages) and answers its new topic_id; 0 when no row was added.
    int64_t insertTopicWithTopic(const std::shared_ptr<MISTopic>& topic);
    void updateTopicWithNameTopicId(const std::string& name, int64_t topicId);
    void updateTopicWithUnReadCount(int32_t count, int64_t topicId);
    void updateTopicWithIsTop(bool isTop, int64_t topicId);
    // Renames the conversation and gives it another receiver and type (a
    // several-contacts conversation becoming a custom group's).
    void updateTopicWithName(const std::string& name, int64_t receiverId, MISTopicReceiverType receiverType,
                             int64_t topicId);
    // Every conversation whose receiver is receiverId gets the name.
    void updateTopicWithNameReceiverId(const std::string& name, int64_t receiverId);
    // The conversation row only: its receivers and messages stay.
    void deleteTopicWithTopicId(int64_t topicId);
    void insertTopicReceiverInfoWithTopicId(int64_t topicId, int64_t receiverId);
    void deleteTopicReceiverInfoWithTopicId(int64_t topicId);
    // Removes the receiver from every conversation.
    void deleteTopicReceiverInfoWithReceiverId(int64_t receiverId);
    // `topic_receiver_uid` of the conversation's receiver rows, in storage order.
    std::shared_ptr<MISResultSet> queryReceiverWithTopicId(int64_t topicId);

    // Messages. Stores the message and answers the message_id of the row that holds
    // it: for a non-zero server id already stored, that row's (only its message_uid
    // becomes the message's, no row is added); else the new row's. 0 when nothing
    // could be stored.
    int64_t insertMessageWithMessage(const std::shared_ptr<MISMessage>& message);
    bool isExistMessageWithMessageOriginateID(int64_t originateId);
    std::shared_ptr<MISResultSet> queryMessageWithOriginateId(int64_t originateId);
    // The rows with that server id from that sender: a first row means the message is
    // stored already.
    std::shared_ptr<MISResultSet> queryMessageWithOriginateId(int64_t originateId, int64_t sendId);
    // Every message of the conversation, in no order.
    std::shared_ptr<MISResultSet> queryMessageWithTopicId(int64_t topicId);
    // A page of at most 10 messages of the conversation, newest first, after skipping
    // `from` of them.
    std::shared_ptr<MISResultSet> queryMessageWithTopicId(int64_t topicId, int32_t from);
    // Pictures of the conversation, newest first.
    std::shared_ptr<MISResultSet> queryImageMessageWithTopicId(int64_t topicId);
    void updateMessageWithMsgId(int64_t msgId, int64_t originateId, platform::Date recvTime);
    void updateMessageWithReplyState(int32_t replyState, const std::string& replyContent, int64_t msgId);
    // The row only; its state rows go with deleteMessageStateWithMsgId.
    void deleteMessageWithMsgId(int64_t msgId);
    // Deletes the conversation's messages beyond its `keep` newest (by time, then row
    // id), with their state rows.
    void deleteMessageWithTopicId(int64_t topicId, int64_t keep);
    // Files the stored message into a conversation (a message kept without one until
    // its sender became known).
    void updateMessageWithTopicId(int64_t topicId, int64_t msgId);
    // `message_topic_id` of the message; 0 when there is none.
    int64_t queryTopicIdWithMessageId(int64_t msgId);
    // "select LAST_INSERT_ROWID() ": one row, read column 0.
    std::shared_ptr<MISResultSet> queryLastInsertRowID();

    // Delivery states, one row per receiver of an own message.
    std::shared_ptr<MISResultSet> queryMessageStateWithMsgId(int64_t msgId);
    void insertMessageStateWithMsgId(int64_t msgId, int64_t terminateId, int64_t receiverId, int32_t msgState);
    // The receiver's row of the message gets the terminate id and the state.
    void updateMessageWithMsgState(int32_t msgState, int64_t sessionId, int64_t msgId, int64_t receiverId);
    // Every receiver row of the message gets the terminate id and the state.
    void updateMessageWithMsgState(int32_t msgState, int64_t sessionId, int64_t msgId);
    // Every row with that terminate id gets the state, whatever its message.
    void updateMessageWithMsgState(int32_t msgState, int64_t sessionId);
    void deleteMessageStateWithMsgId(int64_t msgId);
    // `message_id` of the first state row with that terminate id; 0 when there is none.
    int64_t queryMessageIdWithSessionId(int64_t sessionId);

    // The newest message time the conversation list has seen: one row appended per
    // opening (time 0), updates set every row, the first row counts.
    void insertLastMessageTimeWithTime(platform::Date time);
    void updateLastMessageTimeWithTime(platform::Date time);
    // The first row's time; 1970-01-01 00:00:00 UTC when there is none.
    platform::Date queryLastMessageTime();

    // Cloud-history sessions, identified by index and type together. The table holds
    // no user: the sessions read back belong to `userId`, the signed-in user.
    // Deletes every session, then inserts the given ones in one batch, in order.
    void insertMessageSyncSessionWithSessions(const std::vector<std::shared_ptr<SessionInfo>>& sessions);
    void insertMessageSyncSessionWithSessionInfo(const std::shared_ptr<SessionInfo>& session);
    // Links the stored session of that index and type to the session's topicId.
    void updateMessageSyncSessionWithSessionInfo(const std::shared_ptr<SessionInfo>& session);
    // The first session linked to the conversation; nullptr when none is.
    std::shared_ptr<SessionInfo> querySessionWithTopicId(int64_t topicId, int64_t userId);
    // Every stored session, in storage order.
    std::vector<std::shared_ptr<SessionInfo>> querySessions(int64_t userId);

    // ---- Favourites tables (MISSQLiteHandlerFavorites.cpp) ------------------
    // Folders, saved copies of chat messages and the links between them. Folder and
    // link rows carry a pending mark (`action`): the operation code of a change the
    // server has not acknowledged (4 rename, 5 delete a folder, 6 add, 7 remove a
    // message), 0 once it has. Inserts are plain: a second one adds a second row.

    void insertFavoriteInfoWithFavoriteId(int64_t favoriteId, const std::string& name, bool preset, int8_t action);
    void updateFavoriteWithFavoriteId(int64_t favoriteId, const std::string& name, int8_t action);
    void updateFavoriteWithFavoriteId(int64_t favoriteId, int8_t action);
    void deleteFavoriteWithFavoriteId(int64_t favoriteId);
    // The folders shown: every row but those deleted on the device, storage order.
    std::shared_ptr<MISResultSet> queryFavorite();
    // The folders with a pending mark.
    std::shared_ptr<MISResultSet> queryFavoriteSYN();
    // The rows of that id, whatever their mark.
    std::shared_ptr<MISResultSet> queryFavoriteWithFavoriteId(int64_t favoriteId);

    // A saved message: its server id, owner flag (0 own, 1 a contact's), the other
    // party with the avatar and alias it had, content type, content, time (none:
    // NULL) and voice length.
    void insertFavoriteMessageWithMsgId(int64_t msgId, int32_t userFlag, int64_t contactId,
                                        const std::string& avatarURL, const std::string& alias, int16_t type,
                                        const std::string& content, std::optional<platform::Date> recvTime,
                                        int32_t length);
    std::shared_ptr<MISResultSet> queryFavoriteMessage();
    std::shared_ptr<MISResultSet> queryFavoriteMessageWithMsgId(int64_t msgId);
    void deleteFavoriteMessageWithMsgId(int64_t msgId);

    void insertFavoriteDetailWithFavoriteId(int64_t favoriteId, int64_t msgId, int8_t action);
    // Changes the mark of an existing link only.
    void updateFavoriteDetailWithFavoriteId(int64_t favoriteId, int64_t msgId, int8_t action);
    // The same, only while the link's mark is `pending`: an acknowledgement settles the
    // change it answers, not one made after it was sent.
    void updateFavoriteDetailWithFavoriteId(int64_t favoriteId, int64_t msgId, int8_t action, int8_t pending);
    void deleteFavoriteDetailWithFavoriteId(int64_t favoriteId, int64_t msgId);
    // The acknowledged removal of a message from a folder: deletes the link unless the
    // message was added to the folder again since (mark 6).
    void deleteRemovedFavoriteDetailWithFavoriteId(int64_t favoriteId, int64_t msgId);
    // Every link of the folder; the saved messages stay.
    void deleteFavoriteDetailWithFavoriteId(int64_t favoriteId);
    // The links shown: every row but those removed on the device, storage order.
    std::shared_ptr<MISResultSet> queryFavoriteDetail();
    // The links with a pending mark.
    std::shared_ptr<MISResultSet> queryFavoriteDetailSYN();
    std::shared_ptr<MISResultSet> queryFavoriteDetailWithFavoriteId(int64_t favoriteId, int64_t msgId);
    // The links shown of one saved message: the folders that hold it.
    std::shared_ptr<MISResultSet> queryFavoriteDetailWithMsgId(int64_t msgId);

    // ---- Sent text-notice tables (MISSQLiteHandlerTips.cpp) -----------------
    // The teacher's text notices as the notice query server lists them (session type
    // 4), each with the number of receivers it had in the list, and one row per
    // receiver of a notice, keyed by (notice, mobile, role) and linked to the contact
    // with that number and role (user_id 0 for none). Nothing deletes a receiver.

    // Stores a parsed sent-notice list with its receivers, in one transaction; an
    // empty list starts none.
    virtual void insertTipsWithNoticeMessages(const std::vector<std::shared_ptr<MISTipsMessage>>& messages);
    // Replaces the notice's row whole, then upserts its receivers; the connection's
    // last inserted row id after these writes (0 when none can be read).
    int64_t insertTipsWithTipMessage(const std::shared_ptr<MISTipsMessage>& message);
    // One upsert per receiver, in order; no transaction of its own.
    void insertNoticeMessageReceivers(const std::vector<std::shared_ptr<MISTipsMessageReceiver>>& receivers,
                                      int64_t messageId);
    // The row of the notice with this receiver's mobile and role gets the contact's
    // user id; without one a row is added.
    void insertNoticeMessageReceiver(const std::shared_ptr<MISTipsMessageReceiver>& receiver, int64_t messageId);
    // Sent notices (session type 4 with at least one receiver), newest time first, at
    // most `limit`, each with its receivers. A lastMsgId above 0 takes only the notices
    // whose id is below it (the next page); 0 the newest.
    std::vector<std::shared_ptr<MISTipsMessage>> querySendedNoticeMessageWithLastMsgId(int64_t lastMsgId,
                                                                                      int32_t limit);
    // The notice's receivers in storage order.
    std::vector<std::shared_ptr<MISTipsMessageReceiver>> queryReceiversWithMessageId(int64_t messageId);
    // Notices of session type 4 without receivers, paged as the sent ones, without
    // receivers.
    std::vector<std::shared_ptr<MISTipsMessage>> queryReceivedNoticeMessageWithLastMsgId(int64_t lastMsgId,
                                                                                        int32_t limit);
    // Notices of the session type, paged as the sent ones, without receivers.
    std::vector<std::shared_ptr<MISTipsMessage>> queryTipsWithLastMsgId(int64_t lastMsgId, int8_t sessionType,
                                                                        int32_t limit);
    // queryTipsWithLastMsgId of session type 4.
    std::vector<std::shared_ptr<MISTipsMessage>> queryNoticeTipsWithLastMsgId(int64_t lastMsgId, int32_t limit);
    // The notice's row only; its receivers stay.
    void deleteTipMessageWithMsgId(int64_t msgId);

    // ---- School notice tables (MISSQLiteHandlerNotices.cpp) ----------------
    // Sent notices with the composer's drafts, and received notices, of every
    // identity the teacher used. `zuqId` is the current identity's service user id
    // (MISSetting::currentZuqId()), which the caller reads at the moment of the call:
    // it fills `sender` of sent rows and drafts and `zuqId` of received rows, and
    // scopes the queries. Kinds are 1 notice, 2 homework, 4 evaluation. Lists come
    // newest `createtime` first.

    // A sent-list page: at most `limit` rows of the kind.
    std::vector<std::shared_ptr<MISNoticeSendedMessage>> queryMasterMessagesWithLimit(int32_t limit, int8_t modelType,
                                                                                     int64_t zuqId);
    // The same, of the rows whose id is below `miniId`.
    std::vector<std::shared_ptr<MISNoticeSendedMessage>>
    queryMasterMessagesWithMiniId(int64_t miniId, int32_t limit, int8_t modelType, int64_t zuqId);
    // Every row of the kind with minId <= id <= maxId.
    std::vector<std::shared_ptr<MISNoticeSendedMessage>>
    querySendedNoticeMessagesWithMaxId(int64_t maxId, int64_t minId, int8_t modelType, int64_t zuqId);
    // A page of the sent list from the server, one replace per item (nothing for none).
    void insertMasterMessageWithMessages(const std::vector<std::shared_ptr<MISNoticeSendedMessage>>& messages);
    // Replaces the row of the item, with its own `sender`, `hiddentag` 0.
    void insertIntoMasterMessageWithMessage(const std::shared_ptr<MISNoticeSendedMessage>& message);
    // The composer's item (sender `zuqId`, scheduled time in whole milliseconds);
    // for a draft also its pictures, voice (none: a NULL path) and receivers.
    void insertSendedNoticeMessageWithModel(const std::shared_ptr<MISNHEDModel>& model, int64_t zuqId);
    // A draft's pictures, pairing each thumbnail with the picture at the same
    // position (nothing when either list is empty; unpaired entries are left out).
    void insertNoticeDraftWithMessageId(int64_t messageId, const std::vector<std::string>& thumbPaths,
                                        const std::vector<std::string>& imagePaths);
    // One picture row, replaced by its picture path.
    void insertNoticeDraftWithMessageId(int64_t messageId, const std::string& thumbPath, const std::string& imagePath);
    // The draft's voice row; no path stores NULL.
    void insertNoticeDraftWithMessageId(int64_t messageId, const std::optional<std::string>& voicePath,
                                        int32_t voiceLength);
    // Adds a receivers row: every save of a draft adds one, the last one counts.
    void insertNoticeDraftWithMessageId(int64_t messageId, int8_t messageType, const std::string& receiverIds);
    struct NoticeDraftImages {
        std::vector<std::string> thumbPaths; // in storage order
        std::vector<std::string> imgPaths;   // in storage order
    };
    NoticeDraftImages queryNoticeDraftImagesWithMessageId(int64_t messageId);
    struct NoticeDraftVoice {
        std::string voicePath;
        int32_t voiceLength = 0;
    };
    // The first voice row; none without a row or with a NULL path.
    std::optional<NoticeDraftVoice> queryNoticeDraftVoiceWithMessageId(int64_t messageId);
    // The receiver ids of the draft's last receivers row; "" without one.
    std::string queryNoticeDraftReceiverIdsWithMessageId(int64_t messageId);
    // The server's deletion results (one-entry maps, notice id → result text): each
    // notice the server deleted (result 0) is deleted here too, in one transaction.
    void deleteSendedNoticeMessageWithSendedIds(const std::vector<std::map<std::string, std::string>>& results,
                                                int64_t zuqId);
    // The identity's row of that id; for a draft also its picture, voice and
    // receivers rows.
    void deleteSendedNoticeMessageWithSendedMessageId(int64_t messageId, bool isDraft, int64_t zuqId);
    // The draft tables hold no sender: `sender` takes no part in these deletions.
    void deleteNoticeDraftImagesWithMessageId(int64_t messageId, int64_t sender);
    void deleteNoticeDraftVoiceWithMessageId(int64_t messageId, int64_t sender);
    void deleteNoticeDraftReceiverIdsWithMessageId(int64_t messageId, int64_t sender);
    // Replaces the item's row (all but `hiddentag`); the row id of the statement.
    int64_t insertMasterTipsWithTips(const std::shared_ptr<MISNoticeSendedMessage>& message);

    // Received notices carry a read mark (`unRead`, 1 unread). Storing an item
    // marks it unread when it is new and keeps the mark of one stored before; only
    // updateUnReadWithNoticeMessageId marks an item read.
    // The received lists hold what their rows and the message tab show, one line of each
    // item: an item's `content` is the start of its text, as much as a line of it reads
    // (Utils::shownTextBytes of kShownLineLength), read from the file no further, however
    // long the text; the store keeps the text whole, and the item's detail comes whole
    // from the server. Every other field is the row's.
    std::vector<std::shared_ptr<MISNoticeMessage>> queryAllReceivedMasterMessages(int64_t zuqId);
    std::vector<std::shared_ptr<MISNoticeMessage>> queryReceivedMasterMessagesWithLimit(int32_t limit,
                                                                                        int8_t modelType,
                                                                                        int64_t zuqId);
    std::vector<std::shared_ptr<MISNoticeMessage>>
    queryReceivedMasterMessagesWithMiniId(int64_t miniId, int32_t limit, int8_t modelType, int64_t zuqId);
    std::vector<std::shared_ptr<MISNoticeMessage>>
    queryReceivedNoticeMessagesWithMaxId(int64_t maxId, int64_t minId, int8_t modelType, int64_t zuqId);
    // A page of a received list from the server, one store per item (nothing for none).
    void insertReceivedMasterMessageWithMessages(const std::vector<std::shared_ptr<MISNoticeMessage>>& messages,
                                                 int64_t zuqId);
    void insertReceivedMasterMessageWithMessage(const std::shared_ptr<MISNoticeMessage>& message, int64_t zuqId);
    // A pushed item, stored only when it is addressed to `zuqId`.
    void insertReceivedMasterMessageWithProtocol(const std::shared_ptr<MISNoticeMessageProtocol>& message,
                                                 int64_t zuqId);
    void deleteReceivedNoticeMessageWithReceivedIds(const std::vector<std::map<std::string, std::string>>& results,
                                                    int64_t zuqId);
    void deleteReceivedNoticeMessageWithReceivedId(int64_t messageId, int64_t zuqId);
    // Marks the item read, whatever identity stored it.
    void updateUnReadWithNoticeMessageId(int64_t messageId);
    // Every received row of the identity (sign-out).
    void deleteMasterReceivedMessageTable(int64_t zuqId);
    // Every received row of every identity.
    void clearMasterReceivedMessageTable();
    // Stores the item as insertReceivedMasterMessageWithMessage does; the row id of the statement.
    int64_t insertReceivedMasterTipsWithTips(const std::shared_ptr<MISNoticeMessage>& message, int64_t zuqId);

    // ---- Notice recipient tree tables (MISSQLiteHandlerNoticeTree.cpp) ------
    // Schools, their groups and the groups' members. The rows carry the identity
    // they belong to, but the keys (school_id, class_id) do not, so the tables hold
    // one tree: a rewrite empties the rows of every identity.

    // Replaces the whole stored tree with the schools of `contacts` under `zuqId`,
    // in one transaction together with the emptying: an interrupted rewrite keeps
    // the old tree. A group's position in its school's list becomes its class_index.
    void insertMasterContacts(const std::shared_ptr<MISMasterContactProtocol>& contacts, int64_t zuqId);
    // The school row, then its groups in order.
    void insertMasterSchoolWithSchool(const std::shared_ptr<MISMasterSchoolGroup>& school, int64_t zuqId);
    // The group row (replaced by class_id), then one member row per member.
    void insertMasterClass(const std::shared_ptr<MISMasterClassGroup>& group, int64_t schoolId, int64_t zuqId,
                           int64_t index);
    // Adds a member row: a member of two groups has a row in each.
    void insertMasterContact(const std::shared_ptr<MISMasterContact>& contact, int64_t classId, int64_t zuqId);
    // Every row of the three tables, all identities (rewrite and sign-out).
    void deleteNoticeContactsTable();
    void deleteMasterSchool();
    void deleteMasterClasses();
    void deleteMasterContacts();
    // Rows of the identity: schools in storage order, a school's groups by
    // class_index, a group's members in storage order.
    std::shared_ptr<MISResultSet> queryAllMasterSchoolsWithZUQId(int64_t zuqId);
    std::shared_ptr<MISResultSet> queryAllMasterClassesWithSchoolId(int64_t schoolId, int64_t zuqId);
    std::shared_ptr<MISResultSet> queryAllMasterContactsWithClassId(int64_t classId, int64_t zuqId);
    // senderName of the identity's first school row; "" without one.
    std::string masterNoticeSenderName(int64_t zuqId);
    // The school's row.
    std::shared_ptr<MISResultSet> queryMasterSchoolMembersWithSchoolId(int64_t schoolId, int64_t zuqId);

    // ---- Owed changes table (MISSQLiteHandlerOwedChanges.cpp) ---------------
    // What the account owes the server of changes whose answers were lost or are still out
    // (MISOwedChanges): one row per key with its value text, read back in the order the
    // rows were first written.
    void createOwedChangeTable();
    // The row of the key, written anew: it goes last in the order.
    void replaceOwedChangeWithKey(const std::string& key, const std::string& value);
    // The row of the key takes the value where it stands in the order (last when new).
    void updateOwedChangeWithKey(const std::string& key, const std::string& value);
    void deleteOwedChangeWithKey(const std::string& key);
    void deleteAllOwedChanges();
    // (key, value) of the first `limit` rows whose value holds at most `maxValueBytes`
    // bytes, oldest first; NULL reads as the empty text.
    std::vector<std::pair<std::string, std::string>> queryOwedChanges(size_t limit, size_t maxValueBytes);

    // ---- Splash table (MISSQLiteHandlerSplash.cpp) -------------------------
    // Replaces the row of `userId` (the caller's current user, MISSetting's userId)
    // with the two links.
    void insertSplashWithURL(const std::optional<std::string>& splashURL,
                             const std::optional<std::string>& activityURL, int64_t userId);
    // "splashURL" and "activityURL" of the first row; empty when there is no row.
    std::map<std::string, std::string> querySplashInfo();

private:
    // One statement on the user database; false (and nothing run) while none is open.
    bool update(std::string_view sql, const std::vector<MISSQLValue>& args);
    bool update(std::string_view sql);
    // One query on the user database; nullptr while none is open or when it fails.
    std::shared_ptr<MISResultSet> query(std::string_view sql, const std::vector<MISSQLValue>& args);
    std::shared_ptr<MISResultSet> query(std::string_view sql);
    // The batch convention: `items` run inside one exclusive transaction of the user
    // database and commit whatever succeeded. Batches never nest: inside an open
    // transaction the items join it. With no user database open the items still run
    // (their statements are no-ops) and no transaction is begun. Answers whether all of
    // it was kept, as runInOneTransaction says.
    bool runBatch(const std::function<void()>& items);
    // The records of the received list's rows (selected with an empty `content`), each
    // with the start of its text.
    std::vector<std::shared_ptr<MISNoticeMessage>> receivedLines(const std::shared_ptr<MISResultSet>& rows);
    // One received item, its read mark untouched; a row that holds its text already
    // keeps it rather than taking it again.
    void storeReceived(int64_t zuqId, int64_t id, int32_t type, int32_t homeworkType, const std::string& senderName,
                       const std::string& receiverName, const std::string& createtime, int32_t contentType,
                       const std::string& content, int32_t isReceiptNum, int64_t receiverid);
    // One comment row, replacing the row of its id.
    void replaceComment(const MISComment& comment);
    // Lets the topic's comments older than the newest it keeps go.
    void keepNewestCommentsOfTopic(int64_t topicId);

    std::shared_ptr<MISDatabase> db_;
    std::shared_ptr<MISDatabase> publicDB_;
};
