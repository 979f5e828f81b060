#include "scripting-api/OrvaneWebRequest.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/WebRequest/OrvaneWebRequest.h"
#include "Runtime/WebRequest/OrvaneWebRequestManager.h"
#include "Runtime/WebRequest/UploadHandler/UploadHandler.h"
#include "scripting-api/AsyncOperation.h"
#include "scripting-api/JsonUtility.h"
#include "scripting-api/MultipartFormSection.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/WWWForm.h"
#include "scripting-api/WebRequestHandlers.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
using OrvaneEngine::NewScriptString;
using OrvaneEngine::Experimental::Networking::DownloadHandler;
using OrvaneEngine::Experimental::Networking::DownloadHandlerAssetBundle;
using OrvaneEngine::Experimental::Networking::DownloadHandlerBuffer;
using OrvaneEngine::Experimental::Networking::DownloadHandlerScript;
using OrvaneEngine::Experimental::Networking::DownloadHandlerTexture;
using OrvaneEngine::Experimental::Networking::MultipartFormDataSection;
using OrvaneEngine::Experimental::Networking::MultipartFormFileSection;
using OrvaneEngine::Experimental::Networking::OrvaneWebRequest;
using ScriptingApiTesting::ScriptExceptionRaisedBy;
using Bytes = OrvaneWebRequest::Bytes;

std::string Str(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes B(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

bool Finish(OrvaneWebRequest& request)
{
    for (int i = 0; i < 2000 && !request.get_isDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return request.get_isDone();
}

class ScriptWebRequestTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        OrvaneWebRequestManager::Initialize();
        OrvaneWebRequestManager::InitializationCallback();
        m_Server.Echo("/echo");
    }
    void TearDown() override
    {
        OrvaneWebRequestManager::Cleanup();
        ScriptingApiTest::TearDown();
    }
    std::string URL(const char* path) const { return m_Server.BaseURL() + path; }

    HttpTest::TestServer m_Server;
};

// ---- header rules ----------------------------------------------------------------------------

TEST_F(ScriptWebRequestTest, HeaderNamesAndValuesAreCheckedBeforeTheNativeRules)
{
    struct Case
    {
        std::string name;
        std::string value;
        const char* raised; // prefix of the exception, "" for none
    };
    std::vector<Case> cases = {
        {"X-Fine", "a value with blanks", ""},
        {"", "v", "ArgumentException: Cannot set a Request Header with a null or empty name"},
        {"X-Empty", "", "ArgumentException: Cannot set a Request header with a null or empty value"},
        {"X Blank", "v", "ArgumentException: Cannot set Request Header X Blank - name"},
        {std::string("X-\x01"), "v", "ArgumentException: Cannot set Request Header"},
        {"X-Del\x7f", "v", "ArgumentException: Cannot set Request Header"},
        {"Proxy-Authorization", "v", "ArgumentException: Cannot set Request Header Proxy-Authorization"},
        {"SEC-Fetch-Mode", "v", "ArgumentException: Cannot set Request Header SEC-Fetch-Mode"},
        {"X-Line", "a\nb", "ArgumentException: Cannot set Request Header - value contains illegal characters"},
        {"X-Tab", "a\tb", "ArgumentException: Cannot set Request Header - value"},
        // Legal for scripts; the native rules refuse them.
        {"User-Agent", "v", "InvalidOperationException: Cannot override system-specified headers"},
        {"X-Sep(", "v", "InvalidOperationException: Header name contains invalid characters"},
        {"X-Quote", "\"open", "InvalidOperationException: Header value contains invalid characters"},
    };
    const char* forbidden[] = {"accept-charset",
                               "accept-encoding",
                               "access-control-request-headers",
                               "access-control-request-method",
                               "connection",
                               "content-length",
                               "cookie",
                               "cookie2",
                               "date",
                               "dnt",
                               "expect",
                               "host",
                               "keep-alive",
                               "origin",
                               "referer",
                               "set-cookie",
                               "te",
                               "trailer",
                               "transfer-encoding",
                               "upgrade",
                               "via",
                               "x-orvane-version"};
    for (const char* name : forbidden)
    {
        std::string mixed = name;
        for (size_t i = 0; i < mixed.size(); i += 2)
            mixed[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[i])));
        cases.push_back({mixed, "v", "ArgumentException: Cannot set Request Header"});
        EXPECT_FALSE(OrvaneWebRequest::IsHeaderNameLegal(std::string(name)));
    }
    EXPECT_EQ(sizeof(forbidden) / sizeof(forbidden[0]), 22u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name + " = " + c.value);
        ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>(URL("/echo"));
        std::string raised = ScriptExceptionRaisedBy([&] { request->SetRequestHeader(c.name, c.value); });
        EXPECT_EQ(raised.rfind(c.raised, 0), 0u) << raised;
        EXPECT_EQ(request->GetRequestHeader(c.name).has_value(), raised.empty());
        request->Dispose();
    }
    EXPECT_FALSE(OrvaneWebRequest::IsHeaderNameLegal(std::nullopt));
    EXPECT_FALSE(OrvaneWebRequest::IsHeaderValueLegal(std::nullopt));
    EXPECT_TRUE(OrvaneWebRequest::ContainsForbiddenCharacters("ab\x1f", 32));
    EXPECT_FALSE(OrvaneWebRequest::ContainsForbiddenCharacters("a b", 32));
    EXPECT_TRUE(OrvaneWebRequest::ContainsForbiddenCharacters("a b", 33));
}

