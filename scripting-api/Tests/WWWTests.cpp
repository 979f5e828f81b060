/*
 * Exercises the script-side WWW class against a local test server and an image file: requests,
 * answers, text decoding, disposal, cached bundles, textures, URL escaping and header parsing.
 * Tests that read results set up a source, create a download and pump it to its end with Finish,
 * because text and response headers raise while a transfer is running. Others stop a download
 * early with Dispose, or call the static helpers without any download.
 */
#include "Runtime/Testing/HangGuard.h"
#include "scripting-api/WWW.h"

#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"
#include "PlatformDependent/CommonWebPlugin/WebPluginHost.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/WWWForm.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <cstring>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
using OrvaneEngine::TextEncoding;
using OrvaneEngine::WWW;
using OrvaneEngine::WWWForm;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// The full message is compared, which tells a disposed download apart from other null reference
// errors.
constexpr const char* kDisposed = "NullReferenceException: WWW class has already been disposed.";

// Each step also updates the web streams, through which a downloaded bundle is decoded; polling
// alone would not drive them. Callers assert the result, so a test stops before it reads an
// unfinished download.
bool Finish(WWW& download)
{
    return HangGuard::StepUntil([&] { return download.get_isDone(); },
                                []
                                {
                                    OrvaneWebStream::UpdateAllOrvaneWebStreams();
                                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                });
}

// Keeps missing bytes, shown as "<null>", distinct from an empty array, which gives an empty
// string.
std::string TextOf(const std::optional<WWW::Bytes>& bytes)
{
    return bytes.has_value() ? std::string(bytes->begin(), bytes->end()) : "<null>";
}

class ScriptWWWTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    // Downloaded bundles decode through the web plugin's streams, and the bundle cache's
    // folders are named by it.
    ScopedWebPluginHost m_WebPlugin;
    HttpTest::TestServer m_Server;
    std::string URL(const char* path) const { return m_Server.BaseURL() + path; }
};

TEST_F(ScriptWWWTest, TextBytesErrorAndHeadersOfFinishedDownloads)
{
    m_Server.Fixed("/ok", 200, "hello", {{"Content-Type", "text/plain"}});
    m_Server.Fixed("/missing", 404, "the error page");
    ScriptRef<WWW> ok = Scripting::New<WWW>(URL("/ok"));
    ScriptRef<WWW> missing = Scripting::New<WWW>(URL("/missing"));
    ASSERT_TRUE(Finish(*ok));
    ASSERT_TRUE(Finish(*missing));
    EXPECT_EQ(ok->get_text(), "hello");
    EXPECT_EQ(ok->get_data(), "hello");
    EXPECT_EQ(TextOf(ok->get_bytes()), "hello");
    EXPECT_EQ(ok->get_size(), 5);
    EXPECT_EQ(ok->get_bytesDownloaded(), 5);
    EXPECT_FALSE(ok->get_error().has_value());
    EXPECT_EQ(ok->get_url(), URL("/ok"));
    EXPECT_FLOAT_EQ(ok->get_progress(), 1.0f);
    const WWW::Headers headers = ok->get_responseHeaders();
    // The status line is stored under STATUS, and header names come back in upper case whatever
    // the server sent.
    EXPECT_EQ(headers.at("STATUS").rfind("HTTP/1.1 200 ", 0), 0u);
    EXPECT_EQ(headers.at("CONTENT-TYPE"), "text/plain");

    // The error is the reason phrase of the status line without its number, and the error page
    // stays readable as text.
    EXPECT_EQ(missing->get_error().value_or(""), "not found");
    EXPECT_EQ(missing->get_text(), "the error page");
    EXPECT_EQ(missing->get_responseHeaders().at("STATUS"), "HTTP/1.1 404 not found");
}

TEST_F(ScriptWWWTest, BeforeCompletionBytesAreEmptyAndTextRaises)
{
    // The body is sent slowly, so the transfer is still running while the checks below are made.
    m_Server.Slow("/slow", 2000, 100, 20);
    ScriptRef<WWW> download = Scripting::New<WWW>(URL("/slow"));
    ASSERT_FALSE(download->get_isDone());
    // An unfinished download without an error has bytes that are empty and not null, while its
    // text and headers raise.
    EXPECT_EQ(TextOf(download->get_bytes()), "");
    EXPECT_EQ(download->get_size(), 0);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { download->get_text(); }).rfind("OrvaneException: ", 0), 0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { download->get_responseHeaders(); }).rfind("OrvaneException: ", 0), 0u);
    download->Dispose();
}

