/*
 * Pins the DES text cipher, the digests and the hex conversion to fixed values, so a change in key
 * handling, padding or digit case shows at once. The raw CBC call is checked first, then Encrypt
 * and Decrypt with their failures, then digests and byte joining. The provider name is state
 * shared by the whole process: the test that changes it sets it back before it ends, or later
 * cipher calls would throw.
 */
#include "game/Base/PassportOlvic/AcountOlvicReqHelper.h"
#include "game/Base/PassportOlvic/ConvertHelper.h"
#include "game/Base/PassportOlvic/PDesc.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Base::PassportOlvic;

namespace
{
std::vector<uint8_t> Hex(const std::string& hex)
{
    return ConvertHelper::GetHexBytesFromString(hex);
}
} // namespace

TEST(PDesc, DesCbcMatchesPublishedVectors)
{
    struct Case
    {
        const char* key;
        const char* iv;
        std::string plain;
        const char* cipher;
    };
    const Case cases[] = {
        // The CBC example of the DES modes-of-operation standard.
        {"0123456789abcdef", "1234567890abcdef", "Now is the time for all ",
         "E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6"},
        // The classic single-block example (a zero vector makes CBC one ECB block).
        {"133457799BBCDFF1", "0000000000000000", std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8),
         "85E813540F0AB405"},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> plain(c.plain.begin(), c.plain.end());
        // The last argument leaves padding off, so 24 bytes give exactly three blocks (48 digits)
        // and 8 bytes give one. With padding, each would gain a further block and miss its fixed
        // value.
        const std::vector<uint8_t> cipher = PDesc::DesCbc(true, Hex(c.key), Hex(c.iv), plain, false);
        EXPECT_EQ(ConvertHelper::GetStringFromBytes(cipher), c.cipher) << c.key;
        EXPECT_EQ(PDesc::DesCbc(false, Hex(c.key), Hex(c.iv), cipher, false), plain) << c.key;
    }
}

TEST(PDesc, EncryptUsesTheKeyTextAsKeyAndVectorWithPadding)
{
    EXPECT_EQ(PDesc::Encrypt("hello world", "Ov7#kq2P"), "D102CCFDAEC29885AE9FA384AE3D6AB4");
    // An empty text stays empty both ways; padding alone would otherwise turn it into a block of
    // 16 digits.
    EXPECT_EQ(PDesc::Encrypt("", "Ov7#kq2P"), "");
    EXPECT_EQ(PDesc::Decrypt("", "Ov7#kq2P"), "");
    // Either digit case reads back.
    EXPECT_EQ(PDesc::Decrypt("d102ccfdaec29885ae9fa384ae3d6ab4", "Ov7#kq2P"), "hello world");
    for (const std::string& text :
         std::vector<std::string>{"a", "exactly8", "sixteen bytes!!!", "通行证 passport", std::string(300, 'x')})
    {
        const std::string cipher = PDesc::Encrypt(text, "k3y#TEXT");
        // Each 8-byte block prints as 16 digits, and padding adds at least one byte. So "exactly8"
        // spills into a second block: 32 digits, more than twice its 8 bytes.
        EXPECT_EQ(cipher.size() % 16, 0u);
        EXPECT_GT(cipher.size(), text.size() * 2);
        EXPECT_EQ(PDesc::Decrypt(cipher, "k3y#TEXT"), text);
    }
}

TEST(PDesc, BadKeysAndCipherTextsThrow)
{
    // A key has to be 8 bytes; these have 5 and 9. "Wrongkey" below has the right length, so that
    // call fails on what it decrypts, not on the key's size.
    EXPECT_THROW(PDesc::Encrypt("text", "short"), std::runtime_error);
    EXPECT_THROW(PDesc::Encrypt("text", "nine char"), std::runtime_error);
    EXPECT_THROW(PDesc::Decrypt("D102CCFDAEC29885AE9FA384AE3D6AB4", "Wrongkey"), std::runtime_error);
    EXPECT_THROW(PDesc::Decrypt("D102CCFD", "Ov7#kq2P"), std::runtime_error); // not a whole block
    // Sixteen digits make a whole block, so here it is the two Z that are refused.
    EXPECT_THROW(PDesc::Decrypt("ZZ02CCFDAEC29885", "Ov7#kq2P"), std::runtime_error);
}

TEST(PDesc, WithoutTheLegacyProviderEveryCipherCallThrows)
{
    PDesc::SetProviderNameForTests("no-such-provider");
    EXPECT_THROW(PDesc::Encrypt("text", "Ov7#kq2P"), std::runtime_error);
    EXPECT_THROW(PDesc::Decrypt("D102CCFDAEC29885AE9FA384AE3D6AB4", "Ov7#kq2P"), std::runtime_error);
    // The digests do not need it.
    EXPECT_EQ(PDesc::Std_Encrypt_MD5("abc", "utf-8"), "900150983cd24fb0d6963f7d28e17f72");
    PDesc::SetProviderNameForTests("");
    EXPECT_EQ(PDesc::Decrypt("D102CCFDAEC29885AE9FA384AE3D6AB4", "Ov7#kq2P"), "hello world");
}

TEST(PDesc, DigestsMatchFixedValues)
{
    EXPECT_EQ(PDesc::Std_Encrypt_MD5("", "utf-8"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(PDesc::Std_Encrypt_MD5("abc", "utf-8"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_THROW(PDesc::Std_Encrypt_MD5("abc", "gbk"), std::runtime_error);
    // The password digest covers the suffix; leading zero digits are padded.
    EXPECT_EQ(AcountOlvicReqHelper::MD5ForPassword("secret"), "ebfbc83d6da4684ef1d6083cc6a1825a");
    EXPECT_EQ(AcountOlvicReqHelper::MD5ForPassword("密码"), "bcc90ba6a50b253efd6046b9a5ea6ac1");
}

TEST(ConvertHelper, HexTextsAndBytes)
{
    EXPECT_EQ(ConvertHelper::GetHexBytesFromString(""), std::vector<uint8_t>{});
    // Digits pair from the left; an odd last one stands alone, so the final 1 becomes 0x01 and not
    // 0x10.
    EXPECT_EQ(ConvertHelper::GetHexBytesFromString("0aFf1"), (std::vector<uint8_t>{0x0A, 0xFF, 0x01}));
    EXPECT_EQ(ConvertHelper::GetStringFromBytes({0x00, 0x0A, 0xFF}), "000AFF");
    EXPECT_EQ(AcountOlvicReqHelper::GetRequestData({}), std::vector<uint8_t>{});
    EXPECT_EQ(AcountOlvicReqHelper::GetRequestData({{1, 2}, {}, {3}}), (std::vector<uint8_t>{1, 2, 3}));
}
