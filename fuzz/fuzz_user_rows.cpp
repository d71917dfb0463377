// Stored user rows from outside bytes: a user database (the store's own tables)
// whose user, setting, identity, teaching and EC-code rows hold values made from the
// fuzz bytes, of any SQLite type (a damaged file, one written by another layout),
// read back column by column with the getters and the store queries that the
// current user's loading uses, the stored password decrypted as it is on loading.
// No input may crash, hang or read out of bounds.
#include "Core/MISConfig.h"
#include "Core/Utils.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Data/Contacts/MISTeachInfo.h"
#include "Data/Contacts/SchoolEcCodeInfo.h"
#include "Store/MISDatabase.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLiteHandler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads typed values off the fuzz bytes; past the end every value is NULL.
class ValueSource {
public:
    ValueSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // One SQL value and the placeholder it binds to: "?" or "cast(? as blob)".
    MISSQLValue next(std::string& placeholder) {
        placeholder = "?";
        if (offset_ >= size_) return nullptr;
        switch (data_[offset_++] % 6) {
        case 0: return nullptr;
        case 1: return static_cast<int64_t>(take64());
        case 2: {
            const uint64_t bits = take64();
            double d;
            std::memcpy(&d, &bits, sizeof d); // NaN and infinities included
            return d;
        }
        case 3: { // a small signed number, as the flags and codes hold
            const std::string b = take(1);
            return static_cast<int64_t>(static_cast<int8_t>(b.empty() ? 0 : b[0]));
        }
        case 4: return take(length());
        default:
            placeholder = "cast(? as blob)";
            return take(length());
        }
    }

private:
    size_t length() { return offset_ < size_ ? data_[offset_++] : 0; }
    std::string take(size_t n) {
        n = std::min(n, size_ - offset_);
        std::string out(reinterpret_cast<const char*>(data_ + offset_), n);
        offset_ += n;
        return out;
    }
    uint64_t take64() {
        uint64_t v = 0;
        const std::string bytes = take(8);
        std::memcpy(&v, bytes.data(), bytes.size());
        return v;
    }

    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

// One row of `columns` values into `table`.
void insertRow(MISDatabase& db, ValueSource& source, const char* table, int columns) {
    std::string sql = std::string("insert into ") + table + " values (";
    std::vector<MISSQLValue> args;
    for (int i = 0; i < columns; ++i) {
        std::string placeholder;
        args.push_back(source.next(placeholder));
        sql += (i ? "," : "") + placeholder;
    }
    db.executeUpdate(sql + ")", args);
}

// The store, made once: an in-memory user database with the tables the loading reads.
MISSQLiteHandler& store() {
    static MISSQLiteHandler* handler = [] {
        auto* h = new MISSQLiteHandler;
        auto db = MISDatabase::databaseWithPath(":memory:");
        db->open();
        h->setDb(db);
        h->createSettingTables();
        h->createEcCodeTables();
        h->createSplashScreenTable();
        return h;
    }();
    return *handler;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MISSQLiteHandler& handler = store();
    MISDatabase& db = *handler.db();
    for (const char* table : {"user", "setting", "teachInfo", "muti_schoolInfo_table", "eccode_table",
                              "splash_screen_table"})
        db.executeUpdate(std::string("delete from ") + table);

    ValueSource source(data, size);
    insertRow(db, source, "user", 23);
    insertRow(db, source, "setting", 13);
    insertRow(db, source, "muti_schoolInfo_table", 8);
    insertRow(db, source, "splash_screen_table", 3);
    for (int i = 0; i < 3; ++i) {
        insertRow(db, source, "teachInfo", 4);
        insertRow(db, source, "eccode_table", 2);
    }

    // The user row, as the loading reads it.
    int64_t userId = 0;
    if (auto rs = handler.queryUser(); rs && rs->next()) {
        for (const char* text : {"phoneNumber", "userName", "signature", "avatarURL", "childName", "childClassInfo",
                                 "sid", "splashURL"})
            (void)rs->stringForColumn(text);
        if (auto stored = rs->stringForColumn("password"))
            (void)Utils::AES256DecryptWithCiphertext(*stored, MISConfig::kPasswordAESKey, MISConfig::kPasswordAESKey);
        userId = rs->longLongIntForColumn("userId");
        for (const char* number : {"sex", "exp", "level", "role", "childSex", "isAutoLogin", "isRegisterUser"})
            (void)rs->intForColumn(number);
        for (const char* date : {"birthday", "loginDate", "expireTime"}) (void)rs->dateForColumn(date);
        (void)rs->longLongIntForColumn("lastReceivedMsgID");
        rs->close();
    }
    (void)handler.queryMutiIdentifyModelWithUserId(userId);
    (void)handler.queryTeachInfo();
    (void)handler.queryEcCodeInfos();

    // The setting row.
    if (auto rs = handler.querySetting(); rs && rs->next()) {
        (void)rs->longLongIntForColumn("notifyTime");
        (void)rs->longLongIntForColumn("notifySoundId");
        (void)rs->longLongIntForColumn("fontSizeType");
        for (const char* flag : {"isFilterConfirmMsg", "bAddFriendCheck", "bSearchPhoneCheck", "bTeacherPhoneShow",
                                 "isSpeakerMode", "isHiden", "isSyncFavorite", "hasOrderedPB"})
            (void)rs->intForColumn(flag);
        (void)rs->stringForColumn("updatePBTime");
        (void)rs->boolForColumn("isSpeakerMode");
        (void)rs->doubleForColumn("notifyTime");
        rs->close();
    }
    (void)handler.queryPBUpdateTime();
    (void)handler.querySplashInfo();
    return 0;
}
