/*
 * Runs the fixed SQL that keeps one row per phone number in a SQLite table. The shared instance
 * opens its connection and creates the table while it is being made, and queries and inserts then
 * go through the one `db` pointer. They test it first, so after resetDB() they do nothing until
 * readFromDB() sets a new connection.
 */
#include "Core/MISUserLoginHandler.h"

#include "Core/Utils.h"
#include "Data/Contacts/MISLoginUserInfo.h"
#include "Platform/Singletons.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

#include <mutex>

namespace {

constexpr char kCreateTable[] = "create table if not exists userLoginTable ("
                                "\tphoneNumber text  primary key default '',"
                                "\tuserId integer default 0,"
                                "\trole integer default '',"
                                "\tlastLoginDate real)";
constexpr char kQueryAll[] = "select * from  userLoginTable order by lastLoginDate desc";
// The primary key on phoneNumber makes `replace` overwrite: a second sign-in with the same number
// removes the old row and leaves one, with the new user id, role and date.
constexpr char kInsert[] =
    "replace into userLoginTable( phoneNumber , userId , role, lastLoginDate ) values (?,?,?,?)";
constexpr char kQueryParents[] = "select * from userLoginTable where role = 2  order by lastLoginDate desc";
constexpr char kQueryStudents[] = "select * from userLoginTable where role = 3  order by lastLoginDate desc";

} // namespace

// The lock spans lookup and creation, so simultaneous first calls run one after the other. It is
// not recursive: nothing that readFromDB() calls may come back here.
std::shared_ptr<MISUserLoginHandler> MISUserLoginHandler::shareUserLoginHandler() {
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    return platform::Singletons::get<MISUserLoginHandler>([] {
        auto handler = std::make_shared<MISUserLoginHandler>();
        handler->readFromDB();
        return handler;
    });
}

MISUserLoginHandler::MISUserLoginHandler() = default;

MISUserLoginHandler::~MISUserLoginHandler() {
    if (db) db->close();
}

void MISUserLoginHandler::readFromDB() {
    if (db) {
        db->close();
        db.reset();
    }
    db = MISDatabase::databaseWithPath(Utils::usersFilePath(kDatabaseName));
    // Both options are set before open(), so they already hold while the file is being opened.
    db->setLogsErrors(true);
    // Damaged, it would keep no login for good; a new one is filled by the next sign-ins.
    db->setSetsAsideDamagedFile(true);
    db->open();
    createUserLoginTable();
}

void MISUserLoginHandler::createUserLoginTable() {
    if (db) db->executeUpdate(kCreateTable);
}

std::shared_ptr<MISResultSet> MISUserLoginHandler::query(const char* sql) {
    return db ? db->executeQuery(sql) : nullptr;
}

std::shared_ptr<MISResultSet> MISUserLoginHandler::queryAllLoginUserInfo() { return query(kQueryAll); }

std::shared_ptr<MISResultSet> MISUserLoginHandler::queryParentLoginUserInfo() { return query(kQueryParents); }

std::shared_ptr<MISResultSet> MISUserLoginHandler::queryStudentLoginUserInfo() { return query(kQueryStudents); }

void MISUserLoginHandler::insertUserLoginWithUserInfo(const std::shared_ptr<MISLoginUserInfo>& info) {
    if (!db || !info) return;
    // Values bind by position, so their order must match the column list in kInsert.
    db->executeUpdate(kInsert, {info->phoneNumber, info->userId, info->role, info->lastLoginDate});
}

void MISUserLoginHandler::resetDB() {
    if (db) {
        // SQLite refuses a plain close while prepared statements are unfinalised, so the cached
        // ones go first.
        db->clearCachedStatements();
        db->close();
    }
    db.reset();
}

void MISUserLoginHandler::logout() { shareUserLoginHandler()->resetDB(); }
