// The signed-in user's own record: the single rows of `user` and `setting`, the
// teaching information, the chosen identity and the schools' EC codes.
#include "Store/MISSQLiteHandler.h"

#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"

#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Data/Contacts/MISTeachInfo.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// The columns a column update may name. The statement is built from these names
// only, never from the caller's text.
constexpr std::array<std::string_view, 23> kUserColumns = {
    "userId",     "loginDate",   "phoneNumber",    "password",       "sid",       "userName",
    "exp",        "level",       "sex",            "signature",      "avatarURL", "birthday",
    "role",       "childName",   "childSex",       "childClassInfo", "relation",  "isAutoLogin",
    "splashURL",  "expireTime",  "isDataAvailabe", "isRegisterUser", "lastReceivedMsgID"};

// The same kind of list for `setting`. A column added to the table must be added here too, with
// the array size, before updateSettingValue will write it.
constexpr std::array<std::string_view, 13> kSettingColumns = {
    "userId",           "notifySoundId",     "notifyTime",    "fontSizeType", "isFilterConfirmMsg",
    "bAddFriendCheck",  "bTeacherPhoneShow", "bSearchPhoneCheck", "isSpeakerMode", "isHiden",
    "isSyncFavorite",   "hasOrderedPB",      "updatePBTime"};

// Compares names without regard to ASCII case, as SQLite does for column names, so "userid"
// matches "userId". The cast to unsigned char is needed because std::tolower is undefined for
// negative char values, which bytes of UTF-8 text can be.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The statement that sets one column of the single row of `table`, built from the
// table's own spelling of the column; the empty text, with a logged error, when
// `key` names none of `columns`.
template <size_t N>
std::string columnUpdate(std::string_view table, const std::array<std::string_view, N>& columns,
                         std::string_view key) {
    // For the table "user" and the key "PHONENUMBER" this gives "update user set phoneNumber = ?";
    // the value itself is bound later by the caller.
    for (auto c : columns)
        if (sameName(c, key)) return "update " + std::string(table) + " set " + std::string(c) + " = ?";
    platform::log::error("MISSQLiteHandler", "update of " + std::string(table) + " refused: \"" + std::string(key) +
                                                 "\" is not a column of the table");
    return {};
}

// A value of the login reply kept raw, bound as what it is: text as text, a number
// as a number, a missing value or null as NULL.
MISSQLValue bindable(const MISMutiIdentifyModel::Value& value) {
    // Covers both an absent value and a JSON null, and must come first because the value is
    // dereferenced below.
    if (!value || value->is_null()) return nullptr;
    const auto& v = *value;
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>();
    // Tested before is_number_integer, which is true for unsigned numbers as well. The parser
    // keeps 42 as unsigned and -42 as signed, so both branches are in use.
    if (v.is_number_unsigned()) return static_cast<int64_t>(v.get<uint64_t>());
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_float()) return v.get<double>();
    // What remains, such as an array or an object, is stored as its JSON text: a list of 1 and 2
    // becomes [1,2].
    return v.dump();
}

// The reading side of bindable. Columns are read as text, so a value that was bound as a number
// comes back as text and not as a number; NULL comes back as an absent value.
MISMutiIdentifyModel::Value textOrNil(const std::optional<std::string>& text) {
    return text ? MISMutiIdentifyModel::textValue(*text) : nullptr;
}

} // namespace

std::shared_ptr<MISResultSet> MISSQLiteHandler::queryUser() { return query("select * from user"); }

std::shared_ptr<MISResultSet> MISSQLiteHandler::querySetting() { return query("select * from setting"); }

// Makes sure that `user` has its single row. The test is whether the table has a row at all, not
// whether it has one for this userId, so an existing row is kept as it is, with its own id.
void MISSQLiteHandler::insertUserWithUserId(int64_t userId) {
    auto rs = queryUser();
    bool exists = rs && rs->next();
    if (rs) rs->close();
    if (!exists) update("insert into user(userId) values(?)", {userId});
}

// Does for `setting` what insertUserWithUserId does for `user`: a row is added only while the
// table is empty.
void MISSQLiteHandler::insertSettingWithUserId(int64_t userId) {
    auto rs = querySetting();
    bool exists = rs && rs->next();
    if (rs) rs->close();
    if (!exists) update("insert into setting(userId) values(?)", {userId});
}

// Writes one column of the stored row. The row must already exist, through insertUserWithUserId,
// because an update of an empty table changes nothing. A key outside kUserColumns is logged and no
// statement is run.
void MISSQLiteHandler::updateUserValue(const MISSQLValue& value, std::string_view key) {
    // The tables hold one row, so no WHERE clause is needed.
    if (auto sql = columnUpdate("user", kUserColumns, key); !sql.empty()) update(sql, {value});
}

// Needs the row from insertSettingWithUserId in the same way. The "updatePBTime" written through
// here is what queryPBUpdateTime reads back.
void MISSQLiteHandler::updateSettingValue(const MISSQLValue& value, std::string_view key) {
    if (auto sql = columnUpdate("setting", kSettingColumns, key); !sql.empty()) update(sql, {value});
}

