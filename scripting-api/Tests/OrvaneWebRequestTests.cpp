/*
 * Drives the script-facing web request classes against a local HTTP server and checks results,
 * wire content and exception texts. A typical test builds a request, sends it, polls it with
 * Finish and reads the echoed or fixed response, then disposes of it. Other tests call the natives
 * through their registered names, passing script strings and arrays as a script would. The fixture
 * starts the request manager before each test, since a request built without it gets no native
 * object. The last test covers JSON conversion of script objects and uses no request.
 */
#include "Runtime/Testing/HangGuard.h"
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

#include <cctype>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// Both helpers copy by range, so zero bytes and bytes above 127 survive the trip between text and
// request bytes.
std::string Str(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes B(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Polls every 5 ms and returns what the guard reports. Callers assert the result, because the
// response getters that follow are meaningful only on a finished request. The step only sleeps: no
// frame or main-thread job is run here, so these requests have to complete without either. A
// failed request counts as done too.
bool Finish(OrvaneWebRequest& request)
{
    return HangGuard::StepUntil([&] { return request.get_isDone(); },
                                [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
}

// The server is a member, so each test gets its own and can add routes to it before sending.
class ScriptWebRequestTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        OrvaneWebRequestManager::Initialize();
        OrvaneWebRequestManager::InitializationCallback();
        // The echo route answers with the request as text: the request line first, then one header
        // per line, and the body at the end. Tests rely on that layout, for example by expecting
        // the content to start with "GET /echo".
        m_Server.Echo("/echo");
    }
    void TearDown() override
    {
        // One test has already called Cleanup itself by the time this runs, so a repeated call has
        // to be harmless.
        OrvaneWebRequestManager::Cleanup();
        ScriptingApiTest::TearDown();
    }
    std::string URL(const char* path) const { return m_Server.BaseURL() + path; }

    HttpTest::TestServer m_Server;
};

// ---- header rules ----------------------------------------------------------------------------

TEST_F(ScriptWebRequestTest, HeaderNamesAndValuesAreCheckedBeforeTheNativeRules)
{
    // A value starting with "refused-" marks a row whose value is also searched for in what the
    // server received.
    struct Case
    {
        std::string name;
        std::string value;
        const char* raised; // prefix of the exception, "" for none
    };
    // The rows share one request and are checked by whether the header is present afterwards, so a
    // name that was accepted must not return later as a refused one.
    std::vector<Case> cases = {
        {"X-Fine", "a value with blanks", ""},
        {"", "v", "ArgumentException: Cannot set a Request Header with a null or empty name"},
        {"X-Empty", "", "ArgumentException: Cannot set a Request header with a null or empty value"},
        {"X Blank", "v", "ArgumentException: Cannot set Request Header X Blank - name"},
        {std::string("X-\x01"), "v", "ArgumentException: Cannot set Request Header"},
        {"X-Del\x7f", "v", "ArgumentException: Cannot set Request Header"},
        {"Proxy-Authorization", "refused-proxy", "ArgumentException: Cannot set Request Header Proxy-Authorization"},
        {"SEC-Fetch-Mode", "refused-sec", "ArgumentException: Cannot set Request Header SEC-Fetch-Mode"},
        {"X-Line", "a\nb", "ArgumentException: Cannot set Request Header - value contains illegal characters"},
        {"X-Tab", "a\tb", "ArgumentException: Cannot set Request Header - value"},
        // Legal for scripts; the native rules refuse them.
        {"User-Agent", "refused-agent", "InvalidOperationException: Cannot override system-specified headers"},
        {"X-Sep(", "v", "InvalidOperationException: Header name contains invalid characters"},
        {"X-Quote", "\"open", "InvalidOperationException: Header value contains invalid characters"},
    };
    // The web platform's forbidden request headers and the engine's own version header: each is
    // refused in any letter case, with a value of its own that must never reach the server.
    std::istringstream forbidden("accept-charset accept-encoding access-control-request-headers "
                                 "access-control-request-method connection content-length cookie cookie2 date "
                                 "dnt expect host keep-alive origin referer set-cookie te trailer "
                                 "transfer-encoding upgrade via x-orvane-version");
    // Adjacent literals are joined without a separator, so a lost trailing blank would merge two
    // names. The count of 22 checked after the loop would then come out short.
    size_t forbiddenCount = 0;
    for (std::string name; forbidden >> name; ++forbiddenCount)
    {
        EXPECT_FALSE(OrvaneWebRequest::IsHeaderNameLegal(name)) << name;
        std::string mixed = name;
        // Raises the letters at even positions, so "cookie" becomes "CoOkIe" and "dnt" becomes
        // "DnT". The cast to unsigned char is needed because toupper is undefined for negative
        // values.
        for (size_t i = 0; i < mixed.size(); i += 2)
            mixed[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[i])));
        cases.push_back({mixed, "refused-" + name, "ArgumentException: Cannot set Request Header"});
    }
    EXPECT_EQ(forbiddenCount, 22u);

    // Every case is tried on one request; what the server then receives is what was accepted.
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::Get(URL("/echo"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name + " = " + c.value);
        std::string raised = ScriptExceptionRaisedBy([&] { request->SetRequestHeader(c.name, c.value); });
        // rfind with position 0 finds a match only at the start, so this is a prefix test. The
        // accepted row has an empty prefix, which matches any text; the echoed header checked
        // after sending is what proves that row.
        EXPECT_EQ(raised.rfind(c.raised, 0), 0u) << raised;
        // A refused header must leave no trace on the request, and an accepted one must be
        // readable at once, before sending. The lookup runs outside the exception helper, so it
        // must not raise even for an empty name.
        EXPECT_EQ(request->GetRequestHeader(c.name).has_value(), raised.empty());
    }
    request->Send();
    ASSERT_TRUE(Finish(*request));
    const std::string echoed = DownloadHandlerBuffer::GetContent(request.Get());
    // The newlines on both sides make this match a whole header line, with the blanks inside the
    // value unchanged.
    EXPECT_NE(echoed.find("\nX-Fine: a value with blanks\n"), std::string::npos) << echoed;
    for (const Case& c : cases)
    {
        // Only marked values are searched for, since a short one such as "v" could turn up
        // anywhere in the echo.
        if (c.value.rfind("refused-", 0) == 0)
        {
            EXPECT_EQ(echoed.find(c.value), std::string::npos) << c.name << " reached the server:\n" << echoed;
        }
    }
    request->Dispose();
    // A null name or value is simply illegal here; the checks return false instead of raising.
    EXPECT_FALSE(OrvaneWebRequest::IsHeaderNameLegal(std::nullopt));
    EXPECT_FALSE(OrvaneWebRequest::IsHeaderValueLegal(std::nullopt));
    // The second argument is the first character code that is allowed. 0x1f is 31, below 32, and
    // is forbidden; a blank is 32, so it passes with 32 and fails with 33. The table above shows
    // the same difference, with blanks refused in names but accepted in values.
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
        {"a-b.example.com:81/x", "http://a-b.example.com:81/x"},
        {"https://secure.example.com", "https://secure.example.com/"},
        {"ftp://files.example.com/f", "ftp://files.example.com/f"},
    };
    for (const Case& c : cases)
    {
        ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>(c.given);
        // The completed form is visible as soon as the request is built; nothing is sent in this
        // test.
        EXPECT_EQ(request->get_url(), c.stored) << c.given;
        request->Dispose();
    }
    // One request takes the three bad URLs in turn, so the empty URL read afterwards shows that
    // none of them was stored, not even in part.
    ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>();
    for (const char* bad : {"not a url", "http://exa mple.com/", "://nothing"})
        EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_url(bad); }).rfind("UriFormatException: ", 0), 0u) << bad;
    EXPECT_EQ(request->get_url(), "");
    request->Dispose();
}

