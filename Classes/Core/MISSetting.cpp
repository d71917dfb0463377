#include "Core/MISSetting.h"

#include "Core/MISConfig.h"
#include "Core/MISUserLoginSetting.h"
#include "Core/Notifications.h"
#include "Core/TolerantValue.h"
#include "Core/Utils.h"
#include "Data/Chat/MISMessageDataHandler.h"
#include "Data/Chat/MISSyncSessionManager.h"
#include "Data/Contacts/MISContactDataHandler.h"
#include "Data/Contacts/MISLoginUserInfo.h"
#include "Data/Contacts/MISMutiIdentifyModel.h"
#include "Data/Contacts/MISUserInfo.h"
#include "Data/Favorites/MISFavorite.h"
#include "Data/Favorites/MISFavoriteManager.h"
#include "Data/Forum/MISNoticeDataHandler.h"
#include "Data/Notices/MISMasterNoticeHandler.h"
#include "Media/Audio/QXAudioPlayer.h"
#include "Platform/NotificationCenter.h"
#include "Platform/RunLoop.h"
#include "Platform/Singletons.h"
#include "Platform/UserDefaults.h"
#include "Protocol/Account/MISHomePageTopicCountProtocol.h"
#include "Protocol/Account/MISUserInfoGetProtocol.h"
#include "Protocol/Account/MISUserInfoUpdateNewProtocol.h"
#include "Protocol/MISMessageHandler.h"
#include "Protocol/MISOwedChanges.h"
#include "Protocol/MISRequestWait.h"
#include "Protocol/SignIn/MISUserActiveProtocol.h"
#include "Shell/Profile/MISAvatarUpdate.h"
#include "Store/MISResultSet.h"
#include "Store/MISSQLValue.h"
#include "Store/MISSQLiteHandler.h"

#include <limits>
#include <mutex>

namespace {

constexpr char kBirthdayFormat[] = "yyyy-MM-dd";

// The stored form of the password: Base64 of AES-128-CBC, the key text serving as
// key and IV. No password, or a cipher that fails, gives no text (stored as NULL).
std::optional<std::string> encryptPassword(const std::optional<std::string>& password) {
    if (!password) return std::nullopt;
    return Utils::AES256EncryptWithPlainText(*password, MISConfig::kPasswordAESKey, MISConfig::kPasswordAESKey);
}

// A stored text that does not decrypt (another key, damaged Base64) or NULL reads as
// no password, so that saving it back writes NULL again rather than an encrypted "".
std::optional<std::string> decryptPassword(const std::optional<std::string>& stored) {
    if (!stored) return std::nullopt;
    return Utils::AES256DecryptWithCiphertext(*stored, MISConfig::kPasswordAESKey, MISConfig::kPasswordAESKey);
}

// The child's class names as one text: "a,b" (no separator after the last).
std::string joinClassInfos(const std::vector<std::string>& names) {
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) joined += ",";
        joined += names[i];
    }
    return joined;
}

} // namespace

// ---- Creation -----------------------------------------------------------------

std::shared_ptr<MISSetting> MISSetting::sharedSetting() {
    if (auto existing = platform::Singletons::existing<MISSetting>()) return existing;
    // One creator at a time; readFromDB() runs once, for the instance just made.
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    bool made = false;
    auto setting = platform::Singletons::get<MISSetting>([&made] {
        made = true;
        return create();
    });
    if (made) setting->readFromDB();
    return setting;
}

MISSetting::MISSetting() = default;

std::shared_ptr<MISSetting> MISSetting::create() {
    auto setting = std::make_shared<MISSetting>();
    setting->userId = MISSQLiteHandler::handler()->queryLastLoginUserId();

    Notifications::observe(setting, {
        {MISNotifyUserActive, &MISSetting::activeNotify},
        {MISNotifyGetUserInfo, &MISSetting::getUserInfoNotify},
        {MISNotifyGetHomePageTopicCount, &MISSetting::getTopicCountNotify},
        {MISNotifyRequestLost, &MISSetting::requestLostNotify},
        {MISNotifyLoginSucess, &MISSetting::sessionStateChanged},
        {MISNotifySocketConnectStatusChange, &MISSetting::sessionStateChanged},
    });
    std::weak_ptr<MISSetting> weak = setting;
    platform::NotificationCenter::defaultCenter().addObserver(
        setting.get(), platform::UIApplicationDidEnterBackgroundNotification, [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->saveToDB();
        });
    return setting;
}

