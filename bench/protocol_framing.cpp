// Throughput of the frame layer against the bare cipher over the same bytes:
// encrypt-and-frame (pad, frame header, XXTEA) beside bare xxtea_encrypt, and
// cut-and-decrypt (frame cutter, new packet, XXTEA) beside bare xxtea_decrypt.
// The bare loops are the limit; at 1 KiB and above framing should add at most 10 %.
// On a busy machine compare medians of interleaved repetitions:
//   bench_protocol_framing --benchmark_repetitions=10
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "Core/MISConfig.h"
#include "Protocol/MISFrameCutter.h"
#include "Protocol/MISMessagePacket.h"
#include "Protocol/xxtea.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<uint8_t> packetBytes(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    return bytes;
}

const uint32_t* key() {
    static uint32_t k[4];
    static bool ready = (xxtea_key_words(MISConfig::kXXTEAKey, k), true);
    (void)ready;
    return k;
}

void BM_BareXXTEAEncrypt(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<uint32_t> words(n / 4, 0x5A5A5A5A);
    for (auto _ : state) {
        xxtea_encrypt(words.data(), words.size(), key());
        benchmark::DoNotOptimize(words.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_EncryptAndFrame(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    const MISMessagePacket prototype(packetBytes(n));
    for (auto _ : state) {
        MISMessagePacket packet = prototype; // a packet is encrypted once, so each round builds one
        auto frame = packet.encrypt();
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_BareXXTEADecrypt(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<uint32_t> words(n / 4, 0x5A5A5A5A);
    for (auto _ : state) {
        xxtea_decrypt(words.data(), words.size(), key());
        benchmark::DoNotOptimize(words.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

void BM_CutAndDecrypt(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    MISMessagePacket packet(packetBytes(n));
    const auto frame = packet.encrypt();
    MISFrameCutter cutter;
    size_t delivered = 0;
    const MISFrameCutter::FrameHandler onFrame = [&](const uint8_t* bytes, size_t length) {
        auto decrypted = MISMessagePacket::decryptFromData(bytes, length);
        benchmark::DoNotOptimize(decrypted.get());
        ++delivered;
    };
    for (auto _ : state) cutter.handleReadData(frame.data(), frame.size(), onFrame);
    if (delivered != static_cast<size_t>(state.iterations())) state.SkipWithError("frames lost");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

} // namespace

BENCHMARK(BM_BareXXTEAEncrypt)->Arg(16)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_EncryptAndFrame)->Arg(16)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_BareXXTEADecrypt)->Arg(16)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_CutAndDecrypt)->Arg(16)->Arg(1024)->Arg(64 * 1024);