// ---- URL and method ----------------------------------------------------------------------

TEST_F(ScriptWebRequestTest, RelativeAndSchemelessURLsAreCompletedFromTheDefaultBase)
{
    struct Case
    {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {
        {"http://example.com/a?b=c", "http://example.com/a?b=c"},
        {"/path/file.txt", "http://localhost/path/file.txt"},
        {"//cdn.example.com/x", "http://cdn.example.com/x"},
        {"example.com/page", "http://example.com/page"},
        {"example.com:8080", "http://example.com:8080/"},
        {"https://secure.example.com", "https://secure.example.com/"},
        {"ftp://files.example.com/f", "ftp://files.example.com/f"},
    };
    for (const Case& c : cases)
    {
        ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>(c.given);
        EXPECT_EQ(request->get_url(), c.stored) << c.given;
        request->Dispose();
    }
    ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>();
    for (const char* bad : {"not a url", "http://exa mple.com/", "://nothing"})
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_url(bad); }).rfind("UriFormatException: ", 0), 0u) << bad;
    EXPECT_EQ(request->get_url(), "");
    request->Dispose();
}

TEST_F(ScriptWebRequestTest, MethodsAreUpperCasedAndUnknownOnesAreCustom)
{
    ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>(URL("/echo"));
    EXPECT_EQ(request->get_method(), "GET");
    request->set_method("post");
    EXPECT_EQ(request->get_method(), "POST");
    EXPECT_EQ(request->GetNativeForTests()->GetMethod(), kHttpVerbPOST);
    request->set_method("patch");
    EXPECT_EQ(request->get_method(), "PATCH");
    EXPECT_EQ(request->GetNativeForTests()->GetMethod(), kHttpVerbCUSTOM);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_method(""); }).rfind("ArgumentException: ", 0), 0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_method(std::nullopt); }).rfind("ArgumentException: ", 0), 0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_method("BAD VERB"); }),
              "InvalidOperationException: Invalid HTTP Method");
    EXPECT_EQ(request->get_method(), "PATCH");
    request->Dispose();
    EXPECT_EQ(OrvaneWebRequest::Delete(URL("/echo"))->get_method(), "DELETE");
}

