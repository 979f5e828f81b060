/*
 * Exercises the Base64 codec, the token built on it and the process-wide utility that stores
 * tokens and derives the source id. The utility's state outlives a single test, so the tests that
 * use it reset it first and last; otherwise a stored token or a drawn random component would carry
 * over into the next.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/SystemInfo.h"
#include "scripting-api/Transport/Types/NetworkAccessToken.h"
#include "scripting-api/Transport/Types/Utility.h"

#include <gtest/gtest.h>

namespace NetworkAccessTokenTests
{
using namespace OrvaneEngine::Networking;
using namespace OrvaneEngine::Networking::Types;

// Lengths 0 to 6 cover a full last group and both kinds of padding, each encoded and then decoded.
TEST(TransportAccessToken, Base64OfTheRfcVectorsBothWays)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors)
    {
        const std::string text(plain);
        EXPECT_EQ(Base64Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size()), encoded);
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(Base64Decode(encoded, decoded)) << encoded;
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), text);
    }
    // Every byte value, so the last two alphabet entries are reached.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> back;
    ASSERT_TRUE(Base64Decode(Base64Encode(all.data(), all.size()), back));
    EXPECT_EQ(back, all);
    // The six bytes F8 to FD. The first three split into the digits 62, 15, 39, 58 and the others
    // into 62, 63, 51, 61, so both '+' and '/' appear.
    EXPECT_EQ(Base64Encode(all.data() + 0xF8, 6), "+Pn6+/z9");
}

TEST(TransportAccessToken, MalformedTextRaisesTheFormatError)
{
    // In order: two lengths that are not a multiple of four, padding as the second character, a
    // character outside the alphabet, padding at the front, a digit after padding, non-zero bits
    // under the padding ('h' is 33, so its low bit is left over), and a trailing newline that
    // makes the length 9.
    for (const char* text : {"Zg=", "Zg===", "Z===", "Zm9v!A==", "=Zm9", "Zm=v", "Zh==", "Zm9vYmFy\n"})
    {
        EXPECT_THROW(NetworkAccessToken{std::string(text)}, System::FormatException) << text;
    }
}

TEST(TransportAccessToken, ValidOnlyWithSixtyFourBytesNotAllZero)
{
    // A default token has the right length and fails for being all zero.
    EXPECT_FALSE(NetworkAccessToken().IsValid());
    EXPECT_EQ(NetworkAccessToken().get_array()->size(), 64u);
    std::vector<uint8_t> bytes(64, 0);
    // One non-zero byte at any position is enough.
    bytes[37] = 1;
    EXPECT_TRUE(NetworkAccessToken(Base64Encode(bytes.data(), bytes.size())).IsValid());
    // 63 and 65 non-zero bytes fail on length alone, on either side of the limit.
    std::vector<uint8_t> short63(63, 0xAB);
    EXPECT_FALSE(NetworkAccessToken(Base64Encode(short63.data(), short63.size())).IsValid());
    std::vector<uint8_t> long65(65, 0xAB);
    EXPECT_FALSE(NetworkAccessToken(std::make_shared<std::vector<uint8_t>>(long65)).IsValid());
    EXPECT_FALSE(NetworkAccessToken(NetworkAccessToken::Bytes()).IsValid());

    // The array given is kept, not copied.
    auto shared = std::make_shared<std::vector<uint8_t>>(64, 0);
    NetworkAccessToken token(shared);
    (*shared)[0] = 9;
    // The array was all zero when the token was built, so this passes only because validity is
    // worked out at the call and not remembered.
    EXPECT_TRUE(token.IsValid());
    // The bytes 9, 0, 0 give the digits 2, 16, 0, 0.
    EXPECT_EQ(token.GetByteString().substr(0, 4), "CQAA");
}

TEST(TransportUtility, TokensPerNetwork)
{
    Utility::ResetForTests();
    const NetworkID network = static_cast<NetworkID>(42);
    EXPECT_FALSE(Utility::GetAccessTokenForNetwork(network).IsValid());
    // Asked after the lookup on purpose: reading an unknown network must not leave an entry
    // behind, or a later set would raise as a duplicate.
    EXPECT_FALSE(Utility::HasAccessTokenForTests(network));
    std::vector<uint8_t> bytes(64, 7);
    const NetworkAccessToken first(std::make_shared<std::vector<uint8_t>>(bytes));
    Utility::SetAccessTokenForNetwork(network, first);
    // The first token was made from a copy of this vector, so the change affects just the second
    // one.
    bytes[0] = 8;
    EXPECT_THROW(
        Utility::SetAccessTokenForNetwork(network, NetworkAccessToken(std::make_shared<std::vector<uint8_t>>(bytes))),
        System::ArgumentException);
    // The refused set leaves the first token in place.
    EXPECT_EQ(Utility::GetAccessTokenForNetwork(network).GetByteString(), first.GetByteString());
    Utility::ResetForTests();
}

TEST(TransportUtility, SourceIdAndItsRandomComponent)
{
    Utility::ResetForTests();
    const SourceID stable = Utility::GetSourceID();
    EXPECT_EQ(Utility::GetSourceID(), stable);
    // With the switch off the component is 0, so the id depends on the device alone.
    EXPECT_EQ(Utility::GetRandomSourceComponentForTests(), 0);

    Utility::SetUseRandomSourceID(true);
    const int drawn = Utility::GetRandomSourceComponentForTests();
    Utility::SetUseRandomSourceID(true); // already on: no new draw
    EXPECT_EQ(Utility::GetRandomSourceComponentForTests(), drawn);
    EXPECT_TRUE(Utility::get_useRandomSourceID());
    EXPECT_GE(drawn, 0);
    // The bound is the modulus of the draw, so the largest possible value is 2147483646.
    EXPECT_LT(drawn, 2147483647);
    const SourceID withRandom = Utility::GetSourceID();
    EXPECT_EQ(Utility::GetSourceID(), withRandom);

    Utility::set_useRandomSourceID(false);
    EXPECT_EQ(Utility::GetRandomSourceComponentForTests(), 0);
    // Switching off puts the component back to 0, which brings back the same hashed text and so
    // the same id.
    EXPECT_EQ(Utility::GetSourceID(), stable);

    // On, off, on draws again: a few rounds cannot all repeat the same value.
    bool changed = false;
    // The switch is off on entry and after each round, so each pass makes a fresh draw.
    for (int i = 0; i < 4 && !changed; ++i)
    {
        Utility::SetUseRandomSourceID(true);
        changed = Utility::GetRandomSourceComponentForTests() != drawn;
        Utility::SetUseRandomSourceID(false);
    }
    EXPECT_TRUE(changed);

    // The source id is the sign-extended hash: a negative hash fills the high word with ones.
    const int32_t hash = ScriptStringHash(OrvaneEngine::SystemInfo::get_deviceUniqueIdentifier() + "0");
    EXPECT_EQ(static_cast<uint64_t>(stable), static_cast<uint64_t>(static_cast<int64_t>(hash)));
    EXPECT_EQ(static_cast<uint64_t>(ScriptStringHash("a")), static_cast<uint64_t>(0xe40c292cu) | 0xFFFFFFFF00000000u)
        << "FNV-1a of \"a\" is 0xe40c292c, a negative signed value";
    Utility::SetAppID(static_cast<AppID>(77));
    EXPECT_EQ(Utility::GetAppID(), static_cast<AppID>(77));
    EXPECT_EQ(ToString(NetworkID::Invalid), "18446744073709551615");
    Utility::ResetForTests();
}
} // namespace NetworkAccessTokenTests