MISSetting::~MISSetting() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// ---- Reading ------------------------------------------------------------------

void MISSetting::readFromDB() {
    if (userId == 0) return;
    openUserDB(userId);
    // Another user's database is open now: its row gives the pull cursor, and a
    // user without a row starts from 0, never from the previous user's cursor.
    lastReceivedMsgID = 0;
    readTableUser();
    readTableSetting();
}

void MISSetting::openUserDB(int64_t id) {
    MISSQLiteHandler::handler()->setUserDBWithUserId(id);
    MISMessageDataHandler::handler()->loadTopics();
}

void MISSetting::readTableUser() {
    auto store = MISSQLiteHandler::handler();
    auto rs = store->queryUser();
    if (!rs || !rs->next()) return;

    phoneNumber = rs->stringForColumn("phoneNumber").value_or("");
    password = decryptPassword(rs->stringForColumn("password"));
    userId = rs->longLongIntForColumn("userId");
    userName = rs->stringForColumn("userName").value_or("");
    sex = static_cast<int8_t>(rs->intForColumn("sex"));
    exp = rs->intForColumn("exp");
    level = rs->intForColumn("level");
    signature = rs->stringForColumn("signature").value_or("");
    avatarURL = rs->stringForColumn("avatarURL").value_or("");
    birthday = rs->dateForColumn("birthday");
    role = static_cast<int8_t>(rs->intForColumn("role"));
    loginDate = rs->dateForColumn("loginDate");
    childName = rs->stringForColumn("childName").value_or("");
    childSex = static_cast<int8_t>(rs->intForColumn("childSex"));
    childClassInfo = rs->stringForColumn("childClassInfo");
    expireTime = rs->dateForColumn("expireTime");
    isAutoLogin = rs->intForColumn("isAutoLogin") != 0;
    isRegisterUser = rs->intForColumn("isRegisterUser");
    sid = rs->stringForColumn("sid").value_or("");
    lastReceivedMsgID = rs->longLongIntForColumn("lastReceivedMsgID");
    rs->close();

    mutiIdentifyModel = store->queryMutiIdentifyModelWithUserId(userId);
    teachInfos = store->queryTeachInfo();
    ecCodeInfos = store->queryEcCodeInfos();
}

void MISSetting::readTableSetting() {
    auto rs = MISSQLiteHandler::handler()->querySetting();
    if (!rs || !rs->next()) return;

    notifyTime = rs->longLongIntForColumn("notifyTime");
    notifySoundId = rs->longLongIntForColumn("notifySoundId");
    fontSizeType = rs->longLongIntForColumn("fontSizeType");
    isFilterConfirmMsg = rs->intForColumn("isFilterConfirmMsg") != 0;
    bAddFriendCheck = static_cast<int8_t>(rs->intForColumn("bAddFriendCheck"));
    bSearchPhoneCheck = static_cast<int8_t>(rs->intForColumn("bSearchPhoneCheck"));
    bTeacherPhoneShow = static_cast<int8_t>(rs->intForColumn("bTeacherPhoneShow"));
    isSpeakerMode = rs->intForColumn("isSpeakerMode") != 0;
    isHiden = rs->intForColumn("isHiden") != 0;
    isSyncFavorite = rs->intForColumn("isSyncFavorite") != 0;
    hasOrderedPB = rs->intForColumn("hasOrderedPB") != 0;
    pbUpdateTime = rs->stringForColumn("updatePBTime").value_or("");
    rs->close();

    QXAudioPlayer::setPlayMode(isSpeakerMode ? 0 : 1);
}

// ---- Writing ------------------------------------------------------------------

