// Voice conversion should cost what the codec costs. One minute of speech-like audio
// (8 kHz: harmonics of a gliding pitch under a 4 Hz syllable envelope, with a little
// noise) goes as the recorder's CAF file through QXAudioConvert::amrDataFromWaveData,
// and the AMR back through wavDataFromAmrData. Each iteration first runs the bare
// opencore-amr loop over the same audio (the codec calls alone, into a plain buffer),
// then the system's conversion, so both see the same machine load; the iteration time
// is the system's.
//
// Counters: x_realtime (minutes of audio per minute of work), bare_x_realtime, and
// vs_bare (system time / bare time). Goals, on the best of the 5 repetitions: encoding
// at least 300x real time, each direction at most 1.1x the bare loop.
#include "Media/Audio/QXAudioConvert.h"

#include <benchmark/benchmark.h>
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double kSeconds = 60;
constexpr int kRate = 8000;

const std::vector<int16_t>& speech() {
    static const std::vector<int16_t> samples = [] {
        std::vector<int16_t> out(size_t(kSeconds * kRate));
        uint32_t noise = 2024;
        double phase = 0;
        for (size_t n = 0; n < out.size(); ++n) {
            const double t = double(n) / kRate;
            const double pitch = 140 + 50 * std::sin(2 * M_PI * 0.7 * t); // gliding fundamental
            phase += 2 * M_PI * pitch / kRate;
            double voice = 0;
            for (int k = 1; k <= 12; ++k) voice += std::sin(k * phase) / k;
            const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 4 * t);
            noise = noise * 1664525u + 1013904223u;
            const double hiss = (double(noise >> 16) / 65536.0 - 0.5) * 0.04;
            out[n] = int16_t(std::clamp(9000 * voice * envelope + 32767 * hiss, -32767.0, 32767.0));
        }
        return out;
    }();
    return samples;
}

std::string be(uint64_t v, int bytes) {
    std::string s;
    for (int i = bytes - 1; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

// The CAF file the recorder writes: 'desc', 'free', 'data' with its edit count.
const std::string& speechCaf() {
    static const std::string caf = [] {
        std::string desc = be(0x40BF400000000000ull, 8) + "lpcm" + be(2, 4) + be(2, 4) + be(1, 4) + be(1, 4) + be(16, 4);
        std::string out = "caff" + be(0x00010000, 4) + "desc" + be(desc.size(), 8) + desc;
        out += "free" + be(4020, 8) + std::string(4020, '\0');
        const auto& s = speech();
        out += "data" + be(4 + 2 * s.size(), 8) + be(0, 4);
        for (int16_t v : s) {
            out.push_back(char(uint16_t(v) & 0xFF));
            out.push_back(char(uint16_t(v) >> 8));
        }
        return out;
    }();
    return caf;
}

const std::string& speechAmr() {
    static const std::string amr = *QXAudioConvert::amrDataFromWaveData(speechCaf());
    return amr;
}

std::string bareEncode(const std::vector<int16_t>& pcm) {
    std::string out = "#!AMR\n";
    void* encoder = Encoder_Interface_init(0);
    unsigned char frame[32];
    for (size_t at = 0; at + 160 <= pcm.size(); at += 160) {
        const int n = Encoder_Interface_Encode(encoder, MR122, pcm.data() + at, frame, 0);
        out.append(reinterpret_cast<const char*>(frame), size_t(n));
    }
    Encoder_Interface_exit(encoder);
    return out;
}

std::vector<int16_t> bareDecode(const std::string& amr) {
    std::vector<int16_t> out;
    void* decoder = Decoder_Interface_init();
    const auto* bytes = reinterpret_cast<const unsigned char*>(amr.data());
    int16_t samples[160];
    for (size_t at = 6; at + 32 <= amr.size(); at += 32) {
        Decoder_Interface_Decode(decoder, bytes + at, samples, 0);
        out.insert(out.end(), samples, samples + 160);
    }
    Decoder_Interface_exit(decoder);
    return out;
}

template <class F>
double timed(F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, double system, double bare) {
    const double n = double(state.iterations());
    state.counters["x_realtime"] = kSeconds * n / system;
    state.counters["bare_x_realtime"] = kSeconds * n / bare;
    state.counters["vs_bare"] = system / bare;
}

void BM_EncodeMinuteOfSpeech(benchmark::State& state) {
    const auto& caf = speechCaf();
    const auto& pcm = speech();
    double system = 0, bare = 0;
    for (auto _ : state) {
        bare += timed([&] { benchmark::DoNotOptimize(bareEncode(pcm)); });
        const double t = timed([&] { benchmark::DoNotOptimize(QXAudioConvert::amrDataFromWaveData(caf)); });
        system += t;
        state.SetIterationTime(t);
    }
    report(state, system, bare);
}

void BM_DecodeMinuteOfSpeech(benchmark::State& state) {
    const auto& amr = speechAmr();
    double system = 0, bare = 0;
    for (auto _ : state) {
        bare += timed([&] { benchmark::DoNotOptimize(bareDecode(amr)); });
        const double t = timed([&] { benchmark::DoNotOptimize(QXAudioConvert::wavDataFromAmrData(amr)); });
        system += t;
        state.SetIterationTime(t);
    }
    report(state, system, bare);
}

double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_EncodeMinuteOfSpeech)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", best)
    ->ComputeStatistics("max", most)
    ->DisplayAggregatesOnly();
BENCHMARK(BM_DecodeMinuteOfSpeech)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ComputeStatistics("min", best)
    ->ComputeStatistics("max", most)
    ->DisplayAggregatesOnly();

} // namespace
