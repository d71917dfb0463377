#pragma once
// The assets library (the photo-library interface before Photos) over the one fake
// library (PhotoLibrary): its access status and its groups. Every album of the library
// is a group: the camera roll (smart album 209) is the saved-photos group, user albums
// are album groups, other smart albums library groups.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform::media {

class ALAssetsGroup;

enum ALAuthorizationStatus : int64_t {
    ALAuthorizationStatusNotDetermined = 0,
    ALAuthorizationStatusRestricted = 1,
    ALAuthorizationStatusDenied = 2,
    ALAuthorizationStatusAuthorized = 3,
};

using ALAssetsGroupType = uint32_t;
inline constexpr ALAssetsGroupType ALAssetsGroupLibrary = 1u << 0;
inline constexpr ALAssetsGroupType ALAssetsGroupAlbum = 1u << 1;
inline constexpr ALAssetsGroupType ALAssetsGroupEvent = 1u << 2;
inline constexpr ALAssetsGroupType ALAssetsGroupFaces = 1u << 3;
inline constexpr ALAssetsGroupType ALAssetsGroupSavedPhotos = 1u << 4;
inline constexpr ALAssetsGroupType ALAssetsGroupPhotoStream = 1u << 5;
inline constexpr ALAssetsGroupType ALAssetsGroupAll = 0xFFFFFFFFu;

// Posted off the main thread when the library changes.
inline constexpr std::string_view ALAssetsLibraryChangedNotification = "ALAssetsLibraryChangedNotification";

class ALAssetsLibrary {
public:
    using EnumerationBlock = std::function<void(const std::shared_ptr<ALAssetsGroup>& group, bool& stop)>;
    using FailureBlock = std::function<void(const std::string& error)>;

    static std::shared_ptr<ALAssetsLibrary> create();
    static ALAuthorizationStatus authorizationStatus();

    // Asynchronous, on the main thread: each group of the types asked for, in the
    // library's order, then one call without a group at the end (none when stopped).
    // Enumerating asks the person when access is not determined; without access, or when
    // the library is set to fail, the failure block runs instead.
    void enumerateGroupsWithTypes(ALAssetsGroupType types, EnumerationBlock enumerationBlock,
                                  FailureBlock failureBlock);
};

} // namespace platform::media