TEST_F(ScriptWebRequestTest, MethodsAreUpperCasedAndUnknownOnesAreCustom)
{
    ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>(URL("/echo"));
    // With only a URL given, the method is GET.
    EXPECT_EQ(request->get_method(), "GET");
    // The name is upper-cased before it is matched, so "post" selects the native POST verb and not
    // a custom one.
    request->set_method("post");
    EXPECT_EQ(request->get_method(), "POST");
    EXPECT_EQ(request->GetNativeForTests()->GetMethod(), kHttpVerbPOST);
    // PATCH has no native verb of its own here: the native side reports CUSTOM, while the script
    // still reads the name it set, in upper case.
    request->set_method("patch");
    EXPECT_EQ(request->get_method(), "PATCH");
    EXPECT_EQ(request->GetNativeForTests()->GetMethod(), kHttpVerbCUSTOM);
    // Empty and null names raise the same kind of exception. A name with a blank inside is a
    // different case and raises InvalidOperationException.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_method(""); }).rfind("ArgumentException: ", 0), 0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_method(std::nullopt); }).rfind("ArgumentException: ", 0), 0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_method("BAD VERB"); }),
              "InvalidOperationException: Invalid HTTP Method");
    // None of the three refusals above disturbed the method set before them.
    EXPECT_EQ(request->get_method(), "PATCH");
    request->Dispose();
    EXPECT_EQ(OrvaneWebRequest::Delete(URL("/echo"))->get_method(), "DELETE");
}

// Scripts reach the request through natives found by name; each acts on the native request.
TEST_F(ScriptWebRequestTest, TheNativesScriptsFindByNameActOnTheRequest)
{
    constexpr const char* kClass = "OrvaneEngine.Experimental.Networking.OrvaneWebRequest::";
    // Returns a temporary string whose c_str() lives until the end of the full expression, which
    // covers the lookup call it is passed to.
    const auto name = [&](const char* member) { return std::string(kClass) + member; };
    // The signature is written out by hand at each lookup and has to agree with the registered
    // native, whose first parameter is the script object itself.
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
    // Asserted rather than expected: a name that was not found gives a null function pointer, and
    // calling it below would crash the whole run.
    ASSERT_TRUE(setUrl && getUrl && setMethod && getMethod && setCustom && getCustom && setHeader && headerKeys &&
                begin && destroy);

    // Built without a URL, so the address read back can only have come through the native setter.
    ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>();
    const std::string url = URL("/echo");
    setUrl(request.Get(), NewScriptString(url).Get());
    EXPECT_EQ(getUrl(request.Get())->text, url);
    // This native takes the verb as a number, while the script getter turns it back into the name.
    setMethod(request.Get(), kHttpVerbPOST);
    EXPECT_EQ(request->get_method(), "POST");
    // Setting a custom name also replaces the verb, so the POST chosen above gives way to CUSTOM.
    setCustom(request.Get(), NewScriptString("PATCH").Get());
    EXPECT_EQ(getMethod(request.Get()), kHttpVerbCUSTOM);
    EXPECT_EQ(getCustom(request.Get())->text, "PATCH");
    setHeader(request.Get(), NewScriptString("X-Probe").Get(), NewScriptString("1").Get());
    EXPECT_EQ(request->GetRequestHeader("X-Probe"), std::optional<std::string>("1"));
    // Before a response the result is null, not an empty array, so callers must test for null
    // before asking for the length.
    EXPECT_EQ(headerKeys(request.Get()), nullptr); // nothing received yet
    // Replaces the custom method, so what is sent below is an ordinary GET.
    setMethod(request.Get(), kHttpVerbGET);
    // The native returns a plain object pointer. The cast down is unchecked and relies on the
    // object being an AsyncOperation; the ScriptRef then holds it for the rest of the test.
    ScriptRef<OrvaneEngine::AsyncOperation> operation(static_cast<OrvaneEngine::AsyncOperation*>(begin(request.Get())));
    ASSERT_TRUE(operation);
    ASSERT_TRUE(Finish(*request));
    MonoArray* keys = headerKeys(request.Get());
    ASSERT_NE(keys, nullptr);
    EXPECT_GT(mono_array_length(keys), 0u);
    // The native raises the script exception itself, so a call that bypasses the C++ setter is
    // refused with the same text.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { setUrl(request.Get(), NewScriptString(url).Get()); }),
              "InvalidOperationException: OrvaneWebRequest has already been sent and its URL cannot be altered");
    // Frees only the native side: the script object stays valid and reports a null native. This
    // takes the place of Dispose here.
    destroy(request.Get());
    EXPECT_EQ(request->GetNativeForTests(), nullptr);
}

