// Arbitrary bytes read as the body of a favourites reply 0x1228, the way the session
// reads it: the decoder either reads inside the packet or stops quietly at its end,
// the folder lists stay of one length, and every per-message list of a folder holds
// one entry per message id read.
#include "Protocol/Account/MISUserFavoriteProtocol.h"
#include "Protocol/MISMessagePacket.h"

#include <cstdlib>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

template <class T>
void checkPerMessage(const MISUserFavoriteProtocol& r, const std::vector<std::vector<T>>& lists) {
    check(lists.size() == r.favoriteIDs.size());
    for (size_t i = 0; i < lists.size(); ++i) check(lists[i].size() == r.messageIDs[i].size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MISMessagePacket packet(std::vector<uint8_t>(data, data + size));
    MISUserFavoriteProtocol reply;
    reply.unpackFrom(packet);
    check(packet.currentPostion() >= 0 && size_t(packet.currentPostion()) <= packet.length());

    if (reply.operaType == 1) {
        check(reply.messageIDs.size() == reply.favoriteIDs.size());
    } else if (reply.operaType == 2) {
        check(reply.favoriteNames.size() == reply.favoriteIDs.size());
        check(reply.favoritePreset.size() == reply.favoriteIDs.size());
        check(reply.messageIDs.size() == reply.favoriteIDs.size());
        checkPerMessage(reply, reply.messageUserIdentitys);
        checkPerMessage(reply, reply.contactUserIDs);
        checkPerMessage(reply, reply.contactUserAvatarURLs);
        checkPerMessage(reply, reply.contactUserAlias);
        checkPerMessage(reply, reply.types);
        checkPerMessage(reply, reply.contentLengths);
        checkPerMessage(reply, reply.dateTimes);
        checkPerMessage(reply, reply.contents);
    } else {
        check(reply.favoriteIDs.empty() && reply.messageIDs.empty());
    }

    // The decoded reply packs again without trouble (a request built from it).
    MISMessagePacket out;
    reply.clientPackImpl(out);
    return 0;
}