TEST_F(ScriptWWWTest, PostsFromBytesHeadersAndForms)
{
    // The route answers with the request it received: the request line first, then the headers,
    // and the body at the very end.
    m_Server.Echo("/echo");
    const WWW::Bytes body = {'a', '=', '1'};
    ScriptRef<WWW> raw = Scripting::New<WWW>(URL("/echo"), body, WWW::Headers{{"X-Extra", "yes"}});
    WWWForm form;
    form.AddField("k", "v w");
    ScriptRef<WWW> posted = Scripting::New<WWW>(URL("/echo"), form);
    // Without any body bytes the request becomes a GET. An empty form does the same, yet still
    // sends its Content-Type header.
    ScriptRef<WWW> emptyBody = Scripting::New<WWW>(URL("/echo"), WWW::Bytes());
    ScriptRef<WWW> emptyForm = Scripting::New<WWW>(URL("/echo"), WWWForm());
    for (WWW* download : {raw.Get(), posted.Get(), emptyBody.Get(), emptyForm.Get()})
        ASSERT_TRUE(Finish(*download));
    EXPECT_EQ(raw->get_text().rfind("POST /echo\n", 0), 0u);
    EXPECT_NE(raw->get_text().find("X-Extra: yes\n"), std::string::npos);
    EXPECT_EQ(posted->get_text().rfind("POST /echo\n", 0), 0u);
    EXPECT_NE(posted->get_text().find("Content-Type: application/x-www-form-urlencoded\n"), std::string::npos);
    // "k=v+w" is five characters long, so the last five of the echo are exactly the encoded body.
    EXPECT_EQ(posted->get_text().substr(posted->get_text().size() - 5), "k=v+w");
    EXPECT_EQ(emptyBody->get_text().rfind("GET /echo\n", 0), 0u);
    EXPECT_EQ(emptyForm->get_text().rfind("GET /echo\n", 0), 0u);
    EXPECT_NE(emptyForm->get_text().find("Content-Type: application/x-www-form-urlencoded\n"), std::string::npos);
    EXPECT_FLOAT_EQ(raw->get_uploadProgress(), 1.0f);
}

TEST_F(ScriptWWWTest, TheCharsetOfTheContentTypeDecodesTheText)
{
    struct Case
    {
        const char* contentType;
        const char* text;   // what the body "caf\xe9" reads as
        bool unknownLogged; // the name was not an encoding
    };
    // In Latin-1 the byte E9 is an accented e, which reads as C3 A9 in UTF-8. With no charset or
    // an unknown one the byte stays as it is. In the semicolon case trimming leaves latin1";
    // format=flowed and the cut leaves latin1", which names no encoding.
    const Case cases[] = {
        {"text/plain; charset=ISO-8859-1", "caf\xc3\xa9", false},
        {"text/plain; Charset = \"latin1\"", "caf\xc3\xa9", false},
        {"text/plain; charset='latin1'", "caf\xc3\xa9", false},
        // The quote is trimmed before the cut at the semicolon, so it stays on the name.
        {"text/plain; charset=\"latin1\"; format=flowed", "caf\xe9", true},
        {"text/plain; charset=no-such-charset", "caf\xe9", true},
        {"text/plain", "caf\xe9", false},
    };
    // Gives each case a path of its own, so that every content type is served by a separate route.
    int route = 0;
    for (const Case& c : cases)
    {
        const std::string path = "/text" + std::to_string(route++);
        m_Server.Fixed(path, 200, "caf\xe9", {{"Content-Type", c.contentType}});
        ScriptRef<WWW> download = Scripting::New<WWW>(URL(path.c_str()));
        ASSERT_TRUE(Finish(*download));
        // Opened after the download has finished, so it holds only what decoding the text logs.
        CapturedLog log;
        EXPECT_EQ(download->get_text(), c.text) << c.contentType;
        EXPECT_EQ(log.Contains("Unsupported encoding"), c.unknownLogged) << c.contentType << log.Text();
    }
}