// The request's state queries, headers and handlers, as scripts reach them by name.
TEST_F(ScriptWebRequestTest, TheRequestsStateAndHandlerNativesAnswerByName)
{
    using Request = OrvaneWebRequest*;
    constexpr const char* kClass = "OrvaneEngine.Experimental.Networking.OrvaneWebRequest::";
    const auto name = [&](const char* member) { return std::string(kClass) + member; };
    auto* isDone = LookupInternalCall<bool(Request)>(name("get_isDone").c_str());
    auto* isError = LookupInternalCall<bool(Request)>(name("get_isError").c_str());
    auto* errorCode = LookupInternalCall<int(Request)>(name("InternalGetError").c_str());
    auto* error = LookupInternalCall<MonoString*(Request)>(name("get_error").c_str());
    auto* responseCode = LookupInternalCall<long(Request)>(name("get_responseCode").c_str());
    auto* downloaded = LookupInternalCall<uint64_t(Request)>(name("get_downloadedBytes").c_str());
    auto* responseHeader = LookupInternalCall<MonoString*(Request, MonoString*)>(name("GetResponseHeader").c_str());
    auto* requestHeader = LookupInternalCall<MonoString*(Request, MonoString*)>(name("GetRequestHeader").c_str());
    auto* setRedirects = LookupInternalCall<void(Request, int)>(name("set_redirectLimit").c_str());
    auto* redirects = LookupInternalCall<int(Request)>(name("get_redirectLimit").c_str());
    auto* getDownload = LookupInternalCall<MonoObject*(Request)>(name("get_downloadHandler").c_str());
    auto* setDownload = LookupInternalCall<void(Request, DownloadHandler*)>(name("set_downloadHandler").c_str());
    // Stops the test if a name is missing, since the pointers are called without further checks.
    ASSERT_TRUE(isDone && isError && errorCode && error && responseCode && downloaded && responseHeader &&
                requestHeader && setRedirects && redirects && getDownload && setDownload);

    // The status is 201 rather than the usual 200, so the code checked later must come from this
    // response. The body "made" accounts for the 4 downloaded bytes.
    m_Server.Fixed("/page", 201, "made", {{"X-One", "1"}});
    ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>(URL("/page"));
    // A request built from a URL alone has no download handler, unlike one made by Get, which
    // already comes with a buffer.
    EXPECT_EQ(getDownload(request.Get()), nullptr);
    ScriptRef<DownloadHandlerBuffer> buffer = Scripting::New<DownloadHandlerBuffer>();
    setDownload(request.Get(), buffer.Get());
    // The getter returns the very object that was set, not a wrapper or a copy.
    EXPECT_EQ(getDownload(request.Get()), buffer.Get());
    setRedirects(request.Get(), 3);
    EXPECT_EQ(redirects(request.Get()), 3);
    // 128 is the highest limit allowed, so 129 is the first value refused.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { setRedirects(request.Get(), 129); }),
              "ArgumentException: Cannot set a redirect limit higher than 128 redirects");
    // A header that was never set reads as null, not as an empty string.
    EXPECT_EQ(requestHeader(request.Get(), NewScriptString("X-None").Get()), nullptr);
    // -1 stands for "no response yet", so it cannot be confused with a real status.
    EXPECT_EQ(responseCode(request.Get()), -1);
    EXPECT_FALSE(isDone(request.Get()));

    request->Send();
    ASSERT_TRUE(Finish(*request));
    EXPECT_TRUE(isDone(request.Get()));
    EXPECT_FALSE(isError(request.Get()));
    // Success shows as error code 0 together with a null error text.
    EXPECT_EQ(errorCode(request.Get()), 0);
    EXPECT_EQ(error(request.Get()), nullptr);
    EXPECT_EQ(responseCode(request.Get()), 201);
    EXPECT_EQ(downloaded(request.Get()), 4u);
    // The server sent "X-One" and the lookup asks for "x-one": response header names are matched
    // without regard to case.
    const ScriptRef<MonoString> one(responseHeader(request.Get(), NewScriptString("x-one").Get()));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->text, "1");
    EXPECT_EQ(responseHeader(request.Get(), NewScriptString("X-None").Get()), nullptr);
    // Passing null to remove the handler counts as a modification as well, and stays refused after
    // the request has finished.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { setDownload(request.Get(), nullptr); }),
              "InvalidOperationException: OrvaneWebRequest has already been sent; cannot modify the download handler");
    request->Dispose();
    // After Dispose even a plain state query raises, so scripts must read what they need before
    // disposing.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { isDone(request.Get()); }),
              "NullReferenceException: OrvaneWebRequest has already been destroyed");
}

