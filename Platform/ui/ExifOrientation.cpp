/*
 * Reads the orientation number out of an APP1 payload and builds a minimal payload that carries
 * one. Reading goes from the header to the byte order, the directory offset and then the entries,
 * with TiffReader checking each number's bounds. Offsets count from the byte after the six-byte
 * header, not from the payload's start.
 */
#include "Platform/ui/ExifOrientation.h"

#include <cstring>

namespace platform::ui {

namespace {
constexpr char kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr size_t kHeaderSize = sizeof kExifHeader;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr size_t kEntrySize = 12;

// Reads within [0, size) of the TIFF structure, in its byte order; false past the end.
struct TiffReader {
    const uint8_t* data;
    size_t size;
    bool bigEndian;

    bool u16(size_t at, uint16_t& out) const {
        // Subtracting only after the first test keeps an offset near the top of size_t from
        // wrapping past the check.
        if (at > size || size - at < 2) return false;
        out = bigEndian ? uint16_t(data[at] << 8 | data[at + 1]) : uint16_t(data[at + 1] << 8 | data[at]);
        return true;
    }
    bool u32(size_t at, uint32_t& out) const {
        uint16_t a, b;
        if (!u16(at, a) || !u16(at + 2, b)) return false;
        out = bigEndian ? (uint32_t(a) << 16 | b) : (uint32_t(b) << 16 | a);
        return true;
    }
};
} // namespace

int exifOrientation(const uint8_t* payload, size_t size) {
    // The 8 is the TIFF header (byte order, magic, directory offset), so tiff[0] and tiff[1] can
    // be read below without a check.
    if (!payload || size < kHeaderSize + 8 || std::memcmp(payload, kExifHeader, kHeaderSize) != 0) return 0;
    const uint8_t* tiff = payload + kHeaderSize;
    const size_t tiffSize = size - kHeaderSize;
    TiffReader r{tiff, tiffSize, false};
    if (tiff[0] == 'M' && tiff[1] == 'M')
        r.bigEndian = true;
    else if (!(tiff[0] == 'I' && tiff[1] == 'I'))
        return 0;
    uint16_t magic;
    uint32_t ifd;
    uint16_t count;
    if (!r.u16(2, magic) || magic != 42 || !r.u32(4, ifd) || !r.u16(ifd, count)) return 0;
    // Only the entries that lie wholly inside the payload are looked at, whatever the count says.
    const size_t first = size_t(ifd) + 2;
    for (size_t i = 0; i < count; ++i) {
        // With the directory at 8, the entries start at 10, 22 and so on.
        const size_t at = first + i * kEntrySize;
        if (at > tiffSize || tiffSize - at < kEntrySize) break;
        uint16_t tag, type, value;
        uint32_t n;
        if (!r.u16(at, tag) || tag != kOrientationTag) continue;
        // The first orientation entry decides: a wrong type gives 0 without trying later entries.
        // A short fills the first two of the four value bytes in either byte order.
        if (!r.u16(at + 2, type) || type != kTypeShort || !r.u32(at + 4, n) || n < 1 || !r.u16(at + 8, value))
            return 0;
        return value >= 1 && value <= 8 ? value : 0;
    }
    return 0;
}

std::string exifOrientationPayload(int orientation) {
    const uint8_t value = orientation >= 1 && orientation <= 8 ? uint8_t(orientation) : 1;
    const uint8_t tiff[] = {
        'M', 'M', 0, 42, 0, 0, 0, 8, // big-endian header, directory at 8
        0, 1,                        // one entry
        0x01, 0x12, 0, kTypeShort, 0, 0, 0, 1, 0, value, 0, 0, // orientation, one short
        0, 0, 0, 0,                  // no next directory
    };
    // The length is passed because the header ends in zero bytes, where a C string would stop
    // after four characters.
    std::string out(kExifHeader, kHeaderSize);
    out.append(reinterpret_cast<const char*>(tiff), sizeof tiff);
    return out;
}

} // namespace platform::ui
