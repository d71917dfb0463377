#include "Store/MISSQLiteHandler.h"

#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

#include "Core/Utils.h"
#include "Platform/RunLoop.h"
#include "Platform/ui/UIAlertView.h"
#include "Platform/Singletons.h"

namespace {
constexpr char kPublicDBName[] = "user.sqlite";
} // namespace

const char* const MISSQLiteHandler::kUserDatabaseDamagedTitle = "本地数据已损坏";
const char* const MISSQLiteHandler::kUserDatabaseDamagedText =
    "新的消息无法保存。请重新启动应用：损坏的数据会另存一旁，届时需要用密码重新登录，登录后消息将从服务器重新同步。";

std::shared_ptr<MISSQLiteHandler> MISSQLiteHandler::handler() {
    return platform::Singletons::get<MISSQLiteHandler>([] { return std::make_shared<MISSQLiteHandler>(); });
}

MISSQLiteHandler::MISSQLiteHandler() = default;

MISSQLiteHandler::~MISSQLiteHandler() {
    if (db_) db_->close();
    if (publicDB_) publicDB_->close();
}

// ---- The user database -------------------------------------------------------

void MISSQLiteHandler::setUserDBWithUserId(int64_t userId) {
    if (db_) {
        db_->close();
        db_.reset();
    }
    db_ = MISDatabase::databaseWithPath(Utils::usersFilePath(std::to_string(userId) + ".sqlite"));
    db_->setLogsErrors(true);
    // A damaged file (found so now, or by a statement of an earlier opening) or a folder
    // in its place is moved aside and a new one made, which the sign-in's sync fills
    // again. A file that cannot be opened at all stays in db_: every later statement
    // fails and is logged, and callers see empty results until the next opening.
    db_->setSetsAsideDamagedFile(true);
    // Found in the middle of a session, the damage leaves the lists empty and keeps
    // nothing new until the file is set aside, which only an opening does: the teacher is
    // told once to start the app again. Setting it aside under the running session
    // instead would pull the store from under everything that holds its row ids (the
    // messages awaiting their delivery reports, the conversations shown, the pull
    // cursor), and a reconnect may be hours away. What arrives meanwhile is not kept, so
    // it is not acknowledged either, and comes again after the start.
    db_->setDamageFoundHandler([] {
        platform::RunLoop::main().post([] {
            Utils::alertWithTitle(kUserDatabaseDamagedTitle, kUserDatabaseDamagedText, nullptr, std::string("确定"))
                ->show();
        });
    });
    db_->open();

    createForumTables();
    createSettingTables();
    createMessageTables();
    createContactTables();
    createPhoneBookTables();
    createEcCodeTables();
    createTipsTables();
    createMasterNoticeTables();
    createSplashScreenTable();
    createOwedChangeTable();
}

void MISSQLiteHandler::releaseUserDB() {
    if (db_) {
        db_->clearCachedStatements();
        db_->close();
    }
    db_.reset();
}

void MISSQLiteHandler::setDb(std::shared_ptr<MISDatabase> db) { db_ = std::move(db); }

// ---- The database of past users -------------------------------------------------

std::shared_ptr<MISDatabase> MISSQLiteHandler::publicDB() {
    if (!publicDB_) {
        publicDB_ = MISDatabase::databaseWithPath(Utils::usersFilePath(kPublicDBName));
        publicDB_->setLogsErrors(true);
        // Damaged, it would name no last user for good; a new one starts empty, and the
        // next sign-in writes its user again.
        publicDB_->setSetsAsideDamagedFile(true);
        publicDB_->open();
        publicDB_->executeUpdate("create table if not exists tb_users (user_id integer PRIMARY KEY, login_date datetime)");
    }
    return publicDB_;
}

void MISSQLiteHandler::setPublicDB(std::shared_ptr<MISDatabase> db) { publicDB_ = std::move(db); }

void MISSQLiteHandler::releasePublicDB() {
    if (publicDB_) {
        publicDB_->clearCachedStatements();
        publicDB_->close();
    }
    publicDB_.reset();
}

int64_t MISSQLiteHandler::queryLastLoginUserId() {
    auto rs = publicDB()->executeQuery("select user_id from tb_users order by login_date desc limit 1");
    if (rs && rs->next()) return rs->longLongIntForColumn("user_id");
    return 0;
}

void MISSQLiteHandler::insertLoginUserWithUserId(int64_t userId) {
    publicDB()->executeUpdate("replace into tb_users(user_id, login_date) values(?,?)",
                              {userId, platform::Date::now()});
}

// ---- Statement helpers of every table operation ---------------------------------

bool MISSQLiteHandler::update(std::string_view sql, const std::vector<MISSQLValue>& args) {
    return db_ && db_->executeUpdate(sql, args);
}

bool MISSQLiteHandler::update(std::string_view sql) { return update(sql, {}); }

std::shared_ptr<MISResultSet> MISSQLiteHandler::query(std::string_view sql, const std::vector<MISSQLValue>& args) {
    return db_ ? db_->executeQuery(sql, args) : nullptr;
}

std::shared_ptr<MISResultSet> MISSQLiteHandler::query(std::string_view sql) { return query(sql, {}); }

bool MISSQLiteHandler::runBatch(const std::function<void()>& items) {
    // Keep the connection that began the transaction, so the commit goes to it even
    // if an item were to switch databases.
    std::shared_ptr<MISDatabase> db = db_;
    if (!db) {
        items();
        return false;
    }
    // Kept whole only when no statement of it failed (a busy or damaged file, a full
    // disk refuse items one by one, and the commit of the rest still holds).
    const uint64_t failures = db->failedStatementCount();
    auto noneFailed = [&] { return db->failedStatementCount() == failures; };
    if (db->inTransaction() || db->refusesWrites()) {
        items();
        return noneFailed();
    }
    // No rollback: whatever succeeded commits, also when an item leaves by an exception.
    struct CommitOnExit {
        MISDatabase& db;
        bool began;
        ~CommitOnExit() {
            if (began) db.commit();
        }
        // Commits once, here instead of on exit, and answers whether it held.
        bool commitNow() {
            if (!began) return true;
            began = false;
            return db.commit();
        }
    };
    if (!db->beginTransaction()) {
        // Another connection holds the file (no busy wait is kept): run piece by piece,
        // the batch could be left half written, a rewrite emptied and never filled. It
        // writes nothing instead and says it was not kept; what it would keep comes again.
        struct RefuseWhile {
            MISDatabase& db;
            ~RefuseWhile() { db.setRefusesWrites(false); }
        } refusing{*db};
        db->setRefusesWrites(true);
        items();
        return false;
    }
    CommitOnExit commit{*db, true};
    items();
    return commit.commitNow() && noneFailed();
}

bool MISSQLiteHandler::runInOneTransaction(const std::function<void()>& items) { return runBatch(items); }