// Scripts reach the request through natives found by name; each acts on the native request.
TEST_F(ScriptWebRequestTest, TheNativesScriptsFindByNameActOnTheRequest)
{
    constexpr const char* kClass = "OrvaneEngine.Experimental.Networking.OrvaneWebRequest::";
    const auto name = [&](const char* member) { return std::string(kClass) + member; };
    auto* setUrl = LookupInternalCall<void(OrvaneWebRequest*, MonoString*)>(name("InternalSetUrl").c_str());
    auto* getUrl = LookupInternalCall<MonoString*(OrvaneWebRequest*)>(name("InternalGetUrl").c_str());
    auto* setMethod = LookupInternalCall<void(OrvaneWebRequest*, int)>(name("InternalSetMethod").c_str());
    auto* getMethod = LookupInternalCall<int(OrvaneWebRequest*)>(name("InternalGetMethod").c_str());
    auto* setCustom = LookupInternalCall<void(OrvaneWebRequest*, MonoString*)>(name("InternalSetCustomMethod").c_str());
    auto* getCustom = LookupInternalCall<MonoString*(OrvaneWebRequest*)>(name("InternalGetCustomMethod").c_str());
    auto* setHeader =
        LookupInternalCall<void(OrvaneWebRequest*, MonoString*, MonoString*)>(name("InternalSetRequestHeader").c_str());
    auto* headerKeys = LookupInternalCall<MonoArray*(OrvaneWebRequest*)>(name("InternalGetResponseHeaderKeys").c_str());
    auto* begin = LookupInternalCall<MonoObject*(OrvaneWebRequest*)>(name("InternalBegin").c_str());
    auto* destroy = LookupInternalCall<void(OrvaneWebRequest*)>(name("InternalDestroy").c_str());
    ASSERT_TRUE(setUrl && getUrl && setMethod && getMethod && setCustom && getCustom && setHeader && headerKeys &&
                begin && destroy);

    ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>();
    const std::string url = URL("/echo");
    setUrl(request.Get(), NewScriptString(url).Get());
    EXPECT_EQ(getUrl(request.Get())->text, url);
    setMethod(request.Get(), kHttpVerbPOST);
    EXPECT_EQ(request->get_method(), "POST");
    setCustom(request.Get(), NewScriptString("PATCH").Get());
    EXPECT_EQ(getMethod(request.Get()), kHttpVerbCUSTOM);
    EXPECT_EQ(getCustom(request.Get())->text, "PATCH");
    setHeader(request.Get(), NewScriptString("X-Probe").Get(), NewScriptString("1").Get());
    EXPECT_EQ(request->GetRequestHeader("X-Probe"), std::optional<std::string>("1"));
    EXPECT_EQ(headerKeys(request.Get()), nullptr); // nothing received yet
    setMethod(request.Get(), kHttpVerbGET);
    ScriptRef<OrvaneEngine::AsyncOperation> operation(static_cast<OrvaneEngine::AsyncOperation*>(begin(request.Get())));
    ASSERT_TRUE(operation);
    ASSERT_TRUE(Finish(*request));
    MonoArray* keys = headerKeys(request.Get());
    ASSERT_NE(keys, nullptr);
    EXPECT_GT(mono_array_length(keys), 0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { setUrl(request.Get(), NewScriptString(url).Get()); }),
              "InvalidOperationException: OrvaneWebRequest has already been sent and its URL cannot be altered");
    destroy(request.Get());
    EXPECT_EQ(request->GetNativeForTests(), nullptr);
}

// ---- after sending ---------------------------------------------------------------------------

TEST_F(ScriptWebRequestTest, EverySetterRaisesOnceSentAndSendingTwiceRaises)
{
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::Get(URL("/echo"));
    ScriptRef<OrvaneEngine::AsyncOperation> operation = request->Send();
    ASSERT_TRUE(operation);
    auto raised = [&](const std::function<void()>& call) { return ScriptExceptionRaisedBy(call); };
    const std::string prefix = "InvalidOperationException: OrvaneWebRequest has already been sent";
    EXPECT_EQ(raised([&] { request->set_url(URL("/other")); }), prefix + " and its URL cannot be altered");
    EXPECT_EQ(raised([&] { request->set_method("PUT"); }), prefix + " and its request method can no longer be altered");
    EXPECT_EQ(raised([&] { request->SetRequestHeader("X-Late", "1"); }),
              prefix + " and its request headers cannot be altered");
    EXPECT_EQ(raised([&] { request->set_redirectLimit(2); }), prefix + " and its redirect limit cannot be altered");
    EXPECT_EQ(raised([&] { request->set_chunkedTransfer(false); }),
              prefix + " and its chunked transfer encoding setting cannot be altered");
    EXPECT_EQ(raised([&] { request->set_useHttpContinue(false); }),
              prefix + " and its 100-Continue setting cannot be altered");
    EXPECT_EQ(raised([&] { request->set_uploadHandler(nullptr); }), prefix + "; cannot modify the upload handler");
    EXPECT_EQ(raised([&] { request->set_downloadHandler(nullptr); }), prefix + "; cannot modify the download handler");
    EXPECT_EQ(raised([&] { request->Send(); }), prefix + "; cannot begin sending the request again");
    ASSERT_TRUE(Finish(*request));
    EXPECT_TRUE(operation->get_isDone());
    EXPECT_EQ(raised([&] { request->Send(); }), prefix + "; cannot begin sending the request again");
    EXPECT_EQ(request->get_url(), URL("/echo"));
    EXPECT_EQ(DownloadHandlerBuffer::GetContent(request.Get()).rfind("GET /echo\n", 0), 0u);
    request->Dispose();
    EXPECT_EQ(raised([&] { request->get_isDone(); }),
              "NullReferenceException: OrvaneWebRequest has already been destroyed");
}

