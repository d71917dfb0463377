/*
 * Joins the codec to the frame routines of QXAudioFormats, in both directions. A recording is
 * encoded in one go from its audio offset on. Received data is unwrapped if needed; its first
 * frame then fixes the header byte and size by which later frames are found, and each frame is
 * decoded before the next is read. The WAV header comes last, as it needs the frame count.
 */
#include "Media/Audio/QXAudioConvert.h"

#include "Media/Audio/QXAudioFormats.h"

#include <opencore-amrnb/interf_dec.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

const uint8_t* bytesOf(std::string_view data) { return reinterpret_cast<const uint8_t*>(data.data()); }

bool startsWithMagic(std::string_view data) { return data.substr(0, QXAmrFileMagic.size()) == QXAmrFileMagic; }

// The WAV header counts the sample bytes in 32 bits: no more frames than fit there.
constexpr size_t kMaxWaveFrames = (std::numeric_limits<uint32_t>::max() - 40) / (QXPCMFrameSamples * 2);

} // namespace

std::optional<std::string> QXAudioConvert::amrDataFromWaveData(std::string_view data) {
    if (data.empty()) return std::nullopt;
    const size_t offset = SkipCaffHead(bytesOf(data), data.size());
    if (offset >= data.size()) return std::nullopt;
    return EncodePCMToAMR(bytesOf(data) + offset, data.size() - offset, 1, 16);
}

std::optional<std::string> QXAudioConvert::wavDataFromAmrData(std::string_view input) {
    if (input.empty()) return std::nullopt;
    // Owns the bytes that amr views after unwrapping, so it must live as long as amr does.
    std::string unwrapped;
    std::string_view amr = input;
    if (!startsWithMagic(amr)) {
        unwrapped = ExtractAMRFrom3GP(input);
        amr = unwrapped;
    }
    // Input that was no 3GP file comes back unchanged and a broken one comes back empty; both end
    // here.
    if (!startsWithMagic(amr)) return std::nullopt;

    void* decoder = Decoder_Interface_init();
    if (!decoder) return std::nullopt;
    uint8_t frame[QXAmrMaxFrameSize];
    int16_t samples[QXPCMFrameSamples];
    std::memset(frame, 0, sizeof frame);
    int frameSize = 0;
    uint8_t header = 0;
    size_t position = QXAmrFileMagic.size();
    const size_t first = ReadAMRFrameFirstData(bytesOf(amr), position, amr.size(), frame, frameSize, header);
    if (first == 0) {
        Decoder_Interface_exit(decoder);
        return std::string(amr);
    }

    // The samples go behind room for the header, which is written over it at the end.
    std::string wav(QXWaveHeaderSize, '\0');
    size_t frames = 0;
    size_t used = first;
    do {
        std::memset(samples, 0, sizeof samples);
        Decoder_Interface_Decode(decoder, frame, samples, 0);
        char little[sizeof samples];
        for (size_t i = 0; i < QXPCMFrameSamples; ++i) {
            little[2 * i] = static_cast<char>(static_cast<uint16_t>(samples[i]) & 0xFF);
            little[2 * i + 1] = static_cast<char>(static_cast<uint16_t>(samples[i]) >> 8);
        }
        wav.append(little, sizeof little);
        ++frames;
        // The count includes any bytes skipped before the frame, so a first frame of 32 bytes
        // moves the position from 6 to 38.
        position += used;
        std::memset(frame, 0, sizeof frame);
        // At the frame limit a count of 0 ends the loop, which keeps the header's 32-bit sizes
        // from wrapping.
        used = frames < kMaxWaveFrames ? ReadAMRFrameData(bytesOf(amr), position, amr.size(), frame, frameSize, header)
                                       : 0;
    } while (used != 0);
    Decoder_Interface_exit(decoder);

    std::string waveHeader;
    WriteWAVEHeader(waveHeader, frames);
    // The header is exactly as long as the room kept for it, so the samples do not move.
    wav.replace(0, QXWaveHeaderSize, waveHeader);
    return wav;
}
