#pragma once
// The microphone: what it hears, sample by sample from the start of each take, at the
// rate the recorder asks for. Tests script it; the app hears a 440 Hz tone at half of
// full scale, or the WAV file named by $MIS_MICROPHONE_WAV. Thread-safe.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::media {

class Microphone {
public:
    // A sine of `frequency` Hz at `amplitude` of full scale (1.0 peaks at 32767).
    static void useTone(double frequency, double amplitude);
    // The samples of a 16-bit PCM WAV file (the first channel, taken at the nearest
    // sample for another rate), then silence. False, hearing silence, when the file is
    // missing or not such a WAV.
    static bool useWAVFile(const std::string& path);
    static void useSilence();
    // After `seconds` of a take the input fails; the recorder reports it as an encoding
    // error. A negative value (the default) never fails.
    static void failAfter(double seconds);
    static double failureTime();

    // `count` samples from sample `first` of a take at `sampleRate` samples per second.
    static std::vector<int16_t> samples(int64_t first, int64_t count, double sampleRate);

    // Back to the app's input (done by the fresh-app reset).
    static void reset();
};

} // namespace platform::media
