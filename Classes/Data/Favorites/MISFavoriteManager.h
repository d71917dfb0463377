#pragma once
// The favourites manager: the folders and their saved messages, kept in memory and
// in the store and synchronised with the server through the favourites command.
//
// Every change is stored first with a pending mark (the operation code: 6 a message
// added to a folder, 7 removed from one; the screens write 4 and 5 for a renamed and
// a deleted folder), then sent at once. The server's acknowledgement clears the mark
// or deletes the row; synFavortieOpear sends every pending change again, also at the
// first sign-in after a change the manager sent lost its answer or could not go out.
// The manager lives for the whole process and has no sign-out step: after a change of
// user its memory is the last user's until the next loadFavorite. Main thread only.
#include "Platform/Clock.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MISFavorite;
class MISFavoriteMessage;
class MISMessage;
class MISRequestWait;
class MISUserFavoriteProtocol;
namespace platform {
struct Notification;
}

// No object. A fetch reply has been merged (or there was nothing in it to merge).
inline constexpr std::string_view MISNotifyFavoriteSync = "MISNotifyFavoriteSync";
// No object. A check reply has been read (checkFavorite).
inline constexpr std::string_view MISNotifyFavoriteChecked = "MISNotifyFavoriteChecked";
// No object. Saved messages were deleted from a folder on its message screens.
inline constexpr std::string_view MISNotifyFavoriteModify = "MISNotifyFavoriteModify";

class MISFavoriteManager {
public:
    // What choosing a folder does (`favoriteAction`).
    static constexpr int8_t kActionOpen = 0;
    static constexpr int8_t kActionSaveMessage = 1;
    static constexpr int8_t kActionMoveMessages = 2;

    // The one instance, created on first use with empty lists, then loadFavorite.
    static std::shared_ptr<MISFavoriteManager> manager();
    // A bare manager, as manager() makes it before loading (or a test's stand-in).
    MISFavoriteManager() = default;
    virtual ~MISFavoriteManager();
    MISFavoriteManager(const MISFavoriteManager&) = delete;
    MISFavoriteManager& operator=(const MISFavoriteManager&) = delete;

    // ---- State ----------------------------------------------------------------------
    // Every folder in load order, added ones appended.
    std::vector<std::shared_ptr<MISFavorite>> favorites;
    // Every saved message once, by its server id, whatever folders hold it.
    std::map<int64_t, std::shared_ptr<MISFavoriteMessage>> favoriteMessages;
    // The server folders that the last check found missing or incomplete here.
    std::vector<int64_t> unExitFavoriteId;

    // ---- Screen state (kept by the favourites screens) -----------------------------------
    // The folder shown; setting it keeps the one before in lastFavorite.
    const std::shared_ptr<MISFavorite>& curFavorite() const { return curFavorite_; }
    void setCurFavorite(std::shared_ptr<MISFavorite> favorite);
    std::shared_ptr<MISFavorite> lastFavorite;
    // The source folder of a move.
    std::shared_ptr<MISFavorite> favoriteReAllotFrom;
    // The saved message shown.
    std::shared_ptr<MISFavoriteMessage> curFavoriteMsg;
    // The saved messages selected for a deletion or a move.
    std::vector<std::shared_ptr<MISFavoriteMessage>> selectedFavoriteMsgs;
    int8_t favoriteAction = kActionOpen;
    // Set after a message is saved and by the add-folder and rename screens.
    bool needRefresh = false;
    // The chat message being saved; cleared once saving is done.
    std::shared_ptr<MISMessage> myFavoriteMsg;
    // The reply to the last check sent has arrived: until then an empty
    // unExitFavoriteId says nothing about what the server holds.
    bool canSynFavorite = false;

    // ---- Loading and synchronisation -----------------------------------------------------
    // Rebuilds the folders and saved messages from the store. A link whose folder or
    // saved message is not there is left out. Always true.
    bool loadFavorite();
    // Sends every pending change again: folder marks 4 (rename, with the stored name)
    // and 5 (delete), link marks 6 (add, with the owner flag) and 7 (remove, one id).
    // Rows with any other mark send nothing.
    void synFavortieOpear();
    // Asks the server which folders it holds (the check), awaited by the favourites
    // page: until its reply, canSynFavorite is off.
    void checkFavorites(MISRequestWait& wait, std::function<void()> lost);
    // The check reply: unExitFavoriteId becomes the server folders that no folder
    // here has, or whose listed messages are not all in the folder here;
    // canSynFavorite is set and MISNotifyFavoriteChecked posted.
    void checkFavorite(const std::vector<int64_t>& favoriteIds, const std::vector<std::vector<int64_t>>& messages);
    // The fetch reply: adds the folders, saved messages and links that are missing
    // here (in memory and in the store, marked 0), then posts MISNotifyFavoriteSync,
    // also for a reply of another type or without folders.
    void synFavorite(const std::shared_ptr<MISUserFavoriteProtocol>& reply);

