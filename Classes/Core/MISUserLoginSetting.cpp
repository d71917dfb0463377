/*
 * Loads the remembered sign-ins into memory, splits them into two kinds and decides which kind
 * signed in last. Creating the shared instance runs that read, which reopens the connection of
 * MISUserLoginHandler; later writes go through the same handler and do not refresh the fields read
 * at the start. After resetAndClearDB() writes have no effect until another read reopens the
 * connection.
 */
#include "Core/MISUserLoginSetting.h"

#include "Core/MISSetting.h"
#include "Core/MISUserLoginHandler.h"
#include "Data/Contacts/MISLoginUserInfo.h"
#include "Platform/Singletons.h"
#include "Store/MISResultSet.h"

#include <mutex>
#include <vector>

// The factory takes the handler's creation lock while holding this one. The handler never calls
// back here, so the two locks are always taken in the same order.
std::shared_ptr<MISUserLoginSetting> MISUserLoginSetting::sharedSetting() {
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    return platform::Singletons::get<MISUserLoginSetting>([] {
        auto setting = std::make_shared<MISUserLoginSetting>();
        setting->readLastLoginUserInfoFromDB();
        return setting;
    });
}

void MISUserLoginSetting::setLoginUserInfo(std::shared_ptr<MISLoginUserInfo> info) {
    loginUserInfo_ = std::move(info);
    // Without a positive user id the record stays in memory only. A null record clears the field
    // and the insert ignores it.
    if (MISSetting::sharedSetting()->userId > 0)
        MISUserLoginHandler::shareUserLoginHandler()->insertUserLoginWithUserInfo(loginUserInfo_);
}

void MISUserLoginSetting::readLastLoginUserInfoFromDB() {
    auto handler = MISUserLoginHandler::shareUserLoginHandler();
    handler->readFromDB();

    // Rows arrive newest first, so the front of each list is the newest of its kind: roles 2, 3, 2
    // dated 300, 200, 100 give parents 300, 100 and students 200.
    std::vector<std::shared_ptr<MISLoginUserInfo>> parents;
    std::vector<std::shared_ptr<MISLoginUserInfo>> students;
    auto rs = handler->queryAllLoginUserInfo();
    while (rs && rs->next()) {
        auto info = MISLoginUserInfo::create();
        info->phoneNumber = rs->stringForColumn("phoneNumber").value_or("");
        info->userId = rs->longLongIntForColumn("userId");
        info->role = static_cast<int8_t>(rs->intForColumn("role"));
        info->lastLoginDate = rs->dateForColumn("lastLoginDate");
        (info->role == 2 ? parents : students).push_back(std::move(info));
    }
    if (rs) rs->close();

    // An empty list, also the outcome of a failed query, leaves the fields of its kind as they
    // were.
    if (!parents.empty()) {
        lastParentLoginUserInfo = parents.front();
        normalParentPhoneNumber = lastParentLoginUserInfo->phoneNumber;
    }
    if (!students.empty()) {
        lastStudentLoginUserInfo = students.front();
        studentPhoneNumber = lastStudentLoginUserInfo->phoneNumber;
    }

    // Students alone decide without a look at dates. With both kinds, student 200 against parent
    // 300 gives false, and 300 against 200 gives true.
    if (!students.empty() && parents.empty()) {
        isStudentLogin = true;
    } else {
        // Only a strictly later student sign-in wins; equal dates, or a side
        // without a record or a date, leave the parent kind.
        const auto& student = lastStudentLoginUserInfo;
        const auto& parent = lastParentLoginUserInfo;
        isStudentLogin = student && parent && student->lastLoginDate && parent->lastLoginDate &&
                         *student->lastLoginDate > *parent->lastLoginDate;
    }
    hasReadFromDB = true;
}

void MISUserLoginSetting::writeToDBWithUserLoginInfo(const std::shared_ptr<MISLoginUserInfo>& info) {
    MISUserLoginHandler::shareUserLoginHandler()->insertUserLoginWithUserInfo(info);
}

// Clears memory only: the table's rows and loginUserInfo_ stay.
void MISUserLoginSetting::resetSetting() {
    studentPhoneNumber.clear();
    studentPassword.clear();
    corrParentPhoneNumber.clear();
    corrParentPassword.clear();
    normalParentPhoneNumber.clear();
    normalParentPassword.clear();
    lastParentLoginUserInfo.reset();
    lastStudentLoginUserInfo.reset();
    isStudentLogin = false;
    hasReadFromDB = false;
}

void MISUserLoginSetting::resetAndClearDB() {
    resetSetting();
    MISUserLoginHandler::logout();
}
