// Known-answer checks of the engine's hashes. The verification values are those of the
// widely used hash-quality suite's self-test: each hash is run over the keys {}, {0},
// {0,1}, ... {0..254} with seed 256 - length, the results are concatenated and hashed once
// more with seed 0, and the first four bytes of that, little-endian, are the value.
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/FNVHash.h"
#include "Runtime/Utilities/MurmurHash2.h"
#include "Runtime/Utilities/SpookyV2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace
{
using HashFunction = std::function<void(const void* key, size_t length, uint32_t seed, void* out)>;

// Reduces a hash function to one 32-bit number, so that a single comparison covers 256 key lengths
// and seeds. hashBytes is the size of one result and must be at least 4, since four bytes are read
// at the end.
uint32_t VerificationValue(const HashFunction& hash, size_t hashBytes)
{
    unsigned char key[256];
    std::vector<unsigned char> hashes(hashBytes * 256);
    std::vector<unsigned char> final(hashBytes);
    // At step i the key holds the bytes 0 to i - 1, because key[i] is stored but lies outside the
    // length i passed on. Each result goes into its own slot of hashBytes bytes; for hashBytes 8,
    // the key of length 3 writes bytes 24 to 31.
    for (int i = 0; i < 256; ++i)
    {
        key[i] = static_cast<unsigned char>(i);
        hash(key, size_t(i), uint32_t(256 - i), &hashes[size_t(i) * hashBytes]);
    }
    hash(hashes.data(), hashes.size(), 0, final.data());
    // Built with shifts, so the value does not depend on the byte order of the machine that runs
    // the test.
    return uint32_t(final[0]) | uint32_t(final[1]) << 8 | uint32_t(final[2]) << 16 | uint32_t(final[3]) << 24;
}

TEST(HashVectors, MurmurHash2Family)
{
    // The adapters give each hash the common signature. They use memcpy because `out` points into
    // a byte array that need not be aligned for the integer type.
    EXPECT_EQ(VerificationValue(
                  [](const void* k, size_t n, uint32_t s, void* out)
                  {
                      uint32_t h = MurmurHash2(k, n, s);
                      memcpy(out, &h, 4);
                  },
                  4),
              0x27864C1Eu);
    EXPECT_EQ(VerificationValue(
                  [](const void* k, size_t n, uint32_t s, void* out)
                  {
                      uint32_t h = MurmurHash2A(k, n, s);
                      memcpy(out, &h, 4);
                  },
                  4),
              0x7FBD4396u);
    // The 64-bit results are stored whole, so their upper halves affect the final hash even though
    // only four bytes of that are compared.
    EXPECT_EQ(VerificationValue(
                  [](const void* k, size_t n, uint32_t s, void* out)
                  {
                      uint64_t h = MurmurHash64A(k, n, s);
                      memcpy(out, &h, 8);
                  },
                  8),
              0x1F0D3804u);
}

TEST(HashVectors, SpookyV2)
{
    // Both paths: lengths 0 to 191 are short, 192 to 255 take the block path.
    EXPECT_EQ(VerificationValue(
                  [](const void* k, size_t n, uint32_t s, void* out)
                  {
                      // The one 32-bit seed serves as both 64-bit seeds. Hash128 then replaces
                      // them in place with the result, which is why h is both input and output.
                      uint64_t h[2] = {s, s};
                      SpookyHash::Hash128(k, n, &h[0], &h[1]);
                      memcpy(out, h, 16);
                  },
                  16),
              0x893CFCBEu);
    EXPECT_EQ(VerificationValue(
                  [](const void* k, size_t n, uint32_t s, void* out)
                  {
                      uint64_t h = SpookyHash::Hash64(k, n, s);
                      memcpy(out, &h, 8);
                  },
                  8),
              0x972C4BDCu);

    // The algorithm's own self-test: 32-bit results over bytes i + 128, seed 0.
    unsigned char bytes[700];
    // i + 128 passes 255 from i = 128 on, and the cast wraps it, so bytes[128] is 0 again.
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<unsigned char>(i + 128);
    const uint32_t expected[] = {0x6bf50919, 0x70de1d26, 0xa2b37298, 0x35bc5fbf,
                                 0x8223b279, 0x5bcb315e, 0x53fe88a1, 0xf9f1a233};
    // Length 0 is part of the table: an empty message still has a defined, non-zero hash.
    for (size_t n = 0; n < 8; ++n)
        EXPECT_EQ(SpookyHash::Hash32(bytes, n, 0), expected[n]) << n;

    // 128-bit values with distinct seeds on each side of the path boundary.
    struct Case
    {
        size_t length;
        uint64_t h1, h2;
    };
    const Case cases[] = {
        {0, 0x796a9114ad323301ull, 0x7e9250a12f6b5879ull},   {15, 0x3ff0aef55905f2c8ull, 0xbea188280616e1b6ull},
        {191, 0x4a804cda9b9908f0ull, 0x3290d1c976c5ba9aull}, {192, 0x3707fe68940c8e46ull, 0x6d321c96fac26200ull},
        {300, 0xc87eb48f326b8eebull, 0xdcea1a7d9b05d567ull}, {500, 0x9216a723a0e6e96eull, 0x65d36290c142f738ull},
    };
    // The buffer gets a new pattern for the longer messages, and the 128-bit values below belong
    // to this pattern only.
    for (int i = 0; i < 700; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 3);
    for (const Case& c : cases)
    {
        // The second seed is the complement of the first, so the two always differ and an exchange
        // of the two words would show. Length 0 gives the seeds 0 and all ones.
        uint64_t a = c.length * 1234567ull, b = ~a;
        SpookyHash::Hash128(bytes, c.length, &a, &b);
        EXPECT_EQ(a, c.h1) << c.length;
        EXPECT_EQ(b, c.h2) << c.length;
    }
}

TEST(HashVectors, SpookyV2ReadsUnalignedMessages)
{
    // The alignment of 8 guarantees that storage + 1 is a misaligned address.
    alignas(8) unsigned char storage[400];
    for (int i = 0; i < 400; ++i)
        storage[i] = static_cast<unsigned char>(i * 31);
    // Lengths 13 and 100 take the short path and 250 takes the block path, so both are run on
    // misaligned input.
    for (size_t length : {size_t(13), size_t(100), size_t(250)})
    {
        // A copy of the same bytes in the vector's own allocation; equal hashes show that the
        // address has no influence on the result.
        std::vector<unsigned char> aligned(storage + 1, storage + 1 + length);
        uint64_t a1 = 1, b1 = 2, a2 = 1, b2 = 2;
        SpookyHash::Hash128(storage + 1, length, &a1, &b1);
        SpookyHash::Hash128(aligned.data(), length, &a2, &b2);
        EXPECT_EQ(a1, a2);
        EXPECT_EQ(b1, b2);
    }
}

TEST(HashVectors, SpookyV2ChainedCallsDifferFromOneCallOverBoth)
{
    // sizeof counts the terminating NUL, so each field contributes ten bytes, and the joined
    // string below keeps both NULs to match.
    const char first[] = "field one";
    const char second[] = "field two";
    uint64_t c1 = 0, c2 = 0;
    SpookyHash::Hash128(first, sizeof(first), &c1, &c2);
    // The first call's result acts as the seeds of the second. Chaining therefore depends on where
    // the pieces are divided, and values hashed in pieces must be divided the same way each time
    // to compare equal.
    SpookyHash::Hash128(second, sizeof(second), &c1, &c2);

    std::string both = std::string(first, sizeof(first)) + std::string(second, sizeof(second));
    uint64_t o1 = 0, o2 = 0;
    SpookyHash::Hash128(both.data(), both.size(), &o1, &o2);
    EXPECT_FALSE(c1 == o1 && c2 == o2);
}

TEST(HashVectors, CRC32MatchesZlib)
{
    EXPECT_EQ(ComputeCRC32("123456789", 9), 0xCBF43926u);
    // The CRC starts at all ones and is inverted at the end, so empty input comes out as 0.
    EXPECT_EQ(ComputeCRC32("", 0), 0u);
    EXPECT_EQ(CRCBegin(), 0xFFFFFFFFu);

    std::mt19937 random(12345);
    std::vector<unsigned char> data(5000);
    for (unsigned char& b : data)
        b = static_cast<unsigned char>(random());
    for (size_t length : {size_t(1), size_t(3), size_t(64), size_t(255), size_t(4999), size_t(5000)})
    {
        // Calling zlib's crc32 with a null buffer returns its starting value, which the outer call
        // then carries over the data.
        const uLong expected = crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(length));
        EXPECT_EQ(ComputeCRC32(data.data(), length), expected) << length;

        // Fed in uneven pieces, the running value gives the same result.
        uint32_t crc = CRCBegin();
        for (size_t at = 0; at < length;)
        {
            // Pieces are 1 to 97 bytes long: the 1 keeps the loop advancing, and min stops the
            // last piece at the end of the data.
            const size_t piece = std::min<size_t>(length - at, 1 + random() % 97);
            crc = CRCFeed(crc, data.data() + at, piece);
            at += piece;
        }
        EXPECT_EQ(CRCDone(crc), expected) << length;
    }
}

