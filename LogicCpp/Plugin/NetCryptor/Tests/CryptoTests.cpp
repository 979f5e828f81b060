// Known answers: RFC 1321's test suite for MD5; the independent reference script
// (LogicCpp/Tests/tools/crypto_reference.py) for the DES variant and the key exchange.
#include "LogicCpp/Plugin/NetCryptor/Des.h"
#include "LogicCpp/Plugin/NetCryptor/dh64.h"
#include "LogicCpp/Plugin/NetCryptor/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
#include "LogicCpp/Plugin/NetCryptor/Tests/ReferenceVectors.inc"
#include "LogicCpp/Plugin/NetCryptor/Tests/Md5Vectors.inc"
}

namespace LogicCpp
{

namespace
{
// Prints the high nibble of each byte first, so 0x5A becomes "5a". Comparing text gives a readable
// message when a check fails.
std::string Hex(const unsigned char* bytes, size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i)
    {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// Needs a plain text of at least one byte, since Using_DES returns false for an empty one and the
// check here would fail.
std::vector<unsigned char> Encrypt(const std::string& plain, const std::string& key)
{
    // Room for the rounded-up length plus eight spare bytes. Nine bytes of input give 24, of which
    // the resize below keeps the 16 that hold cipher text.
    std::vector<unsigned char> out((plain.size() + 7) / 8 * 8 + 8, 0xEE);
    EXPECT_TRUE(Using_DES(reinterpret_cast<char*>(out.data()), plain.data(), static_cast<long>(plain.size()),
                          static_cast<int>(key.size()), key.data(), false));
    out.resize((plain.size() + 7) / 8 * 8);
    return out;
}
} // namespace

// ---- MD5 ----

TEST(Md5, MatchesTheRfc1321TestSuite)
{
    // One object serves all vectors, so a digest that carried over state from the previous input
    // would fail here.
    MD5 md5;
    for (const Md5Vector& c : kRfc1321Vectors)
    {
        const unsigned char* digest =
            md5.GetMd5(reinterpret_cast<const unsigned char*>(c.input), static_cast<unsigned>(strlen(c.input)));
        EXPECT_EQ(Hex(digest, 16), c.digest) << '"' << c.input << '"';
    }
}

TEST(Md5, EachCallStartsAfreshAndUpdatesAfterFinalizeAreIgnored)
{
    MD5 md5;
    const unsigned char abc[] = {'a', 'b', 'c'};
    // Turned into a string at once, so the comparison does not depend on how long the returned
    // pointer stays valid.
    std::string first = Hex(md5.GetMd5(abc, 3), 16);
    EXPECT_EQ(Hex(md5.GetMd5(abc, 3), 16), first);
    md5.update(abc, 3); // finalized: no effect
    // Finalizing a second time must leave the digest as it was, just like the ignored update
    // before it.
    md5.finalize();
    EXPECT_EQ(Hex(md5.digest(), 16), first);
}

// ---- DES variant ----

TEST(DesVariant, MatchesTheReferenceVectorsBothWays)
{
    for (const DesVector& v : kDesVectors)
    {
        // Built with an explicit length, so zero bytes inside a vector are kept rather than ending
        // the string.
        std::string key(v.key, static_cast<size_t>(v.keyLength));
        std::string plain(v.plain, static_cast<size_t>(v.length));
        std::vector<unsigned char> cipher = Encrypt(plain, key);
        ASSERT_EQ(static_cast<int>(cipher.size()), v.cipherLength);
        EXPECT_EQ(Hex(cipher.data(), cipher.size()), Hex(v.cipher, static_cast<size_t>(v.cipherLength)));

        std::vector<char> back(cipher.size());
        ASSERT_TRUE(Using_DES(back.data(), reinterpret_cast<const char*>(cipher.data()),
                              static_cast<long>(cipher.size()), v.keyLength, v.key, true));
        // Decryption returns whole blocks, so the expected text is the plain text followed by as
        // many zero bytes as encryption added.
        std::string expected = plain + std::string(cipher.size() - plain.size(), '\0');
        EXPECT_EQ(std::string(back.data(), back.size()), expected);
    }
}

// Takes one 8-byte block and key and compares the result with two stored cipher texts. It has to
// equal the variant's and differ from the standard's, so replacing the code with a regular DES
// implementation would fail here.
TEST(DesVariant, DiffersFromStandardDes)
{
    char out[8];
    ASSERT_TRUE(Using_DES(out, reinterpret_cast<const char*>(kFipsPlain), 8, 8,
                          reinterpret_cast<const char*>(kFipsKey), false));
    EXPECT_EQ(Hex(reinterpret_cast<unsigned char*>(out), 8), Hex(kFipsVariantCipher, 8));
    EXPECT_NE(Hex(reinterpret_cast<unsigned char*>(out), 8), Hex(kFipsStandardCipher, 8));
}

// The second block holds the character 9 and seven zero bytes, which come back as part of the 16
// decrypted bytes.
TEST(DesVariant, NineBytesBecomeTwoBlocksAndComeBackZeroPadded)
{
    std::string plain = "123456789";
    std::vector<unsigned char> cipher = Encrypt(plain, "abcdefgh");
    ASSERT_EQ(cipher.size(), 16u);
    char back[16];
    ASSERT_TRUE(Using_DES(back, reinterpret_cast<const char*>(cipher.data()), 16, 8, "abcdefgh", true));
    EXPECT_EQ(std::string(back, 16), plain + std::string(7, '\0'));
}

TEST(DesVariant, OnlyTheFirstEightKeyBytesCount)
{
    std::string plain = "session|13800138000";
    // The longer key has 24 characters, the most that Using_DES copies, yet only the first eight
    // reach the key schedule.
    EXPECT_EQ(Encrypt(plain, "abcdefgh"), Encrypt(plain, "abcdefgh-anything-beyond"));
    // The explicit length of 8 is needed because the string constructor would otherwise stop at
    // the first zero byte.
    EXPECT_EQ(Encrypt(plain, "abcde"), Encrypt(plain, std::string("abcde\0\0\0", 8)));
    // The letters h and i differ only in their lowest bit. This variant numbers that bit 57, which
    // the key selection uses; standard DES numbers it 64 and drops it, so there the two keys would
    // act alike.
    EXPECT_NE(Encrypt(plain, "abcdefgh"), Encrypt(plain, "abcdefgi"));
}

TEST(DesVariant, RefusesMissingInputWithoutWriting)
{
    char out[8];
    // A known fill lets the loop at the end show that none of the refused calls touched the
    // output.
    memset(out, 0x5A, sizeof(out));
    EXPECT_FALSE(Using_DES(out, "abc", 0, 3, "key", false));
    EXPECT_FALSE(Using_DES(out, "abc", -4, 3, "key", false));
    EXPECT_FALSE(Using_DES(out, nullptr, 3, 3, "key", false));
    EXPECT_FALSE(Using_DES(out, "abc", 3, 3, nullptr, false));
    EXPECT_FALSE(Using_DES(nullptr, "abc", 3, 3, "key", false));
    for (char c : out)
        EXPECT_EQ(c, 0x5A);
}

// ---- 64-bit Diffie-Hellman ----

TEST(Dh64, PowerMatchesTheReference)
{
    for (const PowVector& v : kPowVectors)
        EXPECT_EQ(pow_mod_p(v.base, v.exponent), v.result) << std::hex << v.base << " ^ " << v.exponent;
}

// Each side raises the generator to its private value, then combines its own private value with
// the other side's public one. Both routes must give the stored secret.
TEST(Dh64, BothSidesAgreeOnTheReferenceExchanges)
{
    for (const ExchangeVector& v : kExchangeVectors)
    {
        EXPECT_EQ(pow_mod_p(kDh64Generator, v.privateA), v.publicA);
        EXPECT_EQ(pow_mod_p(kDh64Generator, v.privateB), v.publicB);
        EXPECT_EQ(dh64_secret(v.privateA, v.publicB), v.secret);
        EXPECT_EQ(dh64_secret(v.privateB, v.publicA), v.secret);
    }
}

// Uses newly generated pairs instead of stored ones, so it tests agreement between the two sides
// and not particular values.
TEST(Dh64, FreshKeyPairsAgree)
{
    for (int i = 0; i < 8; ++i)
    {
        uint64_t a = 0, pa = 0, b = 0, pb = 0;
        ASSERT_TRUE(dh64_key_pair(&a, &pa));
        ASSERT_TRUE(dh64_key_pair(&b, &pb));
        EXPECT_NE(a, 0u);
        EXPECT_EQ(dh64_secret(a, pb), dh64_secret(b, pa));
    }
}

TEST(Dh64, EdgeInputsKeepTheirResults)
{
    const uint64_t p = kDh64Prime;
    // A zero in either argument gives 1, even where the zero is the public value and therefore the
    // base of the power.
    EXPECT_EQ(dh64_secret(12345, 0), 1u);
    EXPECT_EQ(dh64_secret(0, 12345), 1u);
    // For exponents from 2 up the result is reduced: p counts as 0 and p + 1 as 1. The largest
    // 64-bit value is included to cover the full exponent range.
    for (uint64_t secret : std::initializer_list<uint64_t>{2ull, 3ull, 0x123456789ull, ~0ull})
    {
        EXPECT_EQ(dh64_secret(secret, p), 0u);
        EXPECT_EQ(dh64_secret(secret, p + 1), 1u);
    }
    // With exponent 1 the base comes back unreduced, so p stays p here instead of turning into 0.
    EXPECT_EQ(dh64_secret(1, p), p);
    EXPECT_EQ(dh64_secret(1, p + 1), 1u);
    // The same rule directly on pow_mod_p, including bases at or above the prime.
    for (uint64_t a : std::initializer_list<uint64_t>{0ull, 7ull, p, p + 3, ~0ull})
        EXPECT_EQ(pow_mod_p(a, 1), a);
    EXPECT_EQ(pow_mod_p(12345, 0), 1u);
}

TEST(Dh64, PrivateValueCarriesOverBit16WhenTheLastPieceIsAllOnes)
{
    // The four 16-bit pieces are joined with the first on top, and 1 is added to the whole number.
    // 0x123456780000FFFF thus becomes 0x1234567800010000, so the carry has to leave the lowest
    // piece.
    uint64_t secret = dh64_private_from_pieces(0x1234, 0x5678, 0x0000, 0xFFFF);
    EXPECT_EQ(secret & 0xFFFFu, 0u);
    EXPECT_NE(secret & 0x10000u, 0u);
    EXPECT_EQ(secret >> 32, 0x12345678u);
    // The added 1 turns four zero pieces into a private value of 1.
    EXPECT_EQ(dh64_private_from_pieces(0, 0, 0, 0), 1u);
    EXPECT_EQ(dh64_private_from_pieces(0xAAAA, 0xBBBB, 0xCCCC, 0x0010), 0xAAAABBBBCCCC0011ull);
}

TEST(Dh64, DegeneratePublicValuesAreRefused)
{
    const uint64_t p = kDh64Prime;
    // The values 0, 1 and p - 1 have at most two different powers modulo p, which would make the
    // secret predictable; p and above lie outside the range of reduced values.
    for (uint64_t bad : std::initializer_list<uint64_t>{0ull, 1ull, p - 1, p, p + 1, ~0ull})
        EXPECT_FALSE(dh64_public_is_acceptable(bad)) << bad;
    // The accepted range runs from 2 to p - 2. The last value has its top bit set, so the
    // comparison has to be unsigned.
    for (uint64_t good : std::initializer_list<uint64_t>{2ull, 5ull, p - 2, 0x8000000000000000ull})
        EXPECT_TRUE(dh64_public_is_acceptable(good)) << good;
}

} // namespace LogicCpp
