#pragma once
// The changes sent to the message server whose answers were lost, owed until the session
// signs in again.
//
// A lost answer's outcome is unknown: the server may have made the change, or not. So a
// lost change is never taken for a refused one. It is owed here, and each sign-in settles
// what is owed, in the order it was owed: the change is sent again where asking twice does
// no harm (an item of the own profile, the favourites' pending changes), or the record is
// read again from the server where a second ask could not tell what became of the first
// (the contact list after a change of the contacts; the page of a sent or
// received notice's list after its deletion; the own profile after a privacy change), so
// that the screen and the store agree with the server. A settling whose own answer is lost
// is owed again; one refused is settled (the server has spoken). An answer that names an
// owed change and comes late (or answers its sending again) is applied here too, whoever
// else still waits for it.
//
// The one holder of what is owed; a sign-out forgets it, since the next account owes
// nothing of this one's. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
struct Notification;
}

class MISDeleteNoticeProtocol;
class MISNoticeMessageListProtocol;
class MISNoticeSendedMessageProtocol;
class MISProtocol;
class MISUserInfoUpdateNewProtocol;

class MISOwedChanges : public std::enable_shared_from_this<MISOwedChanges> {
public:
    // The one instance, created on first use; it observes the sign-ins and the answers of
    // what it settles.
    static std::shared_ptr<MISOwedChanges> manager();
    MISOwedChanges() = default;
    ~MISOwedChanges();
    MISOwedChanges(const MISOwedChanges&) = delete;
    MISOwedChanges& operator=(const MISOwedChanges&) = delete;

    // ---- What a lost change owes -----------------------------------------------------------
    // A deletion of sent or received notices (0x6113): for each item the store still holds,
    // the page of its list from the item down is read again, and the item deleted here
    // when the server lists it no more.
    void oweNoticeDeletion(const std::shared_ptr<MISDeleteNoticeProtocol>& deletion);
    // A change of the contacts whose answer was lost, or that was never sent (a contact or
    // custom group deleted, an alias, a quick group, a request accepted, a public account
    // followed or no more), or a contact list asked for outside the sign-in: the whole
    // contact list is read again (MISMessageHandler::reloadContacts).
    void oweContactList();
    // An item of the own profile (0x1261): sent again, and its confirmation applied to the
    // account. A later change of the item asked meanwhile takes its place (forgive).
    void oweProfileUpdate(const std::shared_ptr<MISUserInfoUpdateNewProtocol>& update);
    void forgiveProfileUpdate(int8_t type);
    // The privacy switches (0x1235): the own profile is read again
    // (MISSetting::confirmPrivacy), so that they are the server's.
    void owePrivacyCheck();
    void forgivePrivacyCheck();
    // The favourites' pending changes (0x1227): sent again (synFavortieOpear).
    void oweFavouritesReplay();

    // ---- State ----------------------------------------------------------------------------
    // The keys of what is owed: noticeKey() for a notice's deletion, "profile <type>" for
    // an item of the own profile, and these.
    static constexpr std::string_view kContactsKey = "contacts";
    static constexpr std::string_view kPrivacyKey = "privacy";
    static constexpr std::string_view kFavouritesKey = "favourites";
    // What is owed, oldest first, by key.
    std::vector<std::string> owed() const;
    bool owes(std::string_view key) const;
    // Reads of notice lists asked to settle a deletion that wait for their answers.
    size_t readsAwaited() const { return reads_.size(); }

    // ---- Settling -------------------------------------------------------------------------
    // Settles every owed change (run at each sign-in).
    void settle();
    // Sign-out: nothing is owed any more.
    void logout();

    // The key of a sent (or received) notice's deletion.
    static std::string noticeKey(bool sent, int64_t id);

private:
    struct Owed {
        std::string key;
        std::function<void()> settle;
        // The request whose answer settles it when it comes late (or answers its sending
        // again); none when only its settling does.
        std::shared_ptr<MISProtocol> request;
    };
    // A notice's list read again to settle its deletion.
    struct Read {
        std::shared_ptr<MISProtocol> request;
        int64_t id = 0;
        bool sent = false;
    };

    void observe();
    // Owes `settle` under `key`, in place of what was owed under it.
    void owe(std::string key, std::function<void()> settle, std::shared_ptr<MISProtocol> request = nullptr);
    void forgive(std::string_view key);
    // A notice's deletion (`deletion`: the request whose late answer settles it, if any).
    void oweNotice(bool sent, int64_t id, std::shared_ptr<MISProtocol> deletion);
    void settleNotice(bool sent, int64_t id);
    // The list's answer to a read: the item is gone from the server unless it lists it.
    void readAnswered(const Read& read, const std::vector<int64_t>& listed);
    // Inside the handling of a list reply listing those ids: the read it answers, if any.
    void listAnswered(const std::vector<int64_t>& listed);
    void signedInNotify(const platform::Notification& notification);
    void sentListNotify(const platform::Notification& notification);
    void receivedListNotify(const platform::Notification& notification);
    void listFailedNotify(const platform::Notification& notification);
    void profileUpdatedNotify(const platform::Notification& notification);
    void noticesDeletedNotify(const platform::Notification& notification);
    void requestLostNotify(const platform::Notification& notification);

    std::vector<Owed> owed_;
    std::vector<Read> reads_;
    // Profile updates sent again whose confirmations are applied here.
    std::vector<std::shared_ptr<MISUserInfoUpdateNewProtocol>> resentProfileUpdates_;
};
