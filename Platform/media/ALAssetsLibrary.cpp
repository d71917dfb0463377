/*
 * Turns the albums of the shared PhotoLibrary into groups and hands them to the caller's block
 * from a job on the main queue. The job asks for access first and filters the albums by type
 * afterwards, so a refusal reaches the failure block before a group is built. The blocks travel
 * inside the job, which does not refer to the ALAssetsLibrary object.
 */
#include "Platform/media/ALAssetsLibrary.h"

#include "Platform/DispatchQueue.h"
#include "Platform/media/ALAssetsGroup.h"
#include "Platform/media/PhotoLibrary.h"

namespace platform::media {

namespace {
ALAssetsGroupType groupTypeOf(const LibraryAlbum& album) {
    if (album.type == 2 && album.subtype == 209) return ALAssetsGroupSavedPhotos;
    if (album.type == 1) return ALAssetsGroupAlbum;
    return ALAssetsGroupLibrary;
}
} // namespace

std::shared_ptr<ALAssetsLibrary> ALAssetsLibrary::create() { return std::make_shared<ALAssetsLibrary>(); }

ALAuthorizationStatus ALAssetsLibrary::authorizationStatus() {
    // The cast relies on PhotoLibrary using the same numbers as ALAuthorizationStatus.
    return static_cast<ALAuthorizationStatus>(PhotoLibrary::shared()->authorizationStatus());
}

void ALAssetsLibrary::enumerateGroupsWithTypes(ALAssetsGroupType types, EnumerationBlock enumerationBlock,
                                               FailureBlock failureBlock) {
    DispatchQueue::main()->async([types, enumerationBlock = std::move(enumerationBlock),
                                  failureBlock = std::move(failureBlock)] {
        auto library = PhotoLibrary::shared();
        const int64_t status = library->askForAuthorization();
        if (status != ALAuthorizationStatusAuthorized || library->groupEnumerationFails()) {
            if (failureBlock)
                failureBlock(status != ALAuthorizationStatusAuthorized ? "User denied access" : "Enumeration failed");
            return;
        }
        if (!enumerationBlock) return;
        bool stop = false;
        for (const auto& album : library->albums()) {
            const ALAssetsGroupType type = groupTypeOf(album);
            // Types are single bits, so a mask of 18 (2 | 16) lets user albums and the camera roll
            // through and skips other smart albums.
            if (!(types & type)) continue;
            enumerationBlock(ALAssetsGroup::withAlbumInternal(album, type), stop);
            if (stop) return;
        }
        enumerationBlock(nullptr, stop);
    });
}

} // namespace platform::media