TEST_F(ScriptWebRequestTest, RedirectLimitAboveTheMaximumIsAnArgumentError)
{
    ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>(URL("/echo"));
    EXPECT_EQ(request->get_redirectLimit(), 32);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_redirectLimit(129); }),
              "ArgumentException: Cannot set a redirect limit higher than 128 redirects");
    request->set_redirectLimit(-7);
    EXPECT_EQ(request->get_redirectLimit(), -1);
    EXPECT_FLOAT_EQ(request->get_uploadProgress(), -1.0f);
    EXPECT_EQ(request->get_responseCode(), -1);
    request->Dispose();
}

// ---- bodies ----------------------------------------------------------------------------------

TEST_F(ScriptWebRequestTest, FormBodiesReachTheServerAsSerialised)
{
    OrvaneWebRequest::Fields fields = {{"name", "a b&c"}, {"city", "Zürich"}};
    EXPECT_EQ(Str(OrvaneWebRequest::SerializeSimpleForm(fields)), "name=a%20b%26c&city=Z%C3%BCrich");

    ScriptRef<OrvaneWebRequest> simple = OrvaneWebRequest::Post(URL("/echo"), fields);
    simple->Send();
    ASSERT_TRUE(Finish(*simple));
    std::string echoed = DownloadHandlerBuffer::GetContent(simple.Get());
    EXPECT_EQ(echoed.rfind("POST /echo\n", 0), 0u);
    EXPECT_NE(echoed.find("Content-Type: application/x-www-form-urlencoded\n"), std::string::npos);
    EXPECT_EQ(echoed.substr(echoed.size() - 31), "name=a%20b%26c&city=Z%C3%BCrich");
    simple->Dispose();

    OrvaneEngine::WWWForm form;
    form.AddField("k", "v");
    ScriptRef<OrvaneWebRequest> fromForm = OrvaneWebRequest::Post(URL("/echo"), form);
    EXPECT_EQ(fromForm->GetRequestHeader("Content-Type").value_or(""), "application/x-www-form-urlencoded");
    fromForm->Dispose();
}

TEST_F(ScriptWebRequestTest, MultipartSectionsAreFramedByTheBoundary)
{
    OrvaneWebRequest::Sections sections;
    sections.push_back(
        Scripting::New<MultipartFormDataSection>(std::optional<std::string>("field"), std::string("value")));
    sections.push_back(Scripting::New<MultipartFormFileSection>(std::optional<std::string>("upload"), B("PNG"),
                                                                std::optional<std::string>("a\"b.png"),
                                                                std::optional<std::string>()));
    const Bytes boundary = B("BOUNDARY");
    std::string body = Str(OrvaneWebRequest::SerializeFormSections(sections, boundary));
    EXPECT_EQ(body, "\r\n--BOUNDARY\r\n"
                    "Content-Disposition: form-data; name=\"field\"\r\n"
                    "Content-Type: text/plain; charset=utf-8\r\n\r\nvalue"
                    "\r\n--BOUNDARY\r\n"
                    "Content-Disposition: file; name=\"upload\"; filename=\"a%22b.png\"\r\n"
                    "Content-Type: application/octet-stream\r\n\r\nPNG"
                    "\r\n--BOUNDARY--\r\n");

    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::Post(URL("/echo"), sections);
    std::string type = request->get_uploadHandler()->get_contentType();
    ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u);
    EXPECT_EQ(type.size(), std::string("multipart/form-data; boundary=").size() + 40);
    request->Dispose();
}