// Replaces the whole list instead of merging: the old rows are deleted first, so an empty `infos`
// leaves the table empty. Null entries are skipped.
void MISSQLiteHandler::insertTeacherInfos(const std::vector<std::shared_ptr<MISTeachInfo>>& infos) {
    update("delete from teachInfo");
    runBatch([&] {
        for (const auto& info : infos) {
            if (!info) continue;
            // No columns are named, so the four values go in by position and depend on the column
            // order of teachInfo. A change to that table's layout has to be matched here.
            update("insert into teachInfo values(?,?,?,?)",
                   {info->leadClassName, info->teachClassName, info->subjectName, info->schoolName});
        }
    });
}

// Reads columns by name, unlike the insert, and turns NULL into the empty text. No rows or a
// failed query give an empty list.
std::vector<std::shared_ptr<MISTeachInfo>> MISSQLiteHandler::queryTeachInfo() {
    std::vector<std::shared_ptr<MISTeachInfo>> infos;
    auto rs = query("select * from teachInfo");
    while (rs && rs->next()) {
        auto info = MISTeachInfo::create();
        info->leadClassName = rs->stringForColumn("leadClassName").value_or("");
        info->teachClassName = rs->stringForColumn("teachClassName").value_or("");
        info->subjectName = rs->stringForColumn("subjectName").value_or("");
        info->schoolName = rs->stringForColumn("schoolName").value_or("");
        infos.push_back(std::move(info));
    }
    return infos;
}

// Replaces all the codes, as insertTeacherInfos does with its rows; an empty list clears the
// table.
void MISSQLiteHandler::insertEcCodeInfos(const std::vector<std::shared_ptr<SchoolEcCodeInfo>>& infos) {
    update("delete from eccode_table");
    runBatch([&] {
        for (const auto& info : infos) {
            if (!info) continue;
            update("insert into eccode_table (ec_code, school_name) values (?,?)", {info->ecCode, info->schoolname});
        }
    });
}

std::vector<std::shared_ptr<SchoolEcCodeInfo>> MISSQLiteHandler::queryEcCodeInfos() {
    std::vector<std::shared_ptr<SchoolEcCodeInfo>> infos;
    auto rs = query("select * from  eccode_table");
    while (rs && rs->next()) {
        auto info = SchoolEcCodeInfo::create();
        info->ecCode = rs->stringForColumn("ec_code").value_or("");
        info->schoolname = rs->stringForColumn("school_name").value_or("");
        infos.push_back(std::move(info));
    }
    return infos;
}

void MISSQLiteHandler::insertMutiIndetifyInfoWithModel(const std::shared_ptr<MISMutiIdentifyModel>& model,
                                                       int64_t userId) {
    // No model (none chosen yet) stores an empty identity, as an empty model would.
    MISMutiIdentifyModel empty;
    const MISMutiIdentifyModel& m = model ? *model : empty;
    // The identity fields pass through bindable because they may hold text, a number or nothing,
    // and each is bound by its actual type. isAdmin is a plain value and is bound as a small
    // integer.
    update("replace into muti_schoolInfo_table (userId, schoolId, schoolName, name, mobile, isAdmin, eccode, "
           "zuq_userId) values (?,?,?,?,?,?,?,?)",
           {userId, bindable(m.schoolId), bindable(m.schoolName), bindable(m.name), bindable(m.mobile),
            static_cast<int8_t>(m.isAdmin), bindable(m.eccode), bindable(m.zuq_userId)});
}

// Returns a model in every case: when the user has no row, it is a newly created one with no field
// set from the database. Callers can't tell "none stored" from null and have to look at the
// fields.
std::shared_ptr<MISMutiIdentifyModel> MISSQLiteHandler::queryMutiIdentifyModelWithUserId(int64_t userId) {
    auto model = MISMutiIdentifyModel::create();
    auto rs = query("select * from  muti_schoolInfo_table where userId = ?", {userId});
    while (rs && rs->next()) {
        model->schoolId = textOrNil(rs->stringForColumn("schoolId"));
        model->schoolName = textOrNil(rs->stringForColumn("schoolname"));
        model->name = textOrNil(rs->stringForColumn("name"));
        model->mobile = textOrNil(rs->stringForColumn("mobile"));
        model->isAdmin = static_cast<int8_t>(rs->intForColumn("isadmin"));
        model->eccode = textOrNil(rs->stringForColumn("eccode"));
        model->zuq_userId = textOrNil(rs->stringForColumn("zuq_userid"));
    }
    return model;
}

// Gives no value both when `setting` has no row and when the column is NULL, so callers can't tell
// these apart.
std::optional<std::string> MISSQLiteHandler::queryPBUpdateTime() {
    std::optional<std::string> time;
    auto rs = querySetting();
    while (rs && rs->next()) time = rs->stringForColumn("updatePBTime");
    return time;
}
