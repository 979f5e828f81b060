#pragma once
// SpookyHash V2, from the public algorithm: a 128-bit non-cryptographic hash. Messages
// shorter than 192 bytes take the short path; longer ones are mixed in 96-byte blocks and
// finished by End. The two 64-bit values are seeds on entry and the result on return, so
// successive calls chain (each call's result seeds the next).
#include <cstddef>
#include <cstdint>

class SpookyHash
{
public:
    static void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);
    static uint64_t Hash64(const void* message, size_t length, uint64_t seed);
    static uint32_t Hash32(const void* message, size_t length, uint32_t seed);

    // The short path, for messages under kBufferSize bytes.
    static void Short(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);

    // The final mix of the block path over the padded last block.
    static void End(const uint64_t* data, uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3, uint64_t& h4,
                    uint64_t& h5, uint64_t& h6, uint64_t& h7, uint64_t& h8, uint64_t& h9, uint64_t& h10, uint64_t& h11);

    enum : size_t
    {
        kNumVars = 12,
        kBlockSize = kNumVars * 8,    // 96
        kBufferSize = 2 * kBlockSize, // 192
    };
    static constexpr uint64_t kConst = 0xdeadbeefdeadbeefull;
};