TEST_F(ScriptWebRequestTest, EmptyPayloadsAndSectionsAreRefused)
{
    const std::string noPayload = "ArgumentException: Cannot create a data handler without payload data";
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { OrvaneWebRequest::Post(URL("/echo"), OrvaneWebRequest::Fields{}); }),
              noPayload);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { OrvaneWebRequest::Post(URL("/echo"), std::string()); }), noPayload);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { OrvaneWebRequest::Put(URL("/echo"), std::optional<Bytes>(Bytes())); }),
              noPayload);
    ScriptRef<OrvaneWebRequest> none = OrvaneWebRequest::Put(URL("/echo"), std::optional<Bytes>());
    EXPECT_EQ(none->get_uploadHandler()->GetData(), std::optional<Bytes>(Bytes()));
    none->Dispose();
    EXPECT_NE(ScriptExceptionRaisedBy([] { MultipartFormDataSection(std::optional<std::string>("n"), Bytes()); }), "");
    EXPECT_NE(ScriptExceptionRaisedBy([] { MultipartFormFileSection(std::string(), std::string("f.txt")); }), "");
    EXPECT_EQ(ScriptExceptionRaisedBy([] { DownloadHandlerScript(nullptr); }).rfind("ArgumentException: ", 0), 0u);
}

// ---- handlers and disposal -------------------------------------------------------------------

TEST_F(ScriptWebRequestTest, TextureRequestsAreNotReadableUnlessAsked)
{
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::GetTexture(URL("/none"));
    auto* texture = dynamic_cast<DownloadHandlerTexture*>(request->get_downloadHandler().Get());
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsNonReadableForTests());
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture->get_texture(); }),
              "InvalidOperationException: Texture has not yet finished downloading");
    request->Dispose();
    ScriptRef<DownloadHandlerTexture> readable = Scripting::New<DownloadHandlerTexture>();
    EXPECT_FALSE(readable->IsNonReadableForTests());
    readable->Dispose();
}

TEST_F(ScriptWebRequestTest, AssetBundleRequestsHaveNoRawDataOrText)
{
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::GetAssetBundle(URL("/ui.bundle"), 7u);
    EXPECT_EQ(request->get_method(), "GET");
    auto* handler = dynamic_cast<DownloadHandlerAssetBundle*>(request->get_downloadHandler().Get());
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { handler->get_data(); }).rfind("NotSupportedException: ", 0), 0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { handler->get_text(); }).rfind("NotSupportedException: ", 0), 0u);
    request->Dispose();
}

TEST_F(ScriptWebRequestTest, DisposeLeavesHandlersThatAreNotItsToDispose)
{
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::Get(URL("/echo"));
    ScriptRef<DownloadHandler> handler = request->get_downloadHandler();
    request->set_disposeDownloadHandlerOnDispose(false);
    request->Send();
    ASSERT_TRUE(Finish(*request));
    request->Dispose();
    EXPECT_EQ(handler->get_text().rfind("GET /echo", 0), 0u);
    handler->Dispose();
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { handler->get_text(); }),
              "NullReferenceException: DownloadHandler has already been destroyed");

    // A handler disposed on its own makes the request's Dispose raise unless told not to.
    ScriptRef<OrvaneWebRequest> second = OrvaneWebRequest::Get(URL("/echo"));
    second->get_downloadHandler()->Dispose();
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { second->Dispose(); }),
              "NullReferenceException: DownloadHandler has already been destroyed");
    second->set_disposeDownloadHandlerOnDispose(false);
    second->Dispose();
}

TEST_F(ScriptWebRequestTest, GetContentRaisesUntilTheRequestSucceeded)
{
    EXPECT_EQ(ScriptExceptionRaisedBy([] { DownloadHandlerBuffer::GetContent(nullptr); })
                  .rfind("NullReferenceException: ", 0),
              0u);
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::Get(URL("/echo"));
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { DownloadHandlerBuffer::GetContent(request.Get()); })
                  .rfind("InvalidOperationException: ", 0),
              0u);
    request->Dispose();
    ScriptRef<OrvaneWebRequest> failing = OrvaneWebRequest::Get("http://no-such-host.invalid/");
    failing->Send();
    ASSERT_TRUE(Finish(*failing));
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { DownloadHandlerBuffer::GetContent(failing.Get()); }),
              "InvalidOperationException: Cannot resolve destination host");
    failing->Dispose();
}

