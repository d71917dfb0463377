#pragma once
// Voice conversion: a finished recording (a CAF file of 8 kHz, 16-bit, mono PCM) to AMR
// file data for sending, and received AMR (also AMR in a 3GP container) to WAV data
// that the platform's audio player plays from memory. Both run in memory on whole
// files with the opencore-amr codec.
#include <optional>
#include <string>
#include <string_view>

class QXAudioConvert {
public:
    QXAudioConvert() = delete;

    // AMR file data of the recording; nothing for an empty input or one whose audio
    // offset lies at or past its end. Input that is not a recognised CAF file is
    // encoded whole as PCM.
    static std::optional<std::string> amrDataFromWaveData(std::string_view data);
    // WAV data of the frames that share the first frame's header byte; the AMR data
    // itself (unwrapped from 3GP) when not even a first frame can be read; nothing
    // when the input is empty or is no AMR.
    static std::optional<std::string> wavDataFromAmrData(std::string_view data);
};