// Builds a System.Byte array on the script side holding the bytes of the text. The caller owns the
// returned reference and must keep it alive while using the raw pointer from Get().
ScriptRef<MonoArray> ScriptBytes(const std::string& text)
{
    ScriptRef<MonoArray> array(
        mono_array_new(mono_domain_get(), mono_class_from_name(mono_get_corlib(), "System", "Byte"), text.size()));
    // An empty array has no element 0 whose address could be taken, so the copy is skipped for
    // empty text.
    if (!text.empty())
        std::memcpy(mono_array_addr_with_size(array.Get(), 1, 0), text.data(), text.size());
    return array;
}

// Null gives "<null>" and an empty array gives "", so tests can tell the two apart. The length is
// passed explicitly, which keeps zero bytes in the result.
std::string TextOfBytes(MonoArray* array)
{
    // Holds the array while it is read, since callers pass the raw pointer straight from a native
    // call.
    const ScriptRef<MonoArray> held(array);
    if (!held)
        return "<null>";
    return std::string(mono_array_addr_with_size(held.Get(), 1, 0), mono_array_length(held.Get()));
}

// The upload handler's natives: created over a script byte array, read back, destroyed.
TEST_F(ScriptWebRequestTest, TheUploadHandlerNativesMakeAndReadARawHandler)
{
    using Handler = OrvaneEngine::Experimental::Networking::UploadHandler*;
    constexpr const char* kBase = "OrvaneEngine.Experimental.Networking.UploadHandler::";
    constexpr const char* kRaw = "OrvaneEngine.Experimental.Networking.UploadHandlerRaw::";
    // Creating and destroying are registered under the base class, while the getters and the
    // setter belong to the raw handler. The base object used below can serve both, as each call
    // works on the native handler behind it.
    auto* create = LookupInternalCall<void(Handler, MonoArray*)>((std::string(kBase) + "InternalCreateRaw").c_str());
    auto* destroy = LookupInternalCall<void(Handler)>((std::string(kBase) + "InternalDestroy").c_str());
    auto* data = LookupInternalCall<MonoArray*(Handler)>((std::string(kRaw) + "InternalGetData").c_str());
    auto* type = LookupInternalCall<MonoString*(Handler)>((std::string(kRaw) + "InternalGetContentType").c_str());
    auto* setType =
        LookupInternalCall<void(Handler, MonoString*)>((std::string(kRaw) + "InternalSetContentType").c_str());
    auto* progress = LookupInternalCall<float(Handler)>((std::string(kRaw) + "InternalGetProgress").c_str());
    ASSERT_TRUE(create && destroy && data && type && setType && progress);

    ScriptRef<OrvaneEngine::Experimental::Networking::UploadHandler> handler =
        Scripting::New<OrvaneEngine::Experimental::Networking::UploadHandler>();
    // The reference to this array ends with the statement, and the payload is read on the next
    // line, so the handler cannot depend on the caller keeping the array.
    create(handler.Get(), ScriptBytes("payload").Get());
    EXPECT_EQ(TextOfBytes(data(handler.Get())), "payload");
    setType(handler.Get(), NewScriptString("application/octet-stream").Get());
    EXPECT_EQ(ScriptRef<MonoString>(type(handler.Get()))->text, "application/octet-stream");
    // Nothing has been sent, so progress is zero.
    EXPECT_EQ(progress(handler.Get()), 0.0f);
    // An array of length zero is an error, whereas a null array, tried next, is accepted.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { create(handler.Get(), ScriptBytes("").Get()); }),
              "ArgumentException: Cannot create a data handler without payload data");
    // A null array makes a handler without payload, whose data is an empty array.
    create(handler.Get(), nullptr);
    // The new native replaced the one holding "payload". The expected "" also rules out a null
    // result, which would read as "<null>".
    EXPECT_EQ(TextOfBytes(data(handler.Get())), "");
    destroy(handler.Get());
    // Once destroyed, the handler raises when read; it does not return empty data.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { data(handler.Get()); }),
              "NullReferenceException: UploadHandler has already been destroyed");
    // A null handler object raises a script exception too. Only its kind is checked, not its text.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { data(nullptr); }).rfind("NullReferenceException: ", 0), 0u);
}