TEST(HashVectors, CRC32IsRightDuringStaticInitialisation)
{
    static const uint32_t s_EarlyCRC = ComputeCRC32("123456789", 9);
    EXPECT_EQ(s_EarlyCRC, 0xCBF43926u);
    // The assertion can compile only if the table is a constant expression, so the table does not
    // depend on the order in which static objects are constructed.
    static_assert(crc32_detail::kTable.entries[1] == 0x77073096u, "table built at compile time");
}

TEST(HashVectors, FNVHash)
{
    struct Case
    {
        const char* text;
        uint32_t hash;
    };
    // The last row fixes how bytes above 127 are widened: 0xE9 as a signed char is -23, so ones
    // also enter the upper 24 bits. Widening it as unsigned would give another hash.
    const Case cases[] = {
        {"", 0x5902879Eu}, {"abc", 0x02062503u}, {"\xE9", 0xF0A9D8ECu}, // mixed in as 0xFFFFFFE9
    };
    for (const Case& c : cases)
        EXPECT_EQ(FNVHash(c.text), c.hash) << c.text;
    // A null pointer is accepted and hashes like the empty string.
    EXPECT_EQ(FNVHash(nullptr), FNVHash(""));
    EXPECT_NE(FNVHash("Horizontal"), FNVHash("Vertical"));
}
} // namespace
