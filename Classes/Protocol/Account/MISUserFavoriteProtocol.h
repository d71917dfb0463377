#pragma once
// The favourites command 0x1227 and its reply 0x1228: one object serves one request
// or one reply. The leading operation byte (`operaType`) selects the layout of the
// rest of the body, the same way in both directions.
#include "Protocol/MISProtocol.h"

#include "Platform/Clock.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// `operaType` codes.
enum class MISFavoriteOperaType : int8_t {
    Check = 1,          // the server's folders with their message ids
    Fetch = 2,          // the whole content of the listed folders
    AddFolder = 3,      // a new folder; the reply brings its id
    RenameFolder = 4,
    DeleteFolder = 5,
    AddMessage = 6,
    RemoveMessages = 7,
    MoveMessages = 8,   // has a request layout; moves are sent as 7, then 6
};

// The pending mark of a folder or link row (`favorite_detail_upload_action`): the
// operation code of a local change the server has not acknowledged yet, 0 once it
// has. Only these four marks are ever replayed.
enum class MISFavoriteUploadAction : int8_t {
    None = 0,
    RenameFolder = 4, // folder row
    DeleteFolder = 5, // folder row
    AddMessage = 6,   // link row
    RemoveMessage = 7 // link row
};

class MISUserFavoriteProtocol : public MISProtocol {
public:
    static std::shared_ptr<MISUserFavoriteProtocol> create() { return std::make_shared<MISUserFavoriteProtocol>(); }

    int8_t operaType = 0;

    // ---- single values (requests 3 to 8; replies 3 to 7) ----
    int64_t favoriteID = 0;
    std::string favoriteName;
    int64_t messageID = 0; // the chat message's server id
    int8_t messageType = 0; // 0 the user's own message, 1 a contact's
    std::vector<int64_t> messageDelIDs;
    int64_t srcFavoriteID = 0;
    int64_t destFavoriteID = 0;
    std::vector<int64_t> messageReAllotIDs;

    // ---- folder lists: the request ids of type 2; the folders of replies 1 and 2 ----
    std::vector<int64_t> favoriteIDs;
    std::vector<std::string> favoriteNames;  // reply 2
    std::vector<int8_t> favoritePreset;      // reply 2
    // ---- per folder, one entry per message (reply 2; messageIDs also reply 1) ----
    std::vector<std::vector<int64_t>> messageIDs;
    std::vector<std::vector<int8_t>> messageUserIdentitys; // 0 own, 1 a contact's
    std::vector<std::vector<int64_t>> contactUserIDs;
    std::vector<std::vector<std::string>> contactUserAvatarURLs;
    std::vector<std::vector<std::string>> contactUserAlias;
    std::vector<std::vector<int8_t>> types;           // chat content types
    std::vector<std::vector<int32_t>> contentLengths; // voice lengths in seconds
    std::vector<std::vector<platform::Date>> dateTimes;
    std::vector<std::vector<std::vector<uint8_t>>> contents; // the content bytes

    // operaType int8, then by type: 1 nothing; 2 count int32 and the favoriteIDs;
    // 3 favoriteName; 4 favoriteID, favoriteName; 5 favoriteID; 6 favoriteID,
    // messageID, messageType; 7 favoriteID, count int32 and the messageDelIDs;
    // 8 srcFavoriteID, destFavoriteID, count int32 and the messageReAllotIDs; any
    // other type nothing. A count is written even when it is 0.
    void clientPackImpl(MISMessagePacket& packet) override;
    // operaType int8, then the rest of types 1 to 7 (see the .cpp). A folder or a
    // message enters the lists only whole, so every list of a folder has one entry
    // per message read, and the folder lists stay of one length.
    void clientUnpackImpl(MISMessagePacket& packet) override;
    // What a reply says of the request it answers, the same text for both: the operation
    // with the folder and the messages it settles. A new folder's reply names its
    // operation only (the id is new to the asker), as the check and the fetch do.
    std::string answerName() const;
};
