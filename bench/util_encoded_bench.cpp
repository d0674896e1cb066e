// The encoded-asset pipeline on 1 MiB: compress and encipher, then decipher and inflate.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "blocks_settings.h"
#include "util/Encoded.h"

namespace {

// 1 MiB of text-like bytes: repetitive enough to compress as assets do.
darir_orer::Bytes sampleMiB() {
    darir_orer::Bytes bytes(1 << 20);
    // The seed is fixed, so both benchmarks work on identical bytes in every run. The arithmetic
    // wraps at 32 bits: the first step gives 87628868, whose top byte is 5, so the first byte is
    // 'f'.
    uint32_t seed = 12345;
    for (auto& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<signed char>('a' + (seed >> 24) % 16);
    }
    return bytes;
}

void BM_EncodeMiB(benchmark::State& state) {
    const darir_orer::Bytes plain = sampleMiB();
    for (auto _ : state) {
        // Fresh buffers each time round, so the cost of growing them is part of what is timed.
        darir_orer::Bytes compressed, cipher;
        darir_orer::compressMemory(plain, compressed);
        darir_orer::xxtea_encrypt(settings::ASSET_KEY, compressed, cipher);
        benchmark::DoNotOptimize(cipher.data());
    }
    // Counts the plain bytes, not the smaller compressed ones, so this rate and the decoder's are
    // on the same scale.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_EncodeMiB)->Unit(benchmark::kMillisecond);

void BM_DecodeMiB(benchmark::State& state) {
    const darir_orer::Bytes plain = sampleMiB();
    darir_orer::Bytes compressed, cipher;
    // The input is prepared once, outside the timed loop.
    darir_orer::compressMemory(plain, compressed);
    darir_orer::xxtea_encrypt(settings::ASSET_KEY, compressed, cipher);
    for (auto _ : state) {
        darir_orer::Bytes deciphered, inflated;
        darir_orer::xxtea_decrypt(settings::ASSET_KEY, cipher, deciphered);
        darir_orer::uncompressZip(deciphered, inflated);
        // The comparison runs inside the timed loop, so its cost is included in the result.
        if (inflated != plain) state.SkipWithError("round trip changed the bytes");
        benchmark::DoNotOptimize(inflated.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_DecodeMiB)->Unit(benchmark::kMillisecond);

}  // namespace
