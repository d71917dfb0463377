#pragma once
// The sign-ins remembered on this device, in memory: read from "userLogin.sqlite"
// once per process, then kept and changed by the sign-in screens, which prefill
// the phone number of the chosen login kind and keep what is typed per kind.
// Rows of role 2 are the parent kind; every other role counts as the student kind.
#include <memory>
#include <string>

class MISLoginUserInfo;

class MISUserLoginSetting {
public:
    // The one instance; its creation reads the remembered sign-ins.
    static std::shared_ptr<MISUserLoginSetting> sharedSetting();

    // Phone number of the student kind: the newest non-parent row at start, then
    // what the sign-in screen types.
    std::string studentPhoneNumber;
    std::string studentPassword;
    // Kept and reset; nothing else uses them.
    std::string corrParentPhoneNumber;
    std::string corrParentPassword;
    // Phone number of the parent kind: the newest parent row at start, then what
    // the sign-in screen types.
    std::string normalParentPhoneNumber;
    std::string normalParentPassword;
    // The last or chosen login kind is the student kind.
    bool isStudentLogin = false;

    const std::shared_ptr<MISLoginUserInfo>& loginUserInfo() const { return loginUserInfo_; }
    // Keeps the record and, while a user is signed in, remembers it.
    void setLoginUserInfo(std::shared_ptr<MISLoginUserInfo> info);

    // Newest row of role 2, and newest row of any other role.
    std::shared_ptr<MISLoginUserInfo> lastParentLoginUserInfo;
    std::shared_ptr<MISLoginUserInfo> lastStudentLoginUserInfo;
    // The database has been read in this process.
    bool hasReadFromDB = false;

    // Reopens the database and takes the newest sign-in of each kind from it.
    void readLastLoginUserInfoFromDB();
    // Remembers one sign-in: its phone number's row holds it from now on.
    void writeToDBWithUserLoginInfo(const std::shared_ptr<MISLoginUserInfo>& info);
    // Every text and both last sign-ins emptied, both flags off.
    void resetSetting();
    // resetSetting(), then the database is closed for the rest of the process
    // (its rows stay in the file).
    void resetAndClearDB();

private:
    std::shared_ptr<MISLoginUserInfo> loginUserInfo_;
};