void MISSetting::saveToDB() {
    updateTableUserValue(childClassInfo, "childClassInfo");
    updateTableUserValue(role, "role");
    updateTableUserValue(childName.get(), "childName");
    updateTableUserValue(childSex.get(), "childSex");
    updateTableUserValue(loginDate, "loginDate");
    updateTableUserValue(phoneNumber, "phoneNumber");
    updateTableUserValue(encryptPassword(password), "password");
    updateTableUserValue(splashURL, "splashURL");
    updateTableUserValue(isAutoLogin, "isAutoLogin");
    updateTableUserValue(userName.get(), "userName");
    updateTableUserValue(level, "level");
    updateTableUserValue(exp, "exp");
    updateTableUserValue(sex.get(), "sex");
    updateTableUserValue(signature.get(), "signature");
    updateTableUserValue(birthday.get(), "birthday");
    updateTableUserValue(avatarURL.get(), "avatarURL");
    updateTableUserValue(expireTime, "expireTime");
    updateTableUserValue(isRegisterUser, "isRegisterUser");
    updateTableUserValue(sid, "sid");
    updateTableUserValue(lastReceivedMsgID, "lastReceivedMsgID");

    updateTableSettingValue(isFilterConfirmMsg, "isFilterConfirmMsg");
    updateTableSettingValue(bAddFriendCheck, "bAddFriendCheck");
    updateTableSettingValue(bSearchPhoneCheck, "bSearchPhoneCheck");
    updateTableSettingValue(bTeacherPhoneShow, "bTeacherPhoneShow");
    updateTableSettingValue(isSpeakerMode, "isSpeakerMode");
    updateTableSettingValue(isSyncFavorite, "isSyncFavorite");
    updateTableSettingValue(notifySoundId.get(), "notifySoundId");
    updateTableSettingValue(fontSizeType.get(), "fontSizeType");
    // A window chosen while offline must survive a restart; the server's copy, fetched
    // after each sign-in, still overwrites it then.
    updateTableSettingValue(notifyTime, "notifyTime");
    updateTableSettingValue(isHiden, "isHiden");

    auto store = MISSQLiteHandler::handler();
    store->insertTeacherInfos(teachInfos);
    store->insertEcCodeInfos(ecCodeInfos);
    store->insertMutiIndetifyInfoWithModel(mutiIdentifyModel, userId);
    writeLoginUserInfoToDB();
}

void MISSetting::updateTableUserValue(const MISSQLValue& value, std::string_view key) {
    MISSQLiteHandler::handler()->updateUserValue(value, key);
}

void MISSetting::updateTableSettingValue(const MISSQLValue& value, std::string_view key) {
    MISSQLiteHandler::handler()->updateSettingValue(value, key);
}

void MISSetting::writeLoginUserInfoToDB() {
    if (userId == 0) return;
    // The row is the number this user signed in with and the user's own role. The
    // student-kind slot of MISUserLoginSetting is not used for it: `isStudentLogin` is
    // on whenever the newest remembered sign-in is not a parent's (a teacher's, say),
    // and the sign-in screens keep what is typed in the parent-kind slot, so the
    // student number there is the one read at start, often another person's. Recording
    // through it would file this sign-in as a student under that number and overwrite
    // its row.
    auto info = MISLoginUserInfo::create();
    info->phoneNumber = phoneNumber;
    info->userId = userId;
    info->role = role;
    info->lastLoginDate = loginDate;
    MISUserLoginSetting::sharedSetting()->writeToDBWithUserLoginInfo(info);
}

// ---- Session events -------------------------------------------------------------

void MISSetting::loginSucess() {
    MISSQLiteHandler::handler()->insertLoginUserWithUserId(userId);
    readTableSetting();
    saveToDB();
}

void MISSetting::recordLoginSucess() {
    MISSQLiteHandler::handler()->insertLoginUserWithUserId(userId);
    saveToDB();
}

void MISSetting::activeNotify(const platform::Notification& notification) {
    auto reply = Notifications::replyOf<MISUserActiveProtocol>(notification);
    if (!reply) return;

    userId = reply->userId;
    auto store = MISSQLiteHandler::handler();
    openUserDB(userId);
    store->insertUserWithUserId(userId);
    store->insertSettingWithUserId(userId);
    // The cursor of the account just opened, not the one of whoever came before.
    lastReceivedMsgID = 0;
    if (auto rs = store->queryUser(); rs && rs->next()) {
        lastReceivedMsgID = rs->longLongIntForColumn("lastReceivedMsgID");
        rs->close();
    }

    userName = reply->userName;
    exp = reply->exp;
    level = reply->level;
    sex = reply->sex;
    signature = reply->signature;
    avatarURL = reply->avatarURL;
    birthday = Utils::dateFromString(reply->birthday, kBirthdayFormat);
    role = reply->role;

    isAutoLogin = true;
    isRegisterUser = reply->isCharge;

    if (role == 2) {
        childName = reply->childName;
        childSex = reply->childSex;
        childClassInfo = joinClassInfos(reply->childClassInfos);
    } else if (role == 1) {
        teachInfos = reply->teachInfos;
    }

    favoriteIDs = reply->favoriteIDs;
    favoriteNames = reply->favoriteNames;
    std::vector<std::shared_ptr<MISFavorite>> presets;
    presets.reserve(favoriteIDs.size());
    for (size_t i = 0; i < favoriteIDs.size(); ++i) {
        auto favorite = MISFavorite::create();
        favorite->favoriteId = favoriteIDs[i];
        // A folder whose name the reply lacks keeps an empty name.
        if (i < favoriteNames.size()) favorite->favoriteName = favoriteNames[i];
        presets.push_back(std::move(favorite));
    }
    MISFavoriteManager::manager()->insertPresetFavorites(presets);
}

