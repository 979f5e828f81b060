/*
 * Checks how a web form turns its fields into a request body and the matching Content-Type:
 * URL-encoded while it holds only text, multipart once a binary field is added. The multipart
 * boundary comes from the script-visible random generator, so the fixture seeds it, and tests read
 * the boundary back from the form to build the expected bytes. The last tests pass in line breaks
 * and quotes and check that they cannot start a header of their own.
 */
#include "scripting-api/Random.h"
#include "scripting-api/WWWForm.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using OrvaneEngine::TextEncoding;
using OrvaneEngine::WWWForm;
using Bytes = WWWForm::Bytes;

// Copies by range, so zero bytes in binary fields survive.
std::string FormText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The random generator is shared state, so it is seeded before each test and set to another seed
// afterwards, which keeps later tests off this sequence.
class WWWFormTest : public ::testing::Test
{
protected:
    void SetUp() override { OrvaneEngine::Random::set_seed(42); }
    void TearDown() override { OrvaneEngine::Random::set_seed(0); }
};

TEST_F(WWWFormTest, TheBoundaryIsFortyAlphanumericsFromRandom)
{
    WWWForm form;
    const std::string boundary = FormText(form.GetBoundaryForTests());
    ASSERT_EQ(boundary.size(), 40u);
    for (char c : boundary)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << boundary;
    // Seeding again replays the same draws, so the next form repeats the boundary. The form after
    // it continues the sequence and gets a different one.
    OrvaneEngine::Random::set_seed(42);
    EXPECT_EQ(FormText(WWWForm().GetBoundaryForTests()), boundary); // the same seed, the same boundary
    EXPECT_NE(FormText(WWWForm().GetBoundaryForTests()), boundary);
}

TEST_F(WWWFormTest, TextFieldsAreURLEncoded)
{
    // A form without fields has an empty body but still announces the URL-encoded type.
    WWWForm empty;
    EXPECT_TRUE(empty.get_data().empty());
    EXPECT_EQ(empty.get_headers().at("Content-Type"), "application/x-www-form-urlencoded");

    WWWForm form;
    form.AddField("user name", "a&b=c");
    form.AddField("level", 12);
    // The text arrives as UTF-8, where the o with umlaut is the two bytes C3 B6. The chosen
    // encoding makes it the single byte F6 before escaping, hence %f6 and not %c3%b6.
    form.AddField("city", "K\xc3\xb6ln", TextEncoding::GetEncoding("ISO-8859-1"));
    EXPECT_EQ(FormText(form.get_data()), "user+name=a%26b%3dc&level=12&city=K%f6ln");
    EXPECT_EQ(form.get_headers().size(), 1u);
}

TEST_F(WWWFormTest, OneBinaryFieldMakesTheWholeBodyMultipart)
{
    WWWForm form;
    const std::string b = FormText(form.GetBoundaryForTests());
    form.AddField("name", "value");
    form.AddBinaryData("file", Bytes{'x', 'y'});
    // These nine bytes are taken for a PNG and get image/png and a .png name. Their first eight
    // alone are not, and fall back to octet-stream and .dat, so the detection needs more than
    // eight bytes.
    const Bytes png = {137, 80, 78, 71, 13, 10, 26, 10, 0};
    form.AddBinaryData("shot", png);
    form.AddBinaryData("sig", Bytes(png.begin(), png.begin() + 8)); // exactly 8 bytes: not PNG
    form.AddBinaryData("doc", Bytes{'d'}, std::string("notes.txt"), std::string("text/plain"));
    // Every part, the first included, opens with a line break and the boundary, and the boundary
    // followed by two more dashes closes the body. The text field becomes a part with its own
    // charset.
    const std::string expected = "\r\n--" + b +
                                 "\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"
                                 "Content-disposition: form-data; name=\"name\"\r\n\r\nvalue"
                                 "\r\n--" +
                                 b +
                                 "\r\nContent-Type: application/octet-stream\r\n"
                                 "Content-disposition: form-data; name=\"file\"; filename=\"file.dat\"\r\n\r\nxy"
                                 "\r\n--" +
                                 b +
                                 "\r\nContent-Type: image/png\r\n"
                                 "Content-disposition: form-data; name=\"shot\"; filename=\"shot.png\"\r\n\r\n" +
                                 FormText(png) + "\r\n--" + b +
                                 "\r\nContent-Type: application/octet-stream\r\n"
                                 "Content-disposition: form-data; name=\"sig\"; filename=\"sig.dat\"\r\n\r\n" +
                                 FormText(Bytes(png.begin(), png.begin() + 8)) + "\r\n--" + b +
                                 "\r\nContent-Type: text/plain\r\n"
                                 "Content-disposition: form-data; name=\"doc\"; filename=\"notes.txt\"\r\n\r\nd"
                                 "\r\n--" +
                                 b + "--\r\n";
    EXPECT_EQ(FormText(form.get_data()), expected);
    EXPECT_EQ(form.get_headers().at("Content-Type"), "multipart/form-data; boundary=\"" + b + "\"");
}

TEST_F(WWWFormTest, AMimeTypeCannotWriteHeadersOfItsOwn)
{
    WWWForm form;
    // Each carriage return and line feed is removed, so the text runs together as
    // "text/plainX-Injected: 1" and stays within one header line.
    form.AddBinaryData("doc", Bytes{'d'}, std::string("a.txt"), std::string("text/plain\r\nX-Injected: 1\n\r\n"));
    const std::string body = FormText(form.get_data());
    EXPECT_NE(body.find("\r\nContent-Type: text/plainX-Injected: 1\r\nContent-disposition: "), std::string::npos)
        << body;
    EXPECT_EQ(body.find("\r\nX-Injected"), std::string::npos);
}

TEST_F(WWWFormTest, NamesThatCouldBreakAPartHeaderBecomeEncodedWords)
{
    struct Case
    {
        std::string name;
        std::string written;
    };
    // One unsuitable character turns the whole name into an encoded word, with a space as an
    // underscore and other bytes as uppercase hex, such as =22 for the quote. A name starting with
    // =? is encoded as well, since it would otherwise read as an encoded word already.
    const Case cases[] = {
        {"plain", "plain"},
        {"K\xc3\xb6ln", "=?utf-8?Q?K=C3=B6ln?="},
        {"a\"b", "=?utf-8?Q?a=22b?="},
        {"a\\b", "=?utf-8?Q?a=5Cb?="},
        {"x\r\nContent-Type: evil", "=?utf-8?Q?x=0D=0AContent-Type:_evil?="},
        {"=?looks encoded", "=?utf-8?Q?=3D=3Flooks_encoded?="},
    };
    for (const Case& c : cases)
    {
        WWWForm form;
        // The same string is field name and file name, so one search covers both places.
        form.AddBinaryData(c.name, Bytes{'1'}, c.name);
        const std::string body = FormText(form.get_data());
        EXPECT_NE(body.find("name=\"" + c.written + "\"; filename=\"" + c.written + "\"\r\n"), std::string::npos)
            << body;
        EXPECT_EQ(body.find("\r\nContent-Type: evil"), std::string::npos);
    }
}
} // namespace