// The download handlers' natives: each create call makes its kind, the getters read it.
TEST_F(ScriptWebRequestTest, TheDownloadHandlerNativesMakeEachKindAndReadIt)
{
    using Handler = DownloadHandler*;
    // Takes the class as well as the member, because the create calls sit under DownloadHandler
    // while most getters sit under the class of their kind.
    const auto name = [](const char* className, const char* member)
    { return std::string("OrvaneEngine.Experimental.Networking.") + className + "::" + member; };
    auto* createString = LookupInternalCall<void(Handler)>(name("DownloadHandler", "InternalCreateString").c_str());
    auto* createScript = LookupInternalCall<void(Handler)>(name("DownloadHandler", "InternalCreateScript").c_str());
    auto* createTexture =
        LookupInternalCall<void(Handler, bool)>(name("DownloadHandler", "InternalCreateTexture").c_str());
    auto* createStream = LookupInternalCall<void(Handler, MonoString*, uint32_t)>(
        name("DownloadHandler", "InternalCreateWebStream").c_str());
    // The overload with a hash has a prefixed name of its own and takes the hash by reference, so
    // its signature differs from the plain one by more than the extra argument.
    auto* createStreamWithHash = LookupInternalCall<void(Handler, MonoString*, const OrvaneEngine::Hash128&, uint32_t)>(
        name("DownloadHandler", "INTERNAL_CALL_InternalCreateWebStream").c_str());
    auto* destroy = LookupInternalCall<void(Handler)>(name("DownloadHandler", "InternalDestroy").c_str());
    auto* done = LookupInternalCall<bool(Handler)>(name("DownloadHandler", "get_isDone").c_str());
    auto* bufferData =
        LookupInternalCall<MonoArray*(Handler)>(name("DownloadHandlerBuffer", "InternalGetData").c_str());
    auto* bufferText =
        LookupInternalCall<MonoString*(Handler)>(name("DownloadHandlerBuffer", "InternalGetText").c_str());
    auto* preallocate = LookupInternalCall<void(Handler, MonoArray*)>(
        name("DownloadHandlerScript", "InternalSetPreallocatedBuffer").c_str());
    auto* texture =
        LookupInternalCall<MonoObject*(Handler)>(name("DownloadHandlerTexture", "InternalGetTexture").c_str());
    auto* textureData =
        LookupInternalCall<MonoArray*(Handler)>(name("DownloadHandlerTexture", "InternalGetData").c_str());
    auto* bundle =
        LookupInternalCall<MonoObject*(Handler)>(name("DownloadHandlerAssetBundle", "get_assetBundle").c_str());
    // The calls below use these pointers directly, so a missing name has to end the test here.
    ASSERT_TRUE(createString && createScript && createTexture && createStream && createStreamWithHash && destroy &&
                done && bufferData && bufferText && preallocate && texture && textureData && bundle);

    // A buffer made by its native receives the body.
    ScriptRef<DownloadHandlerBuffer> buffer = Scripting::New<DownloadHandlerBuffer>();
    createString(buffer.Get());
    ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>(URL("/echo"));
    request->set_downloadHandler(buffer);
    // The handler reports done only after the transfer, not as soon as it is attached to a
    // request.
    EXPECT_FALSE(done(buffer.Get()));
    request->Send();
    ASSERT_TRUE(Finish(*request));
    EXPECT_TRUE(done(buffer.Get()));
    // Text and raw bytes are two views of the same body, and both must start with the echoed
    // request line.
    EXPECT_EQ(ScriptRef<MonoString>(bufferText(buffer.Get()))->text.rfind("GET /echo", 0), 0u);
    EXPECT_EQ(TextOfBytes(bufferData(buffer.Get())).rfind("GET /echo", 0), 0u);
    // Disposing of the request disposes of its download handler too by default, which is why
    // reading the buffer raises afterwards.
    request->Dispose();
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { bufferText(buffer.Get()); }),
              "NullReferenceException: DownloadHandler has already been destroyed");

    // The texture handler's readable flag follows its create call.
    ScriptRef<DownloadHandlerTexture> image = Scripting::New<DownloadHandlerTexture>(true);
    // The argument means "readable", so passing false yields a handler that reports itself
    // non-readable.
    createTexture(image.Get(), false);
    EXPECT_TRUE(image->IsNonReadableForTests());
    // Asking too early raises for the texture, while the raw data getter just returns an empty
    // array.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture(image.Get()); }),
              "InvalidOperationException: Texture has not yet finished downloading");
    EXPECT_EQ(TextOfBytes(textureData(image.Get())), "");
    destroy(image.Get());
    // The message names the texture class here, whereas the buffer's text getter above names the
    // base class.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture(image.Get()); }),
              "NullReferenceException: DownloadHandlerTexture has already been destroyed");

    // The bundle handler, with and without a version hash; no bundle before it is done.
    ScriptRef<DownloadHandlerAssetBundle> stream = Scripting::New<DownloadHandlerAssetBundle>(URL("/ui.bundle"), 0u);
    // No request is attached to this handler, so nothing is ever downloaded. Its bundle getter
    // then returns null, where the texture getter would raise.
    createStream(stream.Get(), NewScriptString(URL("/ui.bundle")).Get(), 7u);
    EXPECT_EQ(bundle(stream.Get()), nullptr);
    // Create may be called again on the same object; the handler must still answer, and still has
    // no bundle.
    createStreamWithHash(stream.Get(), NewScriptString(URL("/ui.bundle")).Get(), OrvaneEngine::Hash128(0, 0, 0, 3), 7u);
    EXPECT_EQ(bundle(stream.Get()), nullptr);
    // A null URL is refused with an exception of its own kind, and the handler can still be
    // disposed of after the refused call.
    EXPECT_EQ(
        ScriptExceptionRaisedBy([&] { createStream(stream.Get(), nullptr, 0u); }).rfind("ArgumentNullException", 0),
        0u);
    stream->Dispose();

    // A script handler takes a preallocated buffer; another kind refuses one.
    ScriptRef<DownloadHandlerScript> script = Scripting::New<DownloadHandlerScript>();
    createScript(script.Get());
    preallocate(script.Get(), ScriptBytes("0123").Get());
    // The image was destroyed further up, yet the error is an invalid cast and not a null
    // reference: the kind of handler is checked before its native.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { preallocate(image.Get(), ScriptBytes("0123").Get()); })
                  .rfind("InvalidCastException: ", 0),
              0u);
    script->Dispose();
    // A handler whose native is of another kind raises rather than being read as that kind.
    ScriptRef<DownloadHandlerTexture> mismatched = Scripting::New<DownloadHandlerTexture>(true);
    // Gives a texture object a native of the text kind. The two no longer agree, which the texture
    // getter has to notice.
    createString(mismatched.Get());
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture(mismatched.Get()); }).rfind("InvalidOperationException: ", 0), 0u);
    mismatched->Dispose();
}

// ---- after sending ---------------------------------------------------------------------------

