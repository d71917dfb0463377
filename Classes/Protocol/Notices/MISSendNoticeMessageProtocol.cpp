/*
 * Writes a notice request value by value and reads back the one id that answers it. Only values
 * are appended, so the order of the calls is the layout itself, and a field moved here has to move
 * on the receiving side too.
 */
#include "Protocol/Notices/MISSendNoticeMessageProtocol.h"

#include "Protocol/MISByteField.h"
#include "Protocol/MISMessagePacket.h"

#include <algorithm>
#include <limits>

namespace {
// A list's count as the int32 the wire gives it; entries beyond it are not written.
int32_t countOf(size_t size) {
    // The clamp comes before the cast, as 2147483648 does not fit an int32. A size of 3 gives 3,
    // and 2147483648 gives 2147483647.
    return static_cast<int32_t>(std::min(size, static_cast<size_t>(std::numeric_limits<int32_t>::max())));
}
} // namespace

void MISSendNoticeMessageProtocol::clientPackImpl(MISMessagePacket& packet) {
    packet.appendLong(sender);
    packet.appendUTF8String(senderName);
    packet.appendInt(messageType);
    packet.appendInt(homeworkType);
    packet.appendInt(contentType);
    packet.appendUTF8String(receiverIDs);
    packet.appendUTF8String(receiverName);
    packet.appendInt(memberType);
    MISByteField::append(packet, content);
    // The loop runs to the clamped count and not to size(), so the count written matches the
    // number of strings behind it.
    const int32_t suffixCount = countOf(imageSuffixs.size());
    packet.appendInt(suffixCount);
    for (int32_t i = 0; i < suffixCount; ++i) packet.appendUTF8String(imageSuffixs[i]);
    const int32_t imageCount = countOf(image.size());
    packet.appendInt(imageCount);
    for (int32_t i = 0; i < imageCount; ++i) MISByteField::append(packet, image[i]);
    packet.appendUTF8String(voiceSuffix);
    MISByteField::append(packet, voice);
    packet.appendInt(voiceLength);
    packet.appendLong(datetime);
    packet.appendInt(hiddentag);
    packet.appendInt(isReceipt);
    packet.appendLong(oldSendMsgID);
}

void MISSendNoticeMessageProtocol::clientUnpackImpl(MISMessagePacket& packet) { sendMsgId = packet.readLong(); }
