/*
 * Parses and builds the voice formats byte by byte, so the results do not depend on the machine's
 * byte order. The readers report failure as a size or offset of 0, which is also what ends the
 * callers' loops. For encoding, PCM is cut into frames of 160 samples that go through the encoder
 * one by one. For decoding, the first-frame reader settles the header byte and size that must be
 * handed to the next-frame reader on every later call.
 */
#include "Media/Audio/QXAudioFormats.h"

#include <opencore-amrnb/interf_enc.h>

#include <cmath>
#include <cstring>

namespace {

// Each byte is widened before its shift, since 0x80 or more shifted by 24 as an int would reach
// the sign bit. The caller must have checked that 4 bytes are there.
uint32_t readUint32BE(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void appendUint32LE(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void appendUint16LE(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

bool hasType(const uint8_t* p, const char* type) { return std::memcmp(p, type, 4) == 0; }

constexpr size_t kCaffChunkHeader = 12; // type, 64-bit size
constexpr size_t kCaffFileHeader = 8;   // 'caff', version, flags

} // namespace

// Header 0x3C is mode 7: 12200 / 50 = 244 bits, or 30.5 bytes, which becomes 31, and the header
// byte makes 32. Mode 0 has 95 bits, 11.875 bytes, giving 12 + 1 = 13. Adding a half rounds up for
// all eight rates because each leaves a fraction of at least a half.
int QXAmrFrameSize(uint8_t header) {
    const int mode = (header >> 3) & 15;
    if (mode >= static_cast<int>(QXAmrEncodeMode.size())) return 0;
    const double bits = QXAmrEncodeMode[static_cast<size_t>(mode)] / 50.0;
    return static_cast<int>(std::trunc(std::trunc(bits * 0.125 + 0.5) + 0.5 + 0.5));
}

int64_t readSint64(const uint8_t* p) {
    // Gathered unsigned, as shifting into the sign bit of a signed value is best avoided.
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

size_t SkipCaffHead(const uint8_t* data, size_t length) {
    if (!data || length < kCaffFileHeader || !hasType(data, "caff")) return 0;
    static const char* const expected[] = {"desc", "free", "data"};
    size_t position = kCaffFileHeader;
    for (int i = 0; i < 3; ++i) {
        // The position never passes the length, so this subtraction cannot wrap. With a 'desc'
        // body of 32 bytes and a 'free' body of 4, the chunks start at 8, 52 and 68, and the audio
        // at 80.
        if (length - position < kCaffChunkHeader) return 0; // the chunk header is cut
        const uint8_t* chunk = data + position;
        if (!hasType(chunk, expected[i])) return 0;
        // Only the low 32 bits of the size count.
        const uint32_t size = static_cast<uint32_t>(readSint64(chunk + 4) & 0xFFFFFFFF);
        if (size == 0) return 0;
        // The size of the 'data' chunk is not held against the input, so a size with all bits set
        // is accepted too; the caller reads to the end of the input.
        if (i == 2) return position + kCaffChunkHeader;
        // The next chunk must start within the input (checked as a header above).
        if (size > length - position - kCaffChunkHeader) return 0;
        position += kCaffChunkHeader + size;
    }
    return 0;
}

size_t ReadPCMFrameData(int16_t* samples, const uint8_t* source, size_t length, int channels, int bitsPerSample) {
    if (channels < 1 || (bitsPerSample != 16 && bitsPerSample != 8)) return 0;
    const size_t bytesPerSample = static_cast<size_t>(bitsPerSample / 8);
    const size_t stride = bytesPerSample * static_cast<size_t>(channels);
    // For mono this is 320 bytes at 16 bits and 160 at 8 bits; 16-bit stereo takes 640.
    const size_t needed = stride * QXPCMFrameSamples;
    if (!source || length < needed) return 0;
    if (bitsPerSample == 16 && channels == 1) {
        // Mono 16-bit little-endian: the samples as they are.
        for (size_t i = 0; i < QXPCMFrameSamples; ++i)
            samples[i] = static_cast<int16_t>(uint16_t(source[2 * i]) | (uint16_t(source[2 * i + 1]) << 8));
        return needed;
    }
    for (size_t i = 0; i < QXPCMFrameSamples; ++i) {
        const uint8_t* s = source + i * stride;
        // Unsigned 8-bit audio has its silence at 128: 128 becomes 0, 0 becomes -32768 and 255
        // becomes 32512.
        samples[i] = bitsPerSample == 16 ? static_cast<int16_t>(uint16_t(s[0]) | (uint16_t(s[1]) << 8))
                                         : static_cast<int16_t>((int(s[0]) - 128) * 256);
    }
    return needed;
}

// Without PCM or an encoder the result is the bare magic, not an empty string. 800 bytes of mono
// 16-bit PCM give two frames, 6 + 64 = 70 bytes, and the last 160 bytes are dropped.
std::string EncodePCMToAMR(const uint8_t* pcm, size_t length, int channels, int bitsPerSample) {
    std::string out(QXAmrFileMagic);
    if (!pcm) return out;
    // The 0 turns discontinuous transmission off, so pauses are coded as full frames too.
    void* encoder = Encoder_Interface_init(0);
    if (!encoder) return out;
    int16_t samples[QXPCMFrameSamples];
    unsigned char frame[QXAmrMaxFrameSize];
    size_t position = 0;
    for (;;) {
        const size_t used = ReadPCMFrameData(samples, pcm + position, length - position, channels, bitsPerSample);
        if (used == 0) break;
        const int written = Encoder_Interface_Encode(encoder, MR122, samples, frame, 0);
        if (written > 0) out.append(reinterpret_cast<const char*>(frame), static_cast<size_t>(written));
        position += used;
    }
    Encoder_Interface_exit(encoder);
    return out;
}

std::string ExtractAMRFrom3GP(std::string_view data) {
    if (data.size() <= 49) return std::string(data);
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    if (!hasType(bytes + 4, "ftyp")) return std::string(data);
    // Signed, because a box size below 16 makes this negative; the next box is then taken to start
    // at 16. A size of 24 leaves 8, so the next box starts at 16 + 8 = 24.
    const int64_t b = int64_t(readUint32BE(bytes)) - 16;
    const uint64_t box = b >= 4 ? 16 + 4 * uint64_t(b / 4) : 16;
    if (box > data.size() || data.size() - box < 8) return {};
    const uint32_t size = readUint32BE(bytes + box);
    uint64_t end;
    if (size == 0) {
        end = data.size();
    } else {
        // At least 8 bytes, so that the body length end - box - 8 below cannot wrap.
        if (size < 8 || size > data.size() - box) return {};
        end = box + size;
    }
    std::string out(QXAmrFileMagic);
    out.append(data.substr(static_cast<size_t>(box + 8), static_cast<size_t>(end - box - 8)));
    return out;
}

size_t ReadAMRFrameFirstData(const uint8_t* data, size_t position, size_t length, uint8_t* frame, int& frameSize,
                             uint8_t& header) {
    if (!data || position >= length || length - position < 2) return 0;
    const uint8_t h = data[position];
    const int size = QXAmrFrameSize(h);
    // On failure nothing has been written yet, so frame, frameSize and header keep their values.
    if (size == 0 || static_cast<size_t>(size) > length - position) return 0;
    std::memcpy(frame, data + position, static_cast<size_t>(size));
    frameSize = size;
    header = h;
    return static_cast<size_t>(size);
}

size_t ReadAMRFrameData(const uint8_t* data, size_t position, size_t length, uint8_t* frame, int frameSize,
                        uint8_t header) {
    if (!data || frameSize <= 0 || static_cast<size_t>(frameSize) > QXAmrMaxFrameSize || position >= length) return 0;
    const void* found = std::memchr(data + position, header, length - position);
    if (!found) return 0;
    const size_t start = static_cast<size_t>(static_cast<const uint8_t*>(found) - data);
    if (static_cast<size_t>(frameSize) > length - start) return 0;
    std::memcpy(frame, data + start, static_cast<size_t>(frameSize));
    // From position 38 with the header byte found at 40 and a frame of 32 bytes this is 34, which
    // takes the caller to 72.
    return start - position + static_cast<size_t>(frameSize);
}

void WriteWAVEHeader(std::string& out, size_t frameCount) {
    // The product must fit in 32 bits along with the 40 added below; wavDataFromAmrData stops
    // reading frames in time for that. One second is 50 frames, or 16000 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(frameCount * QXPCMFrameSamples * 2);
    out.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes, so 40 of the 48 header bytes count.
    appendUint32LE(out, dataBytes + 40);
    out.append("WAVE");
    out.append("fmt ");
    appendUint32LE(out, 20);
    appendUint16LE(out, 1);     // PCM
    appendUint16LE(out, 1);     // one channel
    appendUint32LE(out, 8000);  // samples per second
    appendUint32LE(out, 16000); // bytes per second
    appendUint16LE(out, 2);     // bytes per sample frame
    appendUint16LE(out, 16);    // bits per sample
    appendUint32LE(out, 0);     // extension size and two reserved bytes
    out.append("data");
    appendUint32LE(out, dataBytes);
}