TEST_F(ScriptWebRequestTest, EverySetterRaisesOnceSentAndSendingTwiceRaises)
{
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::Get(URL("/echo"));
    // The checks that follow run while the request may still be in flight. The refusals depend on
    // it having been sent, not on how far it has got.
    ScriptRef<OrvaneEngine::AsyncOperation> operation = request->Send();
    ASSERT_TRUE(operation);
    auto raised = [&](const std::function<void()>& call) { return ScriptExceptionRaisedBy(call); };
    // The beginning is shared, but each setter has its own ending, in one of two forms: " and its
    // ..." or "; cannot ...". The endings are spelled out because the whole text is compared.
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
    // Clearing a handler is a change like any other, so null is refused as well.
    EXPECT_EQ(raised([&] { request->set_uploadHandler(nullptr); }), prefix + "; cannot modify the upload handler");
    EXPECT_EQ(raised([&] { request->set_downloadHandler(nullptr); }), prefix + "; cannot modify the download handler");
    EXPECT_EQ(raised([&] { request->Send(); }), prefix + "; cannot begin sending the request again");
    ASSERT_TRUE(Finish(*request));
    // The operation returned by Send and the request itself have to agree on completion.
    EXPECT_TRUE(operation->get_isDone());
    // Finishing does not make a request reusable; a second transfer needs a new object.
    EXPECT_EQ(raised([&] { request->Send(); }), prefix + "; cannot begin sending the request again");
    // The refused set_url left no mark: the URL is unchanged, and the echoed request line shows
    // that the original path and method were sent.
    EXPECT_EQ(request->get_url(), URL("/echo"));
    EXPECT_EQ(DownloadHandlerBuffer::GetContent(request.Get()).rfind("GET /echo\n", 0), 0u);
    request->Dispose();
    EXPECT_EQ(raised([&] { request->get_isDone(); }),
              "NullReferenceException: OrvaneWebRequest has already been destroyed");
}

TEST_F(ScriptWebRequestTest, RedirectLimitAboveTheMaximumIsAnArgumentError)
{
    ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>(URL("/echo"));
    // The limit is 32 when none is set, and the refused 129 must not be taken for a request to use
    // the maximum.
    EXPECT_EQ(request->get_redirectLimit(), 32);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->set_redirectLimit(129); }),
              "ArgumentException: Cannot set a redirect limit higher than 128 redirects");
    // Negative values are not errors: -7 is accepted and read back as -1.
    request->set_redirectLimit(-7);
    EXPECT_EQ(request->get_redirectLimit(), -1);
    // Before sending, progress and response code both read -1, a value neither can have once there
    // is real data.
    EXPECT_FLOAT_EQ(request->get_uploadProgress(), -1.0f);
    EXPECT_EQ(request->get_responseCode(), -1);
    request->Dispose();
}

// ---- bodies ----------------------------------------------------------------------------------

TEST_F(ScriptWebRequestTest, FormBodiesReachTheServerAsSerialised)
{
    OrvaneWebRequest::Fields fields = {{"name", "a b&c"}, {"city", "Zürich"}};
    // A blank becomes %20 and not a plus sign, and "&" becomes %26 so it cannot be read as a
    // separator. The "ü" is encoded as its two UTF-8 bytes, C3 and BC, which requires this source
    // to be compiled as UTF-8. Fields keep the order in which they were given.
    EXPECT_EQ(Str(OrvaneWebRequest::SerializeSimpleForm(fields)), "name=a%20b%26c&city=Z%C3%BCrich");

    ScriptRef<OrvaneWebRequest> simple = OrvaneWebRequest::Post(URL("/echo"), fields);
    simple->Send();
    ASSERT_TRUE(Finish(*simple));
    std::string echoed = DownloadHandlerBuffer::GetContent(simple.Get());
    EXPECT_EQ(echoed.rfind("POST /echo\n", 0), 0u);
    EXPECT_NE(echoed.find("Content-Type: application/x-www-form-urlencoded\n"), std::string::npos);
    // The echo ends with the body, and the encoded form is exactly 31 characters long: 14 for the
    // name field, 1 for the "&" and 16 for the city field. Changing the fields means changing this
    // number too.
    EXPECT_EQ(echoed.substr(echoed.size() - 31), "name=a%20b%26c&city=Z%C3%BCrich");
    simple->Dispose();

    OrvaneEngine::WWWForm form;
    form.AddField("k", "v");
    ScriptRef<OrvaneWebRequest> fromForm = OrvaneWebRequest::Post(URL("/echo"), form);
    // A form holding only plain fields is sent URL-encoded as well. The header is read from the
    // request itself, which is never sent.
    EXPECT_EQ(fromForm->GetRequestHeader("Content-Type").value_or(""), "application/x-www-form-urlencoded");
    fromForm->Dispose();
}

TEST_F(ScriptWebRequestTest, MultipartSectionsAreFramedByTheBoundary)
{
    OrvaneWebRequest::Sections sections;
    sections.push_back(
        Scripting::New<MultipartFormDataSection>(std::optional<std::string>("field"), std::string("value")));
    // The file name contains a quote, which would end the quoted name early if written as it is,
    // and the content type is left out to bring in the default.
    sections.push_back(Scripting::New<MultipartFormFileSection>(std::optional<std::string>("upload"), B("PNG"),
                                                                std::optional<std::string>("a\"b.png"),
                                                                std::optional<std::string>()));
    // A fixed boundary makes the body predictable, so it can be compared byte for byte.
    const Bytes boundary = B("BOUNDARY");
    std::string body = Str(OrvaneWebRequest::SerializeFormSections(sections, boundary));
    // Each part begins with a line break and "--BOUNDARY", the first one included, and the closing
    // line adds two more dashes. An empty line separates the headers from the content. The quote
    // in the file name comes out as %22, and the missing type becomes application/octet-stream.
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
    // Post supplies its own boundary, so only its length is checked: the fixed text is 30
    // characters and the boundary 40, 70 in total.
    EXPECT_EQ(type.size(), std::string("multipart/form-data; boundary=").size() + 40);
    request->Dispose();
}

