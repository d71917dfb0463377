#pragma once
// The changes sent to the message server whose answers were lost, owed until the server
// has settled them.
//
// A lost answer's outcome is unknown: the server may have made the change, or not. So a
// lost change is never taken for a refused one. It is owed here, and settled in the order
// it was owed: the change is sent again where asking twice does no harm (an item of the
// own profile, the favourites' pending changes), or the record is read again from the
// server where a second ask could not tell what became of the first (the contact list
// after a change of the contacts; the page of a sent or received notice's list after its
// deletion; the own profile after a privacy change), so that the screen and the store
// agree with the server. A settling whose own answer is lost is owed again; one refused is
// settled (the server has spoken). An answer that names an owed change and comes late
// (or answers its sending again) is applied here too, whoever else still waits for it.
//
// When: as soon as the session can ask. On the live signed-in connection, once the
// settling's kind may go out there without the connection having to end for it
// (MISMessageHandler::mayAskNow: no ask of that kind was lost on it, or its late answer
// has come since); else at the next sign-in, which settles everything owed. A change
// settled on a connection is asked there once; a second time only once a lost kind
// reopened, so that a server that refuses a settling is not asked round and round.
//
// Kept: every change of a kind settled here is written to the account's database
// (owed_change_table, one row per key: a notice's deletion, the contact list, a profile
// item with its values, the privacy check, the favourites' replay) from the moment it is
// asked (sent, waiting to go out, or unable to go out), and its row stays until its
// answer comes, a success or a refusal (the server has spoken), or, once its answer is
// lost, until it is settled. The app's end loses an answer as surely as a deadline does:
// a row whose change was still out when the app ended (killed, or ended) is read back as
// owed and settled after the next launch as a lost one is. While the app runs, a change
// out is not settled (its answer may still come). A row keeps its place in the order from
// its key's first ask until it is settled (what was asked first is settled first); it is
// rewritten in place when what settles it changes. (The favourites' pending changes keep
// their own marks in the store: their row goes once they are sent again and answered,
// and each one lost owes the replay anew.) The rows are read back the first time the
// holder is used for a signed-in account: at the latest, that account's next sign-in.
//
// The one holder of what is owed; a sign-out forgets it, in memory and in the database,
// since the next account owes nothing of this one's (a loss heard while nobody is signed
// in owes nothing). Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
struct Notification;
}

class MISDeleteNoticeProtocol;
class MISProtocol;
class MISUserInfoUpdateNewProtocol;

class MISOwedChanges : public std::enable_shared_from_this<MISOwedChanges> {
public:
    using ProfileUpdate = std::shared_ptr<MISUserInfoUpdateNewProtocol>;

    // The one instance, created on first use; it observes the answers of what it settles.
    static std::shared_ptr<MISOwedChanges> manager();
    MISOwedChanges() = default;
    ~MISOwedChanges();
    MISOwedChanges(const MISOwedChanges&) = delete;
    MISOwedChanges& operator=(const MISOwedChanges&) = delete;

    // ---- A change asked, until its answer comes ------------------------------------------
    // Each is told before the change is asked of the session, whether it goes out or not;
    // its row is written then (one row per key: a change of a key kept already writes
    // nothing). Its answer (requestAnswered) settles it unless it became owed meanwhile;
    // its loss, or that it could not go out, owes it (the owe… calls below, with the change).
    void noticeDeletionAsked(const std::shared_ptr<MISDeleteNoticeProtocol>& deletion);
    // A change of the contacts (see oweContactList).
    void contactsChangeAsked(const std::shared_ptr<MISProtocol>& change);
    // A change of the privacy switches (0x1235), whose outcome the check reads.
    void privacyChangeAsked(const std::shared_ptr<MISProtocol>& change);
    // A pending change of the favourites (0x1227), sent again by the replay.
    void favouritesChangeAsked(const std::shared_ptr<MISProtocol>& change);