TEST_F(ScriptWWWTest, AfterDisposeEveryMemberRaises)
{
    m_Server.Slow("/slow", 100000, 100, 20);
    ScriptRef<WWW> download = Scripting::New<WWW>(URL("/slow"));
    ::WWW* native = download->m_Ptr;
    // This extra reference keeps the native download alive past Dispose, which gives up the
    // script's own, so its state can still be examined.
    native->Retain();
    download->Dispose();
    EXPECT_TRUE(native->IsDone()); // disposing cancelled the transfer
    native->Release();
    download->Dispose(); // twice is harmless

    CapturedLog log;
    // A header table without types is refused: the constructor logs and leaves an object with no
    // native download, which then behaves exactly like a disposed one.
    ScriptRef<WWW> refused = Scripting::New<WWW>(URL("/slow"), WWW::Bytes{'x'}, OrvaneEngine::UntypedHeaderTable());
    EXPECT_FALSE(log.Text().empty());
    // Calls are listed by hand, so a new member is covered only once it is added here.
    const std::vector<std::function<void(WWW&)>> members = {
        [](WWW& w) { w.get_isDone(); },
        [](WWW& w) { w.get_progress(); },
        [](WWW& w) { w.get_uploadProgress(); },
        [](WWW& w) { w.get_error(); },
        [](WWW& w) { w.get_url(); },
        [](WWW& w) { w.get_bytes(); },
        [](WWW& w) { w.get_text(); },
        [](WWW& w) { w.get_size(); },
        [](WWW& w) { w.get_bytesDownloaded(); },
        [](WWW& w) { w.get_responseHeaders(); },
        [](WWW& w) { w.get_texture(); },
        [](WWW& w) { w.get_assetBundle(); },
        [](WWW& w) { w.get_audioClip(); },
        [](WWW& w) { w.get_threadPriority(); },
        [](WWW& w) { w.set_threadPriority(1); },
        [](WWW& w) { w.LoadImageIntoTexture(nullptr); },
    };
    for (size_t i = 0; i < members.size(); ++i)
    {
        // The exact message also fixes the order of checks: LoadImageIntoTexture gets a null
        // texture, but the disposed state has to be reported first.
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { members[i](*download); }), kDisposed) << i;
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { members[i](*refused); }), kDisposed) << i;
    }
}

TEST_F(ScriptWWWTest, ACachedDownloadServesOnlyItsBundle)
{
    GetCachingManager().SetEnabled(false);
    m_Server.Fixed("/bundle", 200, "not a bundle at all");
    ScriptRef<WWW> cached = WWW::LoadFromCacheOrDownload(URL("/bundle"), 3);
    ASSERT_TRUE(Finish(*cached));
    CapturedLog log;
    // The bytes and the texture are each refused with a message, which makes the count of two. The
    // bundle is the permitted property, so it adds no such message and is null only because the
    // body is not a bundle.
    EXPECT_FALSE(cached->get_bytes().has_value());
    EXPECT_EQ(cached->get_texture(), nullptr);
    EXPECT_EQ(cached->get_assetBundle(), nullptr);
    EXPECT_EQ(log.Count("WWWCached data can only be accessed using the assetBundle property!"), 2u);
    // The switched-off flag belongs to the caching manager, so releasing it keeps the setting out
    // of later tests.
    ReleaseCachingManager();
}

TEST_F(ScriptWWWTest, TexturesFromTheBodyAndNoAudioWithoutTheModule)
{
    Image image(2, 2, kTexFormatRGBA32);
    // Four pixels of four bytes each make the 16 bytes filled here.
    std::memset(image.GetImageData(), 200, 16);
    const std::string path = testing::TempDir() + "www-2x2.png";
    ASSERT_TRUE(ConvertImageToPNGFile(image, path));
    ScriptRef<WWW> download = Scripting::New<WWW>("file://" + path);
    ASSERT_TRUE(Finish(*download));
    ScriptingObjectPtr wrapper = download->get_texture();
    ASSERT_NE(wrapper, nullptr);
    // The getter returns the managed wrapper, so the native texture has to be fetched from it
    // before its size can be checked.
    auto* texture = static_cast<::Texture2D*>(Scripting::GetCachedPtrFromScriptingWrapper(wrapper));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 2);
    EXPECT_EQ(texture->GetPixelData().size(), 16u) << "a PNG loads as ARGB32";
    // The download itself is valid here, so the exception comes from the null target alone.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { download->LoadImageIntoTexture(nullptr); }).rfind("NullReference", 0), 0u);

    CapturedLog log;
    EXPECT_EQ(download->get_audioClip(), nullptr);
    EXPECT_TRUE(log.Contains("No audio module"));
}