TEST_F(ScriptWebRequestTest, EmptyPayloadsAndSectionsAreRefused)
{
    const std::string noPayload = "ArgumentException: Cannot create a data handler without payload data";
    // An empty field list, an empty text and an empty byte array end in the same error, since each
    // would give an upload handler nothing to send.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { OrvaneWebRequest::Post(URL("/echo"), OrvaneWebRequest::Fields{}); }),
              noPayload);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { OrvaneWebRequest::Post(URL("/echo"), std::string()); }), noPayload);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { OrvaneWebRequest::Put(URL("/echo"), std::optional<Bytes>(Bytes())); }),
              noPayload);
    // Leaving the payload out is different from passing an empty one: the request is built, and
    // its upload handler returns empty data rather than no value.
    ScriptRef<OrvaneWebRequest> none = OrvaneWebRequest::Put(URL("/echo"), std::optional<Bytes>());
    EXPECT_EQ(none->get_uploadHandler()->GetData(), std::optional<Bytes>(Bytes()));
    none->Dispose();
    // For the two section types it is enough that something is raised; neither kind nor text is
    // fixed by this test.
    EXPECT_NE(ScriptExceptionRaisedBy([] { MultipartFormDataSection(std::optional<std::string>("n"), Bytes()); }), "");
    EXPECT_NE(ScriptExceptionRaisedBy([] { MultipartFormFileSection(std::string(), std::string("f.txt")); }), "");
    EXPECT_EQ(ScriptExceptionRaisedBy([] { DownloadHandlerScript(nullptr); }).rfind("ArgumentException: ", 0), 0u);
}

// ---- handlers and disposal -------------------------------------------------------------------

TEST_F(ScriptWebRequestTest, TextureRequestsAreNotReadableUnlessAsked)
{
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::GetTexture(URL("/none"));
    // The pointer is borrowed. The request keeps the handler alive, so it may be used only until
    // Dispose below.
    auto* texture = dynamic_cast<DownloadHandlerTexture*>(request->get_downloadHandler().Get());
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsNonReadableForTests());
    // The request has not been sent, so the texture cannot be there yet, and the getter raises
    // instead of returning null.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture->get_texture(); }),
              "InvalidOperationException: Texture has not yet finished downloading");
    request->Dispose();
    // A handler built directly has the opposite default from the one GetTexture attaches: it is
    // readable.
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
    // Neither getter needs a sent request to raise: a bundle handler does not offer raw data or
    // text at any time.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { handler->get_data(); }).rfind("NotSupportedException: ", 0), 0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { handler->get_text(); }).rfind("NotSupportedException: ", 0), 0u);
    request->Dispose();
}

TEST_F(ScriptWebRequestTest, DisposeLeavesHandlersThatAreNotItsToDispose)
{
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::Get(URL("/echo"));
    // This reference keeps the script object, but not its native: with the default setting,
    // Dispose would still destroy the native handler. The flag cleared on the next line prevents
    // that.
    ScriptRef<DownloadHandler> handler = request->get_downloadHandler();
    request->set_disposeDownloadHandlerOnDispose(false);
    request->Send();
    ASSERT_TRUE(Finish(*request));
    request->Dispose();
    // The body outlives the request, so whoever cleared the flag has to dispose of the handler, as
    // done next.
    EXPECT_EQ(handler->get_text().rfind("GET /echo", 0), 0u);
    handler->Dispose();
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { handler->get_text(); }),
              "NullReferenceException: DownloadHandler has already been destroyed");

    // A handler disposed on its own makes the request's Dispose raise unless told not to.
    ScriptRef<OrvaneWebRequest> second = OrvaneWebRequest::Get(URL("/echo"));
    second->get_downloadHandler()->Dispose();
    // With the flag still set, Dispose tries to dispose of the handler a second time, and the
    // handler's own error comes through.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { second->Dispose(); }),
              "NullReferenceException: DownloadHandler has already been destroyed");
    // The failed Dispose left the request usable enough to clear the flag and dispose of it again,
    // this time without touching the handler.
    second->set_disposeDownloadHandlerOnDispose(false);
    second->Dispose();
}

TEST_F(ScriptWebRequestTest, GetContentRaisesUntilTheRequestSucceeded)
{
    // A null request raises a null reference error, while an unsent one, checked next, raises an
    // invalid operation.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { DownloadHandlerBuffer::GetContent(nullptr); })
                  .rfind("NullReferenceException: ", 0),
              0u);
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::Get(URL("/echo"));
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { DownloadHandlerBuffer::GetContent(request.Get()); })
                  .rfind("InvalidOperationException: ", 0),
              0u);
    request->Dispose();
    // The .invalid top-level domain is reserved and never resolves, so the lookup fails without
    // depending on any real host.
    ScriptRef<OrvaneWebRequest> failing = OrvaneWebRequest::Get("http://no-such-host.invalid/");
    failing->Send();
    ASSERT_TRUE(Finish(*failing));
    // For a failed request the exception carries the reason for the failure, not a general "not
    // finished" text.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { DownloadHandlerBuffer::GetContent(failing.Get()); }),
              "InvalidOperationException: Cannot resolve destination host");
    failing->Dispose();
}

