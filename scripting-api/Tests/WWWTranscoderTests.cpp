/*
 * Checks the byte escaper in both directions: a table row gives a text with its URL and QP forms,
 * and the test encodes and decodes it, once as byte arrays and once as strings. The other tests
 * cover what the rows leave open: a blank in the forbidden set, broken escapes, text encodings
 * other than the default and the seven-bit test. The calls are static and the tests share no
 * state, so their order doesn't matter.
 */
#include "scripting-api/WWWTranscoder.h"

#include <gtest/gtest.h>

namespace
{
using OrvaneEngine::TextEncoding;
using OrvaneEngine::WWWTranscoder;
using Bytes = WWWTranscoder::Bytes;

// The chars are taken over one for one with no re-encoding, so "\xc3\xa9" becomes the two bytes
// 0xC3 and 0xA9.
Bytes CodedBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string CodedText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(WWWTranscoder, EncodeTables)
{
    struct Case
    {
        std::string input;
        std::string url; // URLEncode
        std::string qp;  // QPEncode
    };
    // The URL form writes lower-case hex digits and the QP form upper-case ones: '=' is 0x3D, so
    // it turns into "%3d" in one and "=3D" in the other.
    const Case cases[] = {
        {"", "", ""},
        {"plain", "plain", "plain"},
        {" ", "+", "_"},
        {"a b", "a+b", "a_b"},
        {"x=1&y=2", "x%3d1%26y%3d2", "x=3D1=26y=3D2"},
        {"50%+", "50%25%2b", "50=25=2B"},
        {"a/b?c#d", "a%2fb%3fc%23d", "a/b=3Fc#d"},
        {"\"q\"\\", "%22q%22%5c", "=22q=22=5C"},
        {"tab\there", "tab%09here", "tab=09here"},
        {"\x7f~", "%7f~", "=7F~"},
        {"under_score", "under_score", "under=5Fscore"},
        {"\xc3\xa9", "%c3%a9", "=C3=A9"}, // UTF-8 bytes above 126 are always escaped
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CodedText(WWWTranscoder::URLEncode(CodedBytes(c.input))), c.url) << c.input;
        EXPECT_EQ(CodedText(WWWTranscoder::QPEncode(CodedBytes(c.input))), c.qp) << c.input;
        // And back.
        EXPECT_EQ(CodedText(WWWTranscoder::URLDecode(CodedBytes(c.url))), c.input) << c.url;
        EXPECT_EQ(CodedText(WWWTranscoder::QPDecode(CodedBytes(c.qp))), c.input) << c.qp;
        // The string overloads are tested by their round trip alone; the escaped text was already
        // compared above on bytes.
        EXPECT_EQ(WWWTranscoder::URLDecode(WWWTranscoder::URLEncode(c.input)), c.input);
        EXPECT_EQ(WWWTranscoder::QPDecode(WWWTranscoder::QPEncode(c.input)), c.input);
    }
}

TEST(WWWTranscoder, ABlankIsNeverEscapedEvenWhenForbidden)
{
    // The blank is in the forbidden set, yet it becomes the '+' given for blanks and not "%20".
    EXPECT_EQ(CodedText(WWWTranscoder::Encode(CodedBytes("a b"), '%', '+', CodedBytes(" "), true)), "a+b");
    // Bytes outside 32..126 are escaped whatever the set holds.
    EXPECT_EQ(CodedText(WWWTranscoder::Encode(Bytes{0, 200}, '%', '+', Bytes(), true)), "%00%C8");
}

TEST(WWWTranscoder, DecodeOfMalformedEscapes)
{
    struct Case
    {
        const char* input;
        const char* output;
    };
    // An escape needs two bytes after the '%'. With fewer it is copied through unchanged; with two
    // that form no hex pair, the three bytes collapse into one '?'.
    const Case cases[] = {
        {"%zz", "?"},                                                           // not hex digits
        {"%4g", "?"},                                                           // only the first is
        {"%G1", "?"},                                                           // 'G' is past the digits
        {"%", "%"},                                                             // nothing after it
        {"%4", "%4"},                                                           // one byte after it
        {"ab%4", "ab%4"}, {"%41%", "A%"},   {"%41%42", "AB"}, {"%4a%4A", "JJ"}, // either case
        {"a+b+", "a b "}, {"100%", "100%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodedText(WWWTranscoder::URLDecode(CodedBytes(c.input))), c.output) << c.input;
    // A raw byte below 16 counts as the digit of its own value.
    EXPECT_EQ(WWWTranscoder::Hex2Byte(Bytes{1, 2}, 0), 0x12);
    // One bad digit spoils the pair, even though '0' is valid.
    EXPECT_EQ(WWWTranscoder::Hex2Byte(CodedBytes("K0"), 0), '?');
    EXPECT_EQ(WWWTranscoder::Hex2Byte(CodedBytes("0A"), 0), 0x0A);
}

TEST(WWWTranscoder, StringFormsAndSevenBitClean)
{
    // Decoding starts from the ASCII bytes: a character outside ASCII becomes one "?".
    EXPECT_EQ(WWWTranscoder::URLDecode(std::string("caf\xc3\xa9+%c3%a9")), "caf? \xc3\xa9");
    // In Latin-1 the accented letter is the single byte 0xE9, so it gives one escape where UTF-8
    // gives two.
    EXPECT_EQ(WWWTranscoder::URLEncode("caf\xc3\xa9", TextEncoding::GetEncoding("ISO-8859-1")), "caf%e9");
    EXPECT_EQ(WWWTranscoder::URLDecode("caf%e9", TextEncoding::GetEncoding("latin1")), "caf\xc3\xa9");

    // The accepted range is 32..126: the blank and '~' are its two ends, while a line feed (10),
    // 127 and 0xC3 fall outside. Having no bytes counts as passing.
    EXPECT_TRUE(WWWTranscoder::SevenBitClean(Bytes()));
    EXPECT_TRUE(WWWTranscoder::SevenBitClean(std::string(" ~plain")));
    EXPECT_FALSE(WWWTranscoder::SevenBitClean(std::string("line\n")));
    EXPECT_FALSE(WWWTranscoder::SevenBitClean(std::string("\x7f")));
    EXPECT_FALSE(WWWTranscoder::SevenBitClean(std::string("caf\xc3\xa9")));
    EXPECT_TRUE(WWWTranscoder::ByteArrayContains(CodedBytes("abc"), 'b'));
    EXPECT_FALSE(WWWTranscoder::ByteArrayContains(Bytes(), 'b'));
    // The digit table is passed in and decides the case: 0xA7 picks entries 10 and 7.
    EXPECT_EQ(CodedText(WWWTranscoder::Byte2Hex(0xA7, CodedBytes("0123456789abcdef"))), "a7");
}
} // namespace
