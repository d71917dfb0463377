#pragma once
// The one gateway to the SQLite databases (the remembered sign-ins of
// MISUserLoginHandler aside): "user.sqlite", the device's list of past users
// (`publicDB`), and the database of the signed-in user (`db`, "<userId>.sqlite"),
// which holds everything kept about that user in 45 tables. Every query and update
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
#include "Platform/Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MISDatabase;
class MISResultSet;
class MISSQLValue;
class MISMutiIdentifyModel;
class MISTeachInfo;
class MISTipsMessage;
class SchoolEcCodeInfo;

class MISSQLiteHandler {
public:
    static std::shared_ptr<MISSQLiteHandler> handler();
    MISSQLiteHandler();
    virtual ~MISSQLiteHandler();

    // ---- Gateway and database files (MISSQLiteHandler.cpp) -----------------

    // Closes the open user database, opens the one of `userId` and creates every
    // table; each opening appends one time-0 row to `last_message_time`.
    void setUserDBWithUserId(int64_t userId);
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

    void createTabelUser();
    void createTabelSetting();
    void createTabelTeachInfo();
    void createTableMutiIdentifySchoolInfo();

    void createTableParentClassPhoneBook();
    void createTableTeacherClassPhoneBook();
    void createTableTeacherClassPhoneBookContacts();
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

    // ---- Chat tables (MISSQLiteHandlerChat.cpp) -----------------------------
    void insertLastMessageTimeWithTime(platform::Date time);

    // ---- Sent text-notice tables (MISSQLiteHandlerTips.cpp) -----------------
    // Stores a parsed sent-notice list with its receivers, in one transaction.
    virtual void insertTipsWithNoticeMessages(const std::vector<std::shared_ptr<MISTipsMessage>>& messages);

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
    // (their statements are no-ops) and no transaction is begun.
    void runBatch(const std::function<void()>& items);

    std::shared_ptr<MISDatabase> db_;
    std::shared_ptr<MISDatabase> publicDB_;
};