TEST_F(ScriptWWWTest, EscapeAndUnEscape)
{
    EXPECT_EQ(WWW::EscapeURL(std::nullopt), std::nullopt);
    // An empty string needs no encoding and comes back empty even when the encoding is null. Any
    // text with a null encoding gives null.
    EXPECT_EQ(WWW::EscapeURL(std::string(""), nullptr), "");
    EXPECT_EQ(WWW::EscapeURL(std::string("a"), nullptr), std::nullopt);
    EXPECT_EQ(WWW::EscapeURL(std::string(" ")), "+");
    EXPECT_EQ(WWW::EscapeURL(std::string("a b&c\xc3\xa9")), "a+b%26c%c3%a9");
    EXPECT_EQ(WWW::UnEscapeURL(std::nullopt), std::nullopt);
    EXPECT_EQ(WWW::UnEscapeURL(std::string("a+b")), "a b");
    EXPECT_EQ(WWW::UnEscapeURL(std::string("plain text")), "plain text");
    // Two characters after the percent sign that are not hex digits give a single question mark. A
    // percent sign with fewer than two characters left is copied unchanged.
    EXPECT_EQ(WWW::UnEscapeURL(std::string("%zz%4")), "?%4");
    EXPECT_EQ(WWW::UnEscapeURL(std::string("caf%C3%A9")), "caf\xc3\xa9");
}

TEST_F(ScriptWWWTest, ParseAndFlattenHeaders)
{
    EXPECT_EQ(ScriptExceptionRaisedBy([] { WWW::ParseHTTPHeaderString(std::nullopt); }).rfind("ArgumentException: ", 0),
              0u);
    // CRLF, a lone CR and a lone LF all end a line. A colon without a blank after it does not make
    // a header, so NoBlank is dropped. The two spellings of X-Twice become one upper-case key
    // whose later value wins, and Empty is kept with an empty value.
    const WWW::Headers parsed = WWW::ParseHTTPHeaderString(
        std::string("HTTP/1.1 200 OK\r\ncontent-type: a\nNoBlank:x\r\nX-Twice: 1\rx-twice: 2\n\nEmpty: \n"));
    EXPECT_EQ(parsed,
              (WWW::Headers{{"STATUS", "HTTP/1.1 200 OK"}, {"CONTENT-TYPE", "a"}, {"X-TWICE", "2"}, {"EMPTY", ""}}));
    EXPECT_EQ(WWW::FlattenedHeadersFrom(std::nullopt), std::nullopt);
    // Names and values alternate in one flat list, the same layout that InitWWW accepts in the
    // next test.
    EXPECT_EQ(WWW::FlattenedHeadersFrom(WWW::Headers{{"A", "1"}, {"B", "2"}}),
              (std::vector<std::string>{"A", "1", "B", "2"}));
}

TEST_F(ScriptWWWTest, HeaderArraysKeepTheLastValueAndIgnoreAnOddName)
{
    m_Server.Echo("/echo");
    ScriptRef<WWW> download = Scripting::New<WWW>(URL("/echo"));
    // The first request is given up so that the same object can be started again through InitWWW.
    download->Dispose();
    // Five entries make two pairs and a name without a value. The second X-A replaces the first,
    // and the leftover name is not sent at all.
    const std::vector<std::string> headers = {"X-A", "1", "X-A", "2", "X-Odd"};
    download->InitWWW(URL("/echo"), nullptr, &headers);
    ASSERT_TRUE(Finish(*download));
    EXPECT_NE(download->get_text().find("X-A: 2\n"), std::string::npos);
    EXPECT_EQ(download->get_text().find("X-A: 1\n"), std::string::npos);
    EXPECT_EQ(download->get_text().find("X-Odd"), std::string::npos);
}
} // namespace