void MISSetting::getUserInfo() {
    auto body = MISUserInfoGetProtocol::create();
    body->userID = userId;
    auto handler = MISMessageHandler::handler();
    handler->currentUser = shared_from_this();
    handler->getUserInfo(body);
    userInfoRequest_ = std::move(body);
}

void MISSetting::getUserInfoNotify(const platform::Notification& notification) {
    // Another requester's reply (a forum page asking about someone) is not ours.
    auto session = MISMessageHandler::handler();
    const bool privacyCheck = session->isAnswerTo(privacyCheck_);
    if (!privacyCheck && !session->isAnswerTo(userInfoRequest_)) return;
    if (!privacyCheck) userInfoRequest_ = nullptr;
    auto reply = Notifications::replyOf<MISUserInfoGetProtocol>(notification);
    if (!reply) return;

    privacyConfirmed(reply->bAddFriendCheck, reply->bSearchPhoneCheck, reply->bTeacherPhoneShow);
    if (reply->user) avatarURL = reply->user->avatarURL;
    if (reply->role == 2) {
        if (reply->user) userName = reply->user->userName;
        childClassInfo = joinClassInfos(reply->childClassInfos);
    } else if (reply->role == 1) {
        teachInfos = reply->teachInfos;
    }
    if (privacyCheck) {
        privacyCheck_.end();
        privacyCheckEnded();
        Notifications::post(MISNotifyPrivacyChecked);
    }
}

void MISSetting::confirmPrivacy(std::function<void()> checked) {
    if (checked) privacyChecked_.push_back(std::move(checked));
    // One check out answers every asker.
    if (privacyCheck_.isWaiting()) return;
    if (MISMessageHandler::handler()->isSignedIn()) return askPrivacy();
    // Not signed in: the check is owed to the next sign-in, however far off (the network
    // may come back in an hour). Whether a connection is being made or planned is looked
    // at on the next turn, as on every change of the session's state (a change lost with
    // its connection hears of the close before the reconnect is armed): with none, the
    // askers are told now, and the switches follow the server once it is asked.
    MISOwedChanges::manager()->owePrivacyCheck();
    if (privacyCheckAwaitsSignIn_) return;
    privacyCheckAwaitsSignIn_ = true;
    sessionStateChanged({});
}

void MISSetting::askPrivacy() {
    privacyCheckAwaitsSignIn_ = false;
    // Asked now: nothing is owed of it any more, unless this ask is lost too.
    MISOwedChanges::manager()->forgivePrivacyCheck();
    auto body = MISUserInfoGetProtocol::create();
    body->userID = userId;
    std::weak_ptr<MISSetting> weak = shared_from_this();
    MISMessageHandler::handler()->getUserInfo(body, privacyCheck_, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->privacyCheckEnded();
        MISOwedChanges::manager()->owePrivacyCheck();
    });
}

void MISSetting::privacyCheckEnded() {
    privacyCheckAwaitsSignIn_ = false;
    auto checked = std::move(privacyChecked_);
    privacyChecked_.clear();
    for (const auto& tell : checked)
        if (tell) tell();
}

void MISSetting::sessionStateChanged(const platform::Notification&) {
    if (!privacyCheckAwaitsSignIn_) return;
    // Looked at on the next turn: a closed connection arms its reconnect after it is told.
    // With no connection being made or planned, none will sign in: the check ends with
    // what the account holds.
    std::weak_ptr<MISSetting> weak = shared_from_this();
    platform::RunLoop::main().post([weak] {
        auto self = weak.lock();
        if (!self || !self->privacyCheckAwaitsSignIn_) return;
        auto session = MISMessageHandler::handler();
        // Signed in meanwhile, and the check not asked by the sign-in's settling: now.
        if (session->isSignedIn()) return self->askPrivacy();
        if (!session->isConnected() && !(session->tryTimer() && session->tryTimer()->isValid()))
            self->privacyCheckEnded();
    });
}

