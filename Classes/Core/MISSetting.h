#pragma once
// The current user of the device: one shared instance with the signed-in user's
// profile, the values of the running session and the user's settings.
//
// It loads itself from the single-row tables "user" and "setting" of the signed-in
// user's database, writes itself back column by column, takes over the account on
// activation and the replies of the own profile and topic count, and runs the
// sign-out chain that resets every data holder of the system. Main thread only.
//
// Three states: nobody (userId 0, no user database open), a user loaded from the
// device or just activated, and signed out (userId 0 again; phoneNumber kept).
// Members that screens observe are platform::Observable.
#include "Platform/Clock.h"
#include "Platform/Observable.h"
#include "Protocol/MISRequestWait.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
struct Notification;
}

class MISHomePageTopicCountProtocol;
class MISMutiIdentifyModel;
class MISSQLValue;
class MISTeachInfo;
class SchoolEcCodeInfo;
class MISUserInfoGetProtocol;
class MISUserInfoUpdateNewProtocol;

// User-default keys written here. The phone number of the last sign-out is kept
// under "lastUserRole" + the role + "lastUserPhoneNumber" ("lastUserRole1lastUserPhoneNumber"
// for a teacher).
inline constexpr char kLastUserRoleKey[] = "lastUserRole";
inline constexpr char kLastUserPhoneNumberKey[] = "lastUserPhoneNumber";
inline constexpr char kIsHidenSafeStatementKey[] = "isHidenSafeStatement";
// No object. A check of the privacy switches (confirmPrivacy) took the server's values.
inline constexpr std::string_view MISNotifyPrivacyChecked = "MISNotifyPrivacyChecked";

class MISSetting : public std::enable_shared_from_this<MISSetting> {
public:
    // No time window for notifications: every byte 255.
    static constexpr int64_t kNoNotifyTimeWindow = 4294967295;

    // The one instance: created once (userId of the newest login on this device,
    // the observers), then readFromDB().
    static std::shared_ptr<MISSetting> sharedSetting();
    // A new instance as sharedSetting() creates it, before readFromDB().
    static std::shared_ptr<MISSetting> create();
    MISSetting();
    ~MISSetting();
    MISSetting(const MISSetting&) = delete;
    MISSetting& operator=(const MISSetting&) = delete;

    // ---- Profile --------------------------------------------------------------
    // Mobile number used to sign in; kept by reset().
    std::string phoneNumber;
    // Sign-in password, plain text in memory; stored encrypted. None (nil) when the
    // stored text does not decrypt; none is stored as NULL, never as an encrypted "".
    std::optional<std::string> password;
    // Service user id of the signed-in user; 0 = nobody.
    int64_t userId = 0;
    platform::Observable<std::string> userName;
    // Experience points and level from the activation reply.
    int32_t exp = 0;
    int32_t level = 0;
    // 1 male, 2 female.
    platform::Observable<int8_t> sex{0};
    platform::Observable<std::string> signature;
    // The large and the small picture URL joined by "#".
    platform::Observable<std::string> avatarURL;
    platform::Observable<std::optional<platform::Date>> birthday;
    // 1 teacher, 2 parent, 3 student.
    int8_t role = 0;
    // Time of the last successful login.
    std::optional<platform::Date> loginDate;
    // Stored and restored; nothing else sets it.
    std::optional<std::string> splashURL;
    // Non-zero for a registered-only user (the activation reply's isCharge).
    int32_t isRegisterUser = 0;
    // Nothing sets or stores it.
    int8_t relation = 0;
    // Parent role: the child's name, sex and class names joined with ",". No class text
    // at all (none stored, nobody signed in) differs from an empty one.
    platform::Observable<std::string> childName;
    platform::Observable<int8_t> childSex{0};
    std::optional<std::string> childClassInfo;
    // Ids and names of the preset favourites folders from the activation reply.
    std::vector<int64_t> favoriteIDs;
    std::vector<std::string> favoriteNames;
    // Stored and restored; nothing else sets it.
    std::optional<platform::Date> expireTime;
    // Teacher role: classes and subjects taught.
    std::vector<std::shared_ptr<MISTeachInfo>> teachInfos;