    // ---- Changes ---------------------------------------------------------------------
    // Asks the server for a new folder (operation 3); the add-folder page waits for it.
    void addFavoriteWithName(const std::string& name, MISRequestWait& wait, std::function<void()> lost);
    // The reply to an add-folder request, which brings the new id only: the name the
    // request asked for (none when the reply answers no add-folder request) gets it. The
    // folder is stored (preset 0, mark 0), appended and made current, unless a folder of
    // that id is stored already. The folder of that id afterwards, or nullptr when no
    // name was asked and no folder has the id.
    std::shared_ptr<MISFavorite> favoriteAdded(int64_t favoriteId, const std::optional<std::string>& name);
    // Saves the chat message into the folder and sends operation 6. True when the
    // message is saved already (in any folder): nothing is done. False also for a
    // message the server has not acknowledged yet (no server id): nothing is stored
    // or sent, as it could never be matched to the server's copy.
    bool addMessage(const std::shared_ptr<MISMessage>& message, const std::shared_ptr<MISFavorite>& favorite);
    // Moves the saved message: the source link marked 7, a destination link marked 6,
    // memory moved, then operation 7 on the source and 6 on the destination. A move
    // into the folder it is in does nothing. A destination link whose removal is not
    // acknowledged yet is marked 6 again (no second link); a destination that shows
    // the message already gets no link and no operation 6.
    void reAllotFavoriteMsg(const std::shared_ptr<MISFavoriteMessage>& message,
                            const std::shared_ptr<MISFavorite>& from, const std::shared_ptr<MISFavorite>& to);
    // Removes the saved message from the folder: the link marked 7, operation 7 sent.
    // Unless another folder still shows it, the saved message is deleted from memory
    // and the store, and a picture's or voice clip's cached file goes too unless the
    // chat still holds the message.
    void delFavoriteMsg(const std::shared_ptr<MISFavoriteMessage>& message, const std::shared_ptr<MISFavorite>& from);
    // The preset folders of an activation: each stored when the store has no folder
    // row of its id (whatever its mark), then loadFavorite, so memory shows this
    // user's folders only.
    virtual void insertPresetFavorites(const std::vector<std::shared_ptr<MISFavorite>>& favorites);
    // Stores one preset folder (preset, mark 0) when the store has no row of its id,
    // and adds it to memory when memory has no folder of that id.
    void insertPresetFavorite(const std::shared_ptr<MISFavorite>& favorite);

    // ---- Lookups and plain changes of memory -----------------------------------------------
    // The first folder with that id or exactly that name; nullptr when none.
    std::shared_ptr<MISFavorite> getFavoriteById(int64_t favoriteId) const;
    std::shared_ptr<MISFavorite> getFavoriteByName(const std::string& name) const;
    std::shared_ptr<MISFavoriteMessage> getFavoriteMsgById(int64_t messageId) const;
    // On `favorites` only.
    void addFavorite(const std::shared_ptr<MISFavorite>& favorite);
    void removeFavorite(const std::shared_ptr<MISFavorite>& favorite);
    // On `favoriteMessages` only.
    void addFavoriteMsg(const std::shared_ptr<MISFavoriteMessage>& message);
    void removeFavoriteMsg(const std::shared_ptr<MISFavoriteMessage>& message);
    // Whether a folder other than `favoriteId` shows the saved message (a link not
    // waiting for its removal), so that its saved copy is still needed.
    bool isFavoriteMsgInOtherFolder(int64_t messageId, int64_t favoriteId) const;
    // Deletes a saved message no folder shows any more: from memory and the store, with
    // a picture's or voice clip's cached file unless the chat still holds the message.
    void deleteSavedCopy(const std::shared_ptr<MISFavoriteMessage>& message);
    static bool isArray(const std::vector<int64_t>& array, int64_t value);
    size_t getFavoriteCount() const { return favorites.size(); }
    // nullptr outside the list.
    std::shared_ptr<MISFavorite> getFavoriteByPos(size_t pos) const;
    void clearUnExitFavoriteId() { unExitFavoriteId.clear(); }

    // Sends a change to the server (its row marked pending first), kept until its answer
    // or loss (in the account's database too, MISOwedChanges, so that one whose answer the
    // app's end loses is sent again after the next launch): one whose answer is lost, or
    // that could not go out, is owed to the next sign-in, which sends every pending change
    // again. The folder pages send their renames and deletions through it too.
    void upload(const std::shared_ptr<MISUserFavoriteProtocol>& body);
    // Whether a change waits for the next sign-in to be sent again.
    bool isReplayOwed() const;

private:
    std::shared_ptr<MISFavorite> curFavorite_;
    std::vector<std::weak_ptr<MISUserFavoriteProtocol>> uploads_;
    void uploadLostNotify(const platform::Notification& notification);
};
