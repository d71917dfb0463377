/*
 * Computes 16-bit samples on demand from one shared input description: a tone, loaded WAV samples
 * or silence. The setters change that description and samples() turns it into sound, with g_mutex
 * guarding both. No position is kept between calls; the caller passes the index of the first
 * sample, so consecutive blocks join up when each starts where the last one ended.
 */
#include "Platform/media/Microphone.h"

#include "Platform/Log.h"
#include "Platform/Singletons.h"
#include "Platform/media/WAVFile.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

namespace platform::media {

namespace {

constexpr const char* kTag = "Microphone";

struct Input {
    enum class Kind { Tone, Samples, Silence } kind = Kind::Tone;
    double frequency = 440;
    double amplitude = 0.5;
    std::vector<int16_t> samples;
    double samplesRate = 8000;
    // Independent of the kind of input: switching to a tone, a file or silence leaves it as set,
    // while reset() puts it back to -1.
    double failAfter = -1;
};

std::mutex g_mutex;

// The first channel of a 16-bit PCM WAV file; false when it is not one.
bool readWAV(const std::string& path, std::vector<int16_t>& out, double& rate) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto wav = WAVFile::parse(file);
    if (!wav) return false;
    out = std::move(wav->samples);
    rate = wav->sampleRate;
    return true;
}

Input defaultInput() {
    Input input;
    if (const char* wav = std::getenv("MIS_MICROPHONE_WAV"); wav && *wav) {
        input.kind = Input::Kind::Samples;
        if (!readWAV(wav, input.samples, input.samplesRate)) {
            log::warning(kTag, std::string("not a 16-bit PCM WAV file, hearing silence: ") + wav);
            input.kind = Input::Kind::Silence;
        }
    }
    return input;
}

// Call with g_mutex held, since the reference points at the shared state. The first call also
// registers the reset hook, which takes g_mutex itself and so must not run under the lock.
Input& input() {
    static Input* current = [] {
        auto* made = new Input(defaultInput());
        Singletons::addResetHook([] { Microphone::reset(); });
        return made;
    }();
    return *current;
}

} // namespace

void Microphone::useTone(double frequency, double amplitude) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& in = input();
    in.kind = Input::Kind::Tone;
    in.frequency = frequency;
    in.amplitude = amplitude;
}

bool Microphone::useWAVFile(const std::string& path) {
    std::vector<int16_t> samples;
    double rate = 0;
    // The file is read before the lock is taken, so a slow disk does not hold up a thread asking
    // for samples.
    const bool ok = readWAV(path, samples, rate);
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& in = input();
    in.kind = ok ? Input::Kind::Samples : Input::Kind::Silence;
    in.samples = std::move(samples);
    in.samplesRate = rate;
    return ok;
}

void Microphone::useSilence() {
    std::lock_guard<std::mutex> lock(g_mutex);
    input().kind = Input::Kind::Silence;
}

void Microphone::failAfter(double seconds) {
    std::lock_guard<std::mutex> lock(g_mutex);
    input().failAfter = seconds;
}

double Microphone::failureTime() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return input().failAfter;
}

std::vector<int16_t> Microphone::samples(int64_t first, int64_t count, double sampleRate) {
    // Starts as zeros, which is already silence: a negative count gives an empty result, and a
    // rate of 0 or below leaves the zeros and avoids dividing by it.
    std::vector<int16_t> out(size_t(count > 0 ? count : 0), 0);
    if (sampleRate <= 0) return out;
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto& in = input();
    for (size_t i = 0; i < out.size(); ++i) {
        const double n = double(first + int64_t(i));
        switch (in.kind) {
        case Input::Kind::Tone:
            // The phase comes from the absolute index n, so a tone runs on without a click across
            // blocks. The clamp keeps the product within int16_t: amplitude 2 peaks at 32767, like
            // 1.
            out[i] = int16_t(std::lround(std::clamp(in.amplitude, 0.0, 1.0) * 32767.0 *
                                         std::sin(2 * M_PI * in.frequency * n / sampleRate)));
            break;
        case Input::Kind::Samples: {
            // Rounds down to the file's sample at or before this moment: for a file at 8000 asked
            // for at 16000, n = 5 gives 2.5 and takes sample 2. Past the file's end the zero
            // stays.
            const auto at = size_t(std::floor(n * in.samplesRate / sampleRate));
            if (at < in.samples.size()) out[i] = in.samples[at];
            break;
        }
        case Input::Kind::Silence:
            break;
        }
    }
    return out;
}

void Microphone::reset() {
    // Built before locking because it may read a file; the environment variable is looked up again
    // each time.
    Input fresh = defaultInput();
    std::lock_guard<std::mutex> lock(g_mutex);
    input() = std::move(fresh);
}

} // namespace platform::media