    // ---- Settings -------------------------------------------------------------
    // Notification window: start hour in bits 31-24, start minute 23-16, end hour
    // 15-8, end minute 7-0; kNoNotifyTimeWindow means none. Stored with the other
    // settings; the server's copy replaces it after each sign-in.
    int64_t notifyTime = 0;
    bool isFilterConfirmMsg = false;
    platform::Observable<int64_t> notifySoundId{0};
    platform::Observable<int64_t> fontSizeType{0};
    // Privacy: contact requests need approval; findable by phone number; the
    // teacher's phone number is shown.
    int8_t bAddFriendCheck = 0;
    int8_t bSearchPhoneCheck = 0;
    int8_t bTeacherPhoneShow = 0;
    bool isAutoLogin = false;
    // Voice through the loudspeaker (off: the earpiece).
    bool isSpeakerMode = false;
    // Favourites have been synchronised.
    bool isSyncFavorite = false;

    // ---- Session --------------------------------------------------------------
    // Push token of this device; none until the system hands it over.
    std::optional<std::string> deviceToken;
    // Number of own forum topics.
    platform::Observable<int32_t> topicCount{0};
    // The "hiden" flag of the login reply.
    bool isHiden = false;
    // Addresses from the version-check reply; kept by reset().
    std::string appURL;
    std::string pxURL;
    // Nothing reads or writes them outside reset().
    std::vector<std::any> adArrayInMessage;
    std::vector<std::any> adArrayInCampus;
    // The user has subscribed to the phone books; read from the store only.
    bool hasOrderedPB = false;
    // Phone-book update time text ("updatePBTime"); read from the store only.
    std::string pbUpdateTime;
    // Class shown in the phone book.
    int64_t currentPBClassId = 0;

    // ---- Visitor mode and the values typed on its sign-in panel --------------
    bool isVisitorLogin = false;
    std::string visitorPhone;
    std::string visitorPassword;
    std::string visitorVerifycode;
    bool isShowVerifyButton = false;
    // The safety statement was dismissed (a user default, not a member).
    bool isHidenSafeStatement() const;
    void setIsHidenSafeStatement(bool hidden);
    std::string tempStudentPhoneNumber;
    std::string tempStudentPassword;
    std::string tempStudentVerifycode;
    int64_t tempSegmentSelectIndex = 0;
    std::string tempCorParentPhoneNumber;
    std::string tempCorParentPassword;

    // The splash page was shown in this run; kept by reset().
    bool hasShowedSplashView = false;
    // The schools' enterprise-code records.
    std::vector<std::shared_ptr<SchoolEcCodeInfo>> ecCodeInfos;
    // A new safety (care) notice arrived.
    platform::Observable<bool> hasSafeNotice{false};
    // Web session id.
    std::string sid;
    // Cursor of the message pull. It belongs to the user whose database is open:
    // that user's stored value, or 0.
    int64_t lastReceivedMsgID = 0;
    // Identity chosen at sign-in.
    std::shared_ptr<MISMutiIdentifyModel> mutiIdentifyModel;
    // The service user id of the chosen identity, which scopes every school-notice
    // request and stored notice row: `zuq_userId` of mutiIdentifyModel as a 64-bit
    // integer (a text's leading number, a number's value, else 0; 0 without an
    // identity). Read afresh at each call, so a change of identity shows at once.
    int64_t currentZuqId() const;

    // ---- Store ----------------------------------------------------------------
    // Opens the user's database and reads both tables; nothing while userId is 0.
    void readFromDB();
    // Opens the database of `id` and loads its stored conversations, so that the
    // first message pulled or pushed finds its conversation instead of making another.
    void openUserDB(int64_t id);
    // Copy the single row of one table into the members; without a row nothing changes.
    void readTableUser();
    void readTableSetting();
    // Writes the members back column by column, then the teaching records, the EC
    // codes, the identity and the remembered sign-in. Each update stands alone: a
    // failed one does not stop the rest.
    void saveToDB();
    void updateTableUserValue(const MISSQLValue& value, std::string_view key);
    void updateTableSettingValue(const MISSQLValue& value, std::string_view key);
    // Remembers this sign-in in "userLogin.sqlite"; nothing while userId is 0.
    void writeLoginUserInfoToDB();