    // ---- What a lost change owes -----------------------------------------------------------
    // Each takes the change lost (none: what is owed comes from elsewhere), which is no
    // longer out; a key kept already is owed where it stands in the order.
    // A deletion of sent or received notices (0x6113): for each item the store still holds,
    // the page of its list from the item down is read again, and the item deleted here
    // when the server lists it no more.
    void oweNoticeDeletion(const std::shared_ptr<MISDeleteNoticeProtocol>& deletion);
    // A change of the contacts whose answer was lost, or that was never sent (a contact or
    // custom group deleted, an alias, a quick group, a request accepted, a public account
    // followed or no more), or a contact list the session needs outside the sign-in: the
    // whole contact list is read again (MISMessageHandler::reloadContacts).
    void oweContactList(const std::shared_ptr<MISProtocol>& lostChange = nullptr);
    // An update of an item of the own profile (0x1261) whose answer was lost: sent again,
    // and its confirmation applied to the account.
    void oweProfileUpdate(const ProfileUpdate& update);
    // Every update of a profile item asked (MISMessageHandler::userInfoUpdate), and whether
    // it went out. Its value is the one the account is to have, so it takes the place of
    // what is owed of the item: once it went out, the older value owed is no longer sent,
    // but is kept until the newer one is answered (refused, the older is sent again, as
    // the server may hold it); one that could not go out is owed itself, and sent at the
    // next sign-in in place of the older. The item is kept (its row written) from the
    // first update asked until the last is answered.
    void profileUpdateAsked(const ProfileUpdate& update, bool sent);
    // The privacy switches (0x1235): the own profile is read again
    // (MISSetting::confirmPrivacy), so that they are the server's. The check is asked
    // (forgivePrivacyCheck) and settled once its answer was taken (MISNotifyPrivacyChecked).
    void owePrivacyCheck(const std::shared_ptr<MISProtocol>& lostChange = nullptr);
    void forgivePrivacyCheck();
    // The favourites' pending changes (0x1227): sent again (synFavortieOpear), each of
    // which, lost, owes this again; their marks in the store carry them.
    void oweFavouritesReplay(const std::shared_ptr<MISProtocol>& lostChange = nullptr);

    // ---- State ----------------------------------------------------------------------------
    // The keys of what is owed: noticeKey() for a notice's deletion, profileKey() for an
    // item of the own profile, and these.
    static constexpr std::string_view kContactsKey = "contacts";
    static constexpr std::string_view kPrivacyKey = "privacy";
    static constexpr std::string_view kFavouritesKey = "favourites";
    // What is owed, oldest first, by key (a change whose settling is out among it).
    std::vector<std::string> owed();
    bool owes(std::string_view key);
    // Reads of notice lists asked to settle a deletion that wait for their answers.
    size_t readsAwaited() const;
    // The value of the profile item that is owed (sent at the next settling, or out),
    // nullptr when nothing is owed of it.
    ProfileUpdate owedProfileUpdate(int8_t type);

    // ---- Settling -------------------------------------------------------------------------
    // The session has handled the answer of this request on the road (a success or a
    // refusal): a settling that waits for it is settled (a refused profile update gives
    // way to the older value it took the place of, which is sent again), and a change
    // asked is no longer out: its row goes unless something of its key is still owed or
    // out.
    void requestAnswered(const std::shared_ptr<MISProtocol>& request);
    // Asks every owed change that may be asked on the live signed-in connection now: run by
    // the session at each sign-in, where all of them may.
    void settle();
    // Sign-out: nothing is owed any more, here or in the account's database, which is still
    // open.
    void logout();
    // A sign-out the teacher did not choose: nothing is asked for this account any more,
    // but what it owes stays in its database, read again when it signs in next.
    void putAway();