void MISSetting::getUserPageTopicCount() {
    topicCountRequest_ = MISMessageHandler::handler()->getUserTopicCountWithUserId(userId);
}

void MISSetting::getTopicCountNotify(const platform::Notification& notification) {
    // A count a contact's page asked for is that page's, whoever it counts.
    if (!MISMessageHandler::handler()->isAnswerTo(topicCountRequest_)) return;
    topicCountRequest_ = nullptr;
    auto reply = Notifications::replyOf<MISHomePageTopicCountProtocol>(notification);
    if (reply && reply->userId == userId) topicCount = reply->topicCount;
}

// ---- The own profile's changes ----------------------------------------------------

void MISSetting::profileUpdateConfirmed(const MISUserInfoUpdateNewProtocol& asked,
                                        const MISUserInfoUpdateNewProtocol& reply) {
    // Written at once: the server holds the item now, and the app may end before the
    // next save.
    switch (asked.type) {
    case MISUserInfoUpdateNewProtocol::Avatar:
        avatarChanged(!reply.avatarURL.empty() ? reply.avatarURL : asked.localImageName);
        break;
    case MISUserInfoUpdateNewProtocol::Name:
        userName = asked.userName;
        updateTableUserValue(userName.get(), "userName");
        break;
    case MISUserInfoUpdateNewProtocol::Birthday:
        // A text that is no date was taken by the server as it stands; the account keeps
        // what it holds rather than losing its birthday.
        if (auto date = Utils::dateFromString(asked.birthday, kBirthdayFormat)) {
            birthday = date;
            updateTableUserValue(birthday.get(), "birthday");
        }
        break;
    case MISUserInfoUpdateNewProtocol::Sex:
        if (asked.forChild) {
            childSex = asked.sex;
            updateTableUserValue(childSex.get(), "childSex");
        } else {
            sex = asked.sex;
            updateTableUserValue(sex.get(), "sex");
        }
        break;
    case MISUserInfoUpdateNewProtocol::Signature:
        signature = asked.signature;
        updateTableUserValue(signature.get(), "signature");
        break;
    default:
        break;
    }
}

void MISSetting::privacyConfirmed(int8_t addFriendCheck, int8_t searchPhoneCheck, int8_t teacherPhoneShow) {
    bAddFriendCheck = addFriendCheck;
    bSearchPhoneCheck = searchPhoneCheck;
    bTeacherPhoneShow = teacherPhoneShow;
    updateTableSettingValue(bAddFriendCheck, "bAddFriendCheck");
    updateTableSettingValue(bSearchPhoneCheck, "bSearchPhoneCheck");
    updateTableSettingValue(bTeacherPhoneShow, "bTeacherPhoneShow");
}

void MISSetting::avatarChanged(const std::string& url) {
    if (url.empty()) return;
    const bool first = avatarURL.get().empty();
    avatarURL = url;
    updateTableUserValue(avatarURL.get(), "avatarURL");
    if (first) platform::NotificationCenter::defaultCenter().postNotificationName(MISNotifyUserInfoHasUpdated);
}

void MISSetting::requestLostNotify(const platform::Notification& notification) {
    // The own profile's fetch lost (or never sent): the next sign-in reads it again, by
    // the one read of the own profile that the session settles (the privacy check, whose
    // answer is taken whole); meanwhile the page asks again whenever it shows. Not asked
    // again at once: that would end a live connection whose server is only slow.
    if (Notifications::isLossOf(notification, userInfoRequest_)) {
        userInfoRequest_ = nullptr;
        MISOwedChanges::manager()->owePrivacyCheck();
    }
    if (Notifications::isLossOf(notification, topicCountRequest_)) topicCountRequest_ = nullptr;
}

// ---- Sign-out -------------------------------------------------------------------