TEST_F(ScriptWebRequestTest, ResponseHeadersArriveOnceDone)
{
    m_Server.Fixed("/page", 201, "made", {{"X-One", "1"}, {"X-Two", "2"}});
    ScriptRef<OrvaneWebRequest> request = OrvaneWebRequest::Get(URL("/page"));
    // Before the response there is no value at all, which differs from a response with an empty
    // header list.
    EXPECT_FALSE(request->GetResponseHeaders().has_value());
    request->Send();
    ASSERT_TRUE(Finish(*request));
    EXPECT_EQ(request->get_responseCode(), 201);
    std::optional<OrvaneWebRequest::Fields> headers = request->GetResponseHeaders();
    ASSERT_TRUE(headers.has_value());
    // The list may hold further headers added by the server, so only these two are looked up. A
    // missing name makes operator[] insert an empty string, which then fails the comparison.
    std::map<std::string, std::string> byName(headers->begin(), headers->end());
    EXPECT_EQ(byName["X-One"], "1");
    EXPECT_EQ(byName["X-Two"], "2");
    // Unlike the case-sensitive map above, GetResponseHeader finds "X-Two" when asked for "x-two".
    EXPECT_EQ(request->GetResponseHeader("x-two").value_or(""), "2");
    EXPECT_EQ(request->get_error(), std::nullopt);
    request->Dispose();
}

TEST_F(ScriptWebRequestTest, RequestsBeforeTheManagerStartsKeepNoNativeObject)
{
    // Undoes what SetUp started, to get the state before the manager runs.
    OrvaneWebRequestManager::Cleanup();
    // The capture has to be in place before the request is built, because the message is logged by
    // the constructor.
    CapturedLog log;
    ScriptRef<OrvaneWebRequest> request = Scripting::New<OrvaneWebRequest>();
    EXPECT_TRUE(log.Contains("Unable to initialize OrvaneWebRequest"));
    EXPECT_EQ(request->GetNativeForTests(), nullptr);
    // Construction itself does not raise; the first use does, with the same text as for a disposed
    // request, since both lack a native object.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { request->get_url(); }),
              "NullReferenceException: OrvaneWebRequest has already been destroyed");
}

// ---- JsonUtility -------------------------------------------------------------------------

struct Profile : MonoObject
{
    // These names are the JSON keys. Type and position must match the field entries registered in
    // the test, which reach the members by their offset.
    int32_t m_Level = 0;
    float m_Speed = 0.0f;
};

// Has no members: it exists only to be registered as abstract, so that creating an instance from
// JSON can be refused.
struct AbstractThing : MonoObject
{
};

TEST_F(ScriptWebRequestTest, JsonUtilityRoundTripsAndItsRefusals)
{
    // The class must be registered before the first Profile is created, and marked serializable
    // for the conversion under test.
    MonoClass* profileClass = ManagedClassBuilder(mono_orvane_register_image("Tests.dll"), "Tests", "Profile")
                                  .Parent(mono_orvane_defaults().objectClass)
                                  .Serializable()
                                  .CppType<Profile>();
    MonoClass* int32 = mono_class_from_name(mono_get_corlib(), "System", "Int32");
    MonoClass* single = mono_class_from_name(mono_get_corlib(), "System", "Single");
    // Fields are added once the class exists, through a builder opened on it. Level goes before
    // speed, the order the expected JSON text has.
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
    // 1.5 is exact in binary, so the printed number can be compared as text without rounding
    // trouble.
    EXPECT_EQ(json, "{\"m_Level\":7,\"m_Speed\":1.5}");
    // The second argument asks for readable layout; only the presence of a line break is checked,
    // not the indentation.
    EXPECT_NE(JsonUtility::ToJson(profile.Get(), true).find('\n'), std::string::npos);
    ScriptRef<Profile> back = JsonUtility::FromJson<Profile>(json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_Level, 7);
    EXPECT_FLOAT_EQ(back->m_Speed, 1.5f);
    // A fresh object starts at level 0, so the 3 read afterwards must come from the JSON written
    // into it.
    ScriptRef<Profile> target = Scripting::New<Profile>();
    JsonUtility::FromJsonOverwrite("{\"m_Level\":3}", target.Get());
    EXPECT_EQ(target->m_Level, 3);

    // A null object becomes empty text, not the JSON word null.
    EXPECT_EQ(JsonUtility::ToJson(nullptr), "");
    EXPECT_EQ(JsonUtility::FromJson(std::string(), nullptr), nullptr); // no type check for empty text
    EXPECT_EQ(JsonUtility::FromJson(std::nullopt, nullptr), nullptr);
    // Empty text returns before the target is looked at, so the null target raises nothing here.
    // With "{}" the same null target is an error, as checked below.
    JsonUtility::FromJsonOverwrite("", nullptr);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { JsonUtility::FromJson(std::string("{}"), nullptr); })
                  .rfind("ArgumentNullException: ", 0),
              0u);
    EXPECT_EQ(ScriptExceptionRaisedBy([] { JsonUtility::FromJsonOverwrite(std::string("{}"), nullptr); })
                  .rfind("ArgumentNullException: ", 0),
              0u);
    // The refusal comes from the type alone, as "{}" is valid JSON. The full stop inside the
    // quotes is part of the expected text.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { JsonUtility::FromJson<AbstractThing>(std::string("{}")); }),
              "ArgumentException: Cannot deserialize JSON to new instances of type 'AbstractThing.'");
    // The array is never closed, so parsing fails; the kind of exception is checked but not the
    // parser's wording.
    EXPECT_EQ(ScriptExceptionRaisedBy([] { JsonUtility::FromJson<Profile>(std::string("[1,2")); })
                  .rfind("ArgumentException: ", 0),
              0u);
}
} // namespace