    // ---- Session events ---------------------------------------------------------
    // After a successful login: the user joins the device's past users, the settings
    // are read and everything is saved.
    void loginSucess();
    // At the end of a sign-in's first sync: the user joins the device's past users
    // again and everything is saved as it stands. The settings are not read again:
    // what the server sent since the login (the notification window, the smart-silent
    // switch) would be overwritten by the stored defaults.
    void recordLoginSucess();
    // MISNotifyUserActive: takes over the activated account.
    void activeNotify(const platform::Notification& notification);
    // Asks the server for the own profile, as the handler's currentUser.
    void getUserInfo();
    // MISNotifyGetUserInfo: takes over the reply only when it answers the own request
    // (the session says which request a reply answers), whoever asked last.
    void getUserInfoNotify(const platform::Notification& notification);
    // Asks for the own forum topic count.
    void getUserPageTopicCount();
    // Whether the own profile, or the own topic count, waits for its answer.
    bool awaitsUserInfo() const { return userInfoRequest_ != nullptr; }
    bool awaitsTopicCount() const { return topicCountRequest_ != nullptr; }
    // MISNotifyGetHomePageTopicCount: takes the count only when it answers the own request.
    void getTopicCountNotify(const platform::Notification& notification);
    // The own profile or topic count will have no answer: what is shown stays, and the
    // next ask is the one awaited.
    void requestLostNotify(const platform::Notification& notification);
    // The privacy switches may not be what the server holds: a change went out and its
    // answer was lost (the server may have taken it, or a later one). Asks the own
    // profile again, at once when signed in, else once the session signs in again
    // (MISOwedChanges holds the check until then, however long the network is away), and
    // runs `checked` once its answer was taken (the switches are then the server's,
    // MISNotifyPrivacyChecked) or lost (then it is owed to the next sign-in), or when no
    // sign-in is on its way. One check serves every asker meanwhile.
    void confirmPrivacy(std::function<void()> checked);

    // ---- The own profile's changes ----------------------------------------------
    // The server confirmed `asked`, the change of one item of the own profile (0x1261),
    // with `reply`. The item is the account's now, in memory and in the user table at
    // once, whichever page asked for it and whether that page is still open or not (the
    // pages only show it): the name, the signature, the birthday as it was sent
    // ("yyyy-MM-dd"), the sex (the child's when the change was asked for a parent's child,
    // MISUserInfoUpdateNewProtocol::forChild), or the avatar (avatarChanged, with the
    // address the reply gives, else the name of the picture's local copy).
    void profileUpdateConfirmed(const MISUserInfoUpdateNewProtocol& asked, const MISUserInfoUpdateNewProtocol& reply);
    // The server holds these privacy switches (a change confirmed, or the own profile read):
    // the account takes them, in memory and in the settings table at once, so that the
    // sign-in's reading of that table after a restart or a reconnect does not bring back
    // older ones.
    void privacyConfirmed(int8_t addFriendCheck, int8_t searchPhoneCheck, int8_t teacherPhoneShow);
    // The avatar is `url` now, in memory and in the user table; nothing for an empty
    // one. The first avatar the account has is announced (MISNotifyUserInfoHasUpdated).
    void avatarChanged(const std::string& url);

    // ---- Sign-out -------------------------------------------------------------
    // The sign-out chain: remembers the role and number (only while a user is signed
    // in, userId not 0), auto-login off, tells the server, lets the notice handler
    // drop its state while the database is open, reset(), lets the other data
    // handlers drop theirs, disconnects. What the account owes the server is forgotten
    // when the teacher signs out (`forgetOwed`); a sign-out the teacher did not choose (a
    // sign-in on another device, a new sign-in pressed over an ended session) keeps it in
    // the account's database, settled when that account signs in again.
    void logout(bool forgetOwed = true);
    // Auto-login off, in memory and in the user table.
    void resetAutoLogin();
    // Closes the user database, then every member back to its signed-out value.
    void reset();
    // Empties the values typed on the visitor-mode panels.
    void clearVisitorCache();

private:
    // The own profile and topic-count requests asked last and not answered yet.
    std::shared_ptr<MISUserInfoGetProtocol> userInfoRequest_;
    std::shared_ptr<MISHomePageTopicCountProtocol> topicCountRequest_;
    // See confirmPrivacy(): the check's ask and wait, whether it waits for a sign-in, and
    // whom to tell when it ends.
    void askPrivacy();
    void privacyCheckEnded();
    void sessionStateChanged(const platform::Notification& notification);
    MISRequestWait privacyCheck_;
    bool privacyCheckAwaitsSignIn_ = false;
    std::vector<std::function<void()>> privacyChecked_;
};