void MISSetting::logout(bool forgetOwed) {
    // Only a user who was signed in is remembered: every sign-in press signs out
    // first, and with nobody signed in that would overwrite the last user's role and
    // number with role 0 and whatever number was just typed.
    if (userId != 0) {
        auto defaults = platform::UserDefaults::standardUserDefaults();
        defaults->setInteger(kLastUserRoleKey, role);
        defaults->setString(kLastUserRoleKey + std::to_string(role) + kLastUserPhoneNumberKey, phoneNumber);
    }
    resetAutoLogin();

    // Both requests are dropped by the session while the socket is down; the
    // sign-out completes locally all the same.
    auto messageHandler = MISMessageHandler::handler();
    messageHandler->clearDeviceToken();
    messageHandler->logout();

    // The notice handler deletes tables of the user database, so it goes first; so does
    // what the account owed the server, which is no other account's to settle.
    MISMasterNoticeHandler::handler()->logout();
    if (forgetOwed)
        MISOwedChanges::manager()->logout();
    else
        MISOwedChanges::manager()->putAway();
    reset();
    MISSyncSessionManager::instance()->logout();
    MISNoticeDataHandler::handler()->logout();
    MISMessageDataHandler::handler()->logout();
    MISContactDataHandler::handler()->logout();

    messageHandler->disconnect();
}

void MISSetting::resetAutoLogin() {
    isAutoLogin = false;
    updateTableUserValue(false, "isAutoLogin");
}

void MISSetting::reset() {
    MISSQLiteHandler::handler()->releaseUserDB();

    // The defaults go straight into the values: observers are not told of them (a
    // screen that observes the font size keeps what it shows until the next change
    // made through the setter).
    password = std::string();
    userId = 0;
    userName.setSilently("");
    exp = 0;
    level = 0;
    sex.setSilently(0);
    signature.setSilently("");
    avatarURL.setSilently("");
    birthday.setSilently(std::nullopt);
    role = 0;
    loginDate.reset();
    splashURL.reset();
    isRegisterUser = 0;
    childName.setSilently("");
    childSex.setSilently(0);
    childClassInfo.reset();
    favoriteIDs.clear();
    favoriteNames.clear();
    expireTime.reset();
    teachInfos.clear();
    notifyTime = kNoNotifyTimeWindow;
    isFilterConfirmMsg = false;
    notifySoundId.setSilently(0);
    fontSizeType.setSilently(1);
    bAddFriendCheck = 0;
    bSearchPhoneCheck = 0;
    bTeacherPhoneShow = 0;
    isAutoLogin = false;
    isSpeakerMode = true;
    isSyncFavorite = false;
    deviceToken.reset();
    topicCount.setSilently(0);
    // What the signed-out user asked is no answer for the next one.
    userInfoRequest_ = nullptr;
    topicCountRequest_ = nullptr;
    privacyCheck_.end();
    privacyCheckAwaitsSignIn_ = false;
    privacyChecked_.clear();
    isHiden = false;
    adArrayInMessage.clear();
    adArrayInCampus.clear();
    hasOrderedPB = false;
    pbUpdateTime.clear();
    currentPBClassId = 0;
    clearVisitorCache();
    ecCodeInfos.clear();
    hasSafeNotice.setSilently(false);
    sid.clear();
    // Nobody is signed in, so there is no cursor to keep: the next user's own
    // stored value replaces it when that user's database opens.
    lastReceivedMsgID = 0;
    mutiIdentifyModel.reset();
}

void MISSetting::clearVisitorCache() {
    isVisitorLogin = false;
    visitorPhone.clear();
    visitorPassword.clear();
    visitorVerifycode.clear();
    isShowVerifyButton = false;
    tempStudentPhoneNumber.clear();
    tempStudentPassword.clear();
    tempStudentVerifycode.clear();
    tempSegmentSelectIndex = 0;
    tempCorParentPhoneNumber.clear();
    tempCorParentPassword.clear();
}

bool MISSetting::isHidenSafeStatement() const {
    return platform::UserDefaults::standardUserDefaults()->boolForKey(kIsHidenSafeStatementKey);
}

void MISSetting::setIsHidenSafeStatement(bool hidden) {
    auto defaults = platform::UserDefaults::standardUserDefaults();
    defaults->setBool(kIsHidenSafeStatementKey, hidden);
    defaults->synchronize();
}

int64_t MISSetting::currentZuqId() const {
    if (!mutiIdentifyModel) return 0;
    return TolerantValue::integerValue(mutiIdentifyModel->zuq_userId.get(), std::numeric_limits<int64_t>::min(),
                                       std::numeric_limits<int64_t>::max(), true);
}