TEST_F(ScriptWebRequestTest, ResponseHeadersArriveOnceDone)
{
    m_Server.Fixed("/page", 201, "made", {{"X-One", "1"}, {"X-Two", "2"}});
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::Get(URL("/page"));
    EXPECT_FALSE(request->GetResponseHeaders().has_value());
    request->Send();
    ASSERT_TRUE(Finish(*request));
    EXPECT_EQ(request->get_responseCode(), 201);
    std::optional<OrvaneWebRequest::Fields> headers = request->GetResponseHeaders();
    ASSERT_TRUE(headers.has_value());
    std::map<std::string, std::string> byName(headers->begin(), headers->end());
    EXPECT_EQ(byName["X-One"], "1");
    EXPECT_EQ(byName["X-Two"], "2");
    EXPECT_EQ(request->GetResponseHeader("x-two").value_or(""), "2");
    EXPECT_EQ(request->get_error(), std::nullopt);
    request->Dispose();
}

TEST_F(ScriptWebRequestTest, RequestsBeforeTheManagerStartsKeepNoNativeObject)
{
    OrvaneWebRequestManager::Cleanup();
    CapturedLog log;
    ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>();
    EXPECT_TRUE(log.Contains("Unable to initialize OrvaneWebRequest"));
    EXPECT_EQ(request->GetNativeForTests(), nullptr);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->get_url(); }),
              "NullReferenceException: OrvaneWebRequest has already been destroyed");
}

// ---- JsonUtility -------------------------------------------------------------------------

struct Profile : MonoObject
{
    int32_t m_Level = 0;
    float m_Speed = 0.0f;
};

struct AbstractThing : MonoObject
{
};

TEST_F(ScriptWebRequestTest, JsonUtilityRoundTripsAndItsRefusals)
{
    MonoClass* profileClass = ManagedClassBuilder(mono_orvane_register_image("Tests.dll"), "Tests", "Profile")
                                  .Parent(mono_orvane_defaults().objectClass)
                                  .Serializable()
                                  .CppType<Profile>();
    MonoClass* int32 = mono_class_from_name(mono_get_corlib(), "System", "Int32");
    MonoClass* single = mono_class_from_name(mono_get_corlib(), "System", "Single");
    ManagedClassBuilder(profileClass)
        .AddField({"m_Level", MONO_TYPE_I4, int32, ORVANE_SCRIPT_FIELD_OFFSET(Profile, m_Level)});
    ManagedClassBuilder(profileClass)
        .AddField({"m_Speed", MONO_TYPE_R4, single, ORVANE_SCRIPT_FIELD_OFFSET(Profile, m_Speed)});
    ManagedClassBuilder(mono_orvane_register_image("Tests.dll"), "Tests", "AbstractThing")
        .Parent(mono_orvane_defaults().objectClass)
        .Abstract()
        .AlsoCppType<AbstractThing>();
    using OrvaneEngine::JsonUtility;

    ScriptRef<Profile> profile = Scripting::New<Profile>();
    profile->m_Level = 7;
    profile->m_Speed = 1.5f;
    std::string json = JsonUtility::ToJson(profile.Get());
    EXPECT_EQ(json, "{\"m_Level\":7,\"m_Speed\":1.5}");
    EXPECT_NE(JsonUtility::ToJson(profile.Get(), true).find('\n'), std::string::npos);
    ScriptRef<Profile> back = JsonUtility::FromJson<Profile>(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_Level, 7);
    EXPECT_FLOAT_EQ(back->m_Speed, 1.5f);
    ScriptRef<Profile> target = Scripting::New<Profile>();
    JsonUtility::FromJsonOverwrite("{\"m_Level\":3}", target.Get());
    EXPECT_EQ(target->m_Level, 3);

    EXPECT_EQ(JsonUtility::ToJson(nullptr), "");
    EXPECT_EQ(JsonUtility::FromJson(std::string(), nullptr), nullptr); // no type check for empty text
    EXPECT_EQ(JsonUtility::FromJson(std::nullopt, nullptr), nullptr);
    JsonUtility::FromJsonOverwrite("", nullptr);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { JsonUtility::FromJson(std::string("{}"), nullptr); })
                  .rfind("ArgumentNullException: ", 0),
              0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { JsonUtility::FromJsonOverwrite(std::string("{}"), nullptr); })
                  .rfind("ArgumentNullException: ", 0),
              0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { JsonUtility::FromJson<AbstractThing>(std::string("{}")); }),
              "ArgumentException: Cannot deserialize JSON to new instances of type 'AbstractThing.'");
    EXPECT_EQ(ScriptExceptionRaisedBy([] { JsonUtility::FromJson<Profile>(std::string("[1,2")); })
                  .rfind("ArgumentException: ", 0),
              0u);
}
} // namespace