    // The key of a sent (or received) notice's deletion, of an item of the own profile.
    static std::string noticeKey(bool sent, int64_t id);
    static std::string profileKey(int8_t type);
    // At most this many owed changes are read back at a launch, each of at most this many
    // bytes kept (an avatar's picture the largest).
    static constexpr size_t kMaxKept = 10000;
    static constexpr size_t kMaxKeptBytes = 32 * 1024 * 1024;

private:
    enum class Kind { Notice, Contacts, Profile, Privacy, Favourites };
    struct Owed {
        std::string key;
        Kind kind = Kind::Contacts;
        // Notice: which list, which item.
        bool sent = false;
        int64_t id = 0;
        // Profile: the newest value asked of the item, whether it went out (its answer is
        // then unknown unless awaited), and the newest earlier value that went out and whose
        // answer is unknown, which the server may hold if the newer is refused.
        ProfileUpdate newest;
        bool newestWentOut = false;
        ProfileUpdate older;
        // Whether it is owed: false while it is kept only for changes whose answers have
        // not come (`out`, or a profile item's updates, kept to know which of them is the
        // older): written all the same, so that an answer lost with the app is settled
        // after the next launch, but not settled while the app runs.
        bool owed = true;
        // The changes of the key asked whose answers have not come (nor been lost).
        std::vector<std::shared_ptr<MISProtocol>> out;
        // The lost request whose late answer settles it (a notice deletion).
        std::shared_ptr<MISProtocol> late;
        // Its settling, asked and awaited (or the privacy check, by `checking`).
        std::shared_ptr<MISProtocol> asking;
        bool checking = false;
        bool awaited() const { return asking || checking; }
    };

    void observe();
    // Reads what the signed-in account owed when the app last ended, the first time it is
    // needed for it; what another account (or nobody) owed is dropped. False while nobody
    // is signed in: nothing is owed then.
    bool readKept();
    Owed* find(std::string_view key);
    // A change of a key that names it whole (the contacts, the privacy check, the
    // favourites' replay).
    static Owed ofKey(std::string_view key, Kind kind);
    Owed* profileItem(int8_t type);
    // Puts a change not kept yet last in the order (in memory and in the database).
    void keep(Owed owed);
    // Writes its row again, as it stands, in its place.
    void rewrite(const Owed& owed);
    // Settled: its row goes, unless changes of its key are still out, which keep it (not
    // owed) until they are answered.
    void settled(std::string key);
    // `change` of the key `owed` names is asked: kept (not owed) unless kept already.
    void changeAsked(Owed owed, const std::shared_ptr<MISProtocol>& change);
    // What the key `owed` names is owed (`lost`, the change whose answer is lost, no longer
    // out): where it stands, when kept already, with whatever settling was out for it asked
    // once more (it may have been asked before the change was made); else kept last.
    Owed& owe(Owed owed, const std::shared_ptr<MISProtocol>& lost);
    // A notice's deletion (`deletion`: the request whose late answer settles it, if any).
    void oweNotice(bool sent, int64_t id, std::shared_ptr<MISProtocol> deletion);
    // What it takes to ask the change's settling, and the asking.
    static std::string_view settlingMethod(const Owed& owed);
    void ask(const std::string& key);
    void askNotice(const std::string& key);
    // Asks, on a later turn, what may be asked now; `reopened`: a lost kind's late answer
    // came, so changes asked on this connection already may be asked again.
    void settleSoon(bool reopened = false);
    void settleWhatMayGo();
    // The list's answer to a read: the item is gone from the server unless it lists it.
    void readAnswered(const std::string& key, const std::vector<int64_t>& listed);
    // Inside the handling of a list reply listing those ids: the read it answers, if any.
    void listAnswered(const std::vector<int64_t>& listed);
    // A profile update's answer: confirmed, or refused.
    void profileAnswered(int8_t type, const ProfileUpdate& update, const platform::Notification* confirmation);
    void sentListNotify(const platform::Notification& notification);
    void receivedListNotify(const platform::Notification& notification);
    void listFailedNotify(const platform::Notification& notification);
    void profileUpdatedNotify(const platform::Notification& notification);
    void noticesDeletedNotify(const platform::Notification& notification);
    void privacyCheckedNotify(const platform::Notification& notification);
    void requestLostNotify(const platform::Notification& notification);
    void kindReopenedNotify(const platform::Notification& notification);

    std::vector<Owed> owed_;
    // The account whose owed changes are held (0: none read).
    int64_t readFor_ = 0;
    // Changes asked on this sign-in's connection already (see the top of this file).
    std::set<std::string> askedThisSignIn_;
    bool settleScheduled_ = false;
    bool settleReopened_ = false;
};
