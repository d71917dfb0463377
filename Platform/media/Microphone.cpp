#include "Platform/media/Microphone.h"

#include "Platform/Log.h"
#include "Platform/Singletons.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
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
    double failAfter = -1;
};

std::mutex g_mutex;

uint32_t le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
    return v;
}

// The first channel of a 16-bit PCM WAV file; false when it is not one.
bool readWAV(const std::string& path, std::vector<int16_t>& out, double& rate) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0) return false;
    size_t at = 12;
    int channels = 0, bits = 0, format = 0;
    while (file.size() - at >= 8) {
        const std::string type = file.substr(at, 4);
        const size_t size = le(file, at + 4, 4);
        const size_t body = at + 8;
        const size_t available = std::min(size, file.size() - body);
        if (type == "fmt " && available >= 16) {
            format = int(le(file, body, 2));
            channels = int(le(file, body + 2, 2));
            rate = le(file, body + 4, 4);
            bits = int(le(file, body + 14, 2));
        } else if (type == "data") {
            if (format != 1 || bits != 16 || channels < 1 || rate <= 0) return false;
            const size_t stride = size_t(channels) * 2;
            for (size_t p = body; p + stride <= body + available; p += stride) out.push_back(int16_t(le(file, p, 2)));
            return true;
        }
        if (size > file.size() - body) break;
        at = body + size + (size & 1);
    }
    return false;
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
    std::vector<int16_t> out(size_t(count > 0 ? count : 0), 0);
    if (sampleRate <= 0) return out;
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto& in = input();
    for (size_t i = 0; i < out.size(); ++i) {
        const double n = double(first + int64_t(i));
        switch (in.kind) {
        case Input::Kind::Tone:
            out[i] = int16_t(std::lround(std::clamp(in.amplitude, 0.0, 1.0) * 32767.0 *
                                         std::sin(2 * M_PI * in.frequency * n / sampleRate)));
            break;
        case Input::Kind::Samples: {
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
    Input fresh = defaultInput();
    std::lock_guard<std::mutex> lock(g_mutex);
    input() = std::move(fresh);
}

} // namespace platform::media
