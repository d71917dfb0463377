#pragma once
// The database of the sign-ins remembered on this device, "userLogin.sqlite" in
// the "Users" folder: one row per phone number in `userLoginTable`. It is a file
// of its own, apart from the store gateway and the per-user databases. Opened at
// creation (and again by MISUserLoginSetting's first read); once resetDB() has
// closed it, every statement here does nothing for the rest of the process.
#include <memory>

class MISDatabase;
class MISLoginUserInfo;
class MISResultSet;

class MISUserLoginHandler {
public:
    static constexpr char kDatabaseName[] = "userLogin.sqlite";

    // The one instance; its creation opens the database.
    static std::shared_ptr<MISUserLoginHandler> shareUserLoginHandler();
    MISUserLoginHandler();
    ~MISUserLoginHandler();
    MISUserLoginHandler(const MISUserLoginHandler&) = delete;
    MISUserLoginHandler& operator=(const MISUserLoginHandler&) = delete;

    // The connection; nullptr after resetDB().
    std::shared_ptr<MISDatabase> db;

    // Closes an open connection, then opens the file anew (error logging on) and
    // creates the table. A file that cannot be opened leaves a connection on which
    // every statement fails and is logged.
    void readFromDB();
    void createUserLoginTable();
    // Every row, newest login first; nullptr when there is no usable connection.
    std::shared_ptr<MISResultSet> queryAllLoginUserInfo();
    // Replaces the row of the record's phone number. Nothing without a record.
    void insertUserLoginWithUserInfo(const std::shared_ptr<MISLoginUserInfo>& info);
    // Rows of role 2 / role 3, newest first.
    std::shared_ptr<MISResultSet> queryParentLoginUserInfo();
    std::shared_ptr<MISResultSet> queryStudentLoginUserInfo();
    // Drops the cached statements and closes the connection; `db` is nullptr after.
    void resetDB();
    // resetDB() of the shared instance.
    static void logout();

private:
    std::shared_ptr<MISResultSet> query(const char* sql);
};
