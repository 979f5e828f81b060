/*
 * Implements the scripts' web request as a wrapper round one native request held in m_Ptr.
 * Constructors create the native object, then apply URL, method and handlers; the verb shortcuts
 * choose these and build the upload body. Setters share a pattern: Native() raises if the pointer
 * is gone, RequireModifiable raises once the request can no longer be changed, and RaiseIfNonZero
 * turns a native error code into an exception. Send starts the transfer and returns an async
 * operation, while the state queries read the native object directly. Dispose or the destructor
 * ends it. Register binds this behaviour to scripts through OrvaneWebRequestNatives.
 */
#include "scripting-api/OrvaneWebRequest.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"
#include "Runtime/WebRequest/OrvaneWebRequest.h"
#include "Runtime/WebRequest/OrvaneWebRequestAsyncOperation.h"
#include "Runtime/WebRequest/OrvaneWebRequestManager.h"
#include "Runtime/WebRequest/OrvaneWebRequestResult.h"
#include "Runtime/WebRequest/UploadHandler/UploadHandler.h"
#include "scripting-api/AsyncOperation.h"
#include "scripting-api/MultipartFormSection.h"
#include "scripting-api/ScriptStringArray.h"
#include "scripting-api/WWWForm.h"
#include "scripting-api/WWWTranscoder.h"
#include "scripting-api/WebRequestHandlers.h"

#include <array>
#include <cstring>

namespace OrvaneEngine::Experimental::Networking
{
namespace
{
// Raised by Native() whenever m_Ptr is null. That includes a request whose creation failed, since
// InternalCreate logs the failure and leaves the pointer null.
constexpr const char* kDestroyedMessage = "OrvaneWebRequest has already been destroyed";

// The web platform's forbidden request headers and the engine's own version header, in lower
// case; a name is compared after lower-casing.
constexpr std::array<const char*, 22> kForbiddenHeaderNames = {"accept-charset",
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
// Adding a name means raising the count both in the declaration and here; more names than the
// declared size do not compile. Entries must be lower case, or the comparison with the lower-cased
// name can never match.
static_assert(kForbiddenHeaderNames.size() == 22, "the forbidden header names");
// Matched against the start of the lower-cased name: "Proxy-Authorization" and "Sec-Fetch-Mode"
// are refused, while "Secret" passes because no hyphen follows "sec".
constexpr const char* kForbiddenHeaderPrefixes[] = {"proxy-", "sec-"};

// Indexed by the native verb numbers from kHttpVerbGET to kHttpVerbHEAD, so the order here must
// follow those constants. get_method and set_method both depend on it.
constexpr const char* kVerbs[] = {"GET", "POST", "PUT", "HEAD"};

// Changes only A to Z, whatever the locale, and leaves other bytes alone, including those of
// multi-byte UTF-8 characters. The parameter is a copy, so the caller's text stays as it was.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The counterpart for request methods, again ASCII only: "patch" becomes "PATCH".
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Written out by ranges so that the answer does not depend on the locale and a negative char is
// simply not a match.
bool IsAsciiLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Whether the text starts with a host name with an optional port, then a slash or the end:
// "example.com:8080/x". The host's first and last characters are letters or digits, dots and
// hyphens may come between. (Matched by hand: a pattern engine was a tenth of this file's
// compile time, for one fixed pattern.)
bool StartsWithSchemelessHost(const std::string& text)
{
    size_t end = 0;
    // For "example.com:8080/x" the scan stops at the colon, with end at 11.
    while (end < text.size() && (IsAsciiLetterOrDigit(text[end]) || text[end] == '.' || text[end] == '-'))
        ++end;
    // Refuses an empty host, which covers text starting with a slash or a colon, and hosts such as
    // "-a.com" or "a.com." whose outer characters are not letters or digits.
    if (end == 0 || !IsAsciiLetterOrDigit(text[0]) || !IsAsciiLetterOrDigit(text[end - 1]))
        return false;
    if (end < text.size() && text[end] == ':')
    {
        size_t digits = end + 1;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
            ++digits;
        if (digits == end + 1)
            return false;
        // With port 8080 in the example, end moves from 11 to 16, the position of the slash.
        end = digits;
    }
    // Only the end or a slash may follow, so "example.com?q" gives false. The first test also
    // guards the read of text[end].
    return end == text.size() || text[end] == '/';
}

// Turns the native calls' result codes into exceptions. Zero means success; any other code raises
// with its error text, or with "Unknown Error" when the code has none.
void RaiseIfNonZero(int code)
{
    if (code == 0)
        return;
    const char* text = GetWebErrorString(code);
    throw System::InvalidOperationException(text != nullptr ? text : "Unknown Error");
}

// Guards the setters. They call it before touching the native request, so a refused change leaves
// the request as it was; each passes its own message.
void RequireModifiable(::OrvaneWebRequest& native, const char* message)
{
    if (!native.IsModifiable())
        throw System::InvalidOperationException(message);
}

// Percent-encodes every byte except ASCII letters, digits and the four marks - _ . ~, working on
// bytes and not characters. A space becomes %20 and a two-byte UTF-8 character becomes two
// escapes.
std::string EscapeDataString(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The unsigned type matters: where char is signed, a byte such as 0xC3 would be negative, and
    // the shift below would index before the start of kHex.
    for (unsigned char c : text)
    {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (unreserved)
        {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        // The high four bits come first: '&' is 0x26, giving "2" and then "6", so "%26".
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// A quoted parameter of a part header: a quote or a line break would end it early or start a
// header of its own, so they travel escaped.
std::string QuotedParameter(const std::string& value)
{
    std::string out;
    for (char c : value)
    {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// Used for a part's content type, which is written unquoted. Dropping the line breaks keeps the
// value on one header line: "text/plain", a line break and "x" come out as "text/plainx".
std::string WithoutLineBreaks(const std::string& value)
{
    std::string out;
    for (char c : value)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

void Append(OrvaneWebRequest::Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

void Append(OrvaneWebRequest::Bytes& out, const OrvaneWebRequest::Bytes& bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Makes a request with a URL and a method but no handlers; Delete and Head use it.
ScriptRef<OrvaneWebRequest> MakeRequest(const std::string& url, const std::string& method)
{
    return Scripting::New<OrvaneWebRequest>(url, method);
}

// Wraps the bytes in a raw upload handler. With a null contentType the handler's own type is left
// untouched, which the WWWForm overload of Post needs because the form brings its own headers.
ScriptRef<UploadHandler> RawUpload(const OrvaneWebRequest::Bytes& data, const char* contentType)
{
    ScriptRef<UploadHandler> upload = Scripting::New<UploadHandlerRaw>(data);
    if (contentType != nullptr)
        upload->set_contentType(contentType);
    return upload;
}
} // namespace

// ---- making and ending the native request ------------------------------------------------

OrvaneWebRequest::OrvaneWebRequest()
{
    // The other constructors delegate down to this one, so the native request exists before any
    // setter runs.
    InternalCreate();
}

OrvaneWebRequest::OrvaneWebRequest(const std::string& url) : OrvaneWebRequest()
{
    // If this raises, for example on a malformed URL, the object still counts as constructed
    // because the delegated constructor has finished. The destructor therefore runs and releases
    // the native request.
    set_url(url);
}

OrvaneWebRequest::OrvaneWebRequest(const std::string& url, const std::string& method) : OrvaneWebRequest(url)
{
    set_method(method);
}

OrvaneWebRequest::OrvaneWebRequest(const std::string& url, const std::string& method,
                                   const ScriptRef<DownloadHandler>& download, const ScriptRef<UploadHandler>& upload)
    : OrvaneWebRequest(url, method)
{
    // Both handlers may be empty references; the setters then pass null to the native request. The
    // GET shortcuts rely on this for the upload side.
    set_downloadHandler(download);
    set_uploadHandler(upload);
}

// Ends only the native request. Disposing of the attached handlers is left to Dispose, so letting
// a request go does not dispose of them here.
OrvaneWebRequest::~OrvaneWebRequest()
{
    InternalDestroy();
}

// Failure is logged and does not raise here. The object stays without a native request, and the
// next member that needs one raises through Native().
void OrvaneWebRequest::InternalCreate()
{
    m_Ptr = OrvaneWebRequestManager::CreateOrvaneWebRequest();
    if (m_Ptr == nullptr)
        DebugStringToFile("Unable to initialize OrvaneWebRequest", 0, __FILE__, __LINE__, 17);
}

void OrvaneWebRequest::InternalDestroy()
{
    ::OrvaneWebRequest* native = m_Ptr;
    // Cleared before the native object is aborted and released, so a second call, or one arriving
    // during Abort, finds null and returns. This makes Dispose followed by the destructor
    // harmless.
    m_Ptr = nullptr;
    if (native == nullptr)
        return;
    // Abort has to come before Release, because after giving up its reference this object may no
    // longer use the pointer.
    native->Abort();
    native->Release();
}

::OrvaneWebRequest& OrvaneWebRequest::Native()
{
    // The single gate to the native request: members go through here instead of using m_Ptr
    // directly, so use after Dispose raises a script exception and not a null dereference.
    if (m_Ptr == nullptr)
        throw System::NullReferenceException(kDestroyedMessage);
    return *m_Ptr;
}

void OrvaneWebRequest::Dispose()
{
    // The handlers are looked up through the native request, so they must be disposed of before
    // InternalDestroy clears the pointer. Each flag decides for its own handler; an absent handler
    // is skipped.
    if (m_DisposeDownloadHandlerOnDispose)
        if (ScriptRef<DownloadHandler> handler = get_downloadHandler())
            handler->Dispose();
    if (m_DisposeUploadHandlerOnDispose)
        if (ScriptRef<UploadHandler> handler = get_uploadHandler())
            handler->Dispose();
    InternalDestroy();
}

// ---- the verb shortcuts ------------------------------------------------------------------

ScriptRef<OrvaneWebRequest> OrvaneWebRequest::Get(const std::string& url)
{
    return Scripting::New<OrvaneWebRequest>(url, "GET", Scripting::New<DownloadHandlerBuffer>(),
                                            ScriptRef<UploadHandler>());
}

// "DELETE" is not among kVerbs, so set_method sends it down the custom-method path. No download
// handler is attached.
ScriptRef<OrvaneWebRequest> OrvaneWebRequest::Delete(const std::string& url)
{
    return MakeRequest(url, "DELETE");
}

ScriptRef<OrvaneWebRequest> OrvaneWebRequest::Head(const std::string& url)
{
    return MakeRequest(url, "HEAD");
}

ScriptRef<OrvaneWebRequest> OrvaneWebRequest::GetTexture(const std::string& url, bool readable)
{
    return Scripting::New<OrvaneWebRequest>(url, "GET", Scripting::New<DownloadHandlerTexture>(readable),
                                            ScriptRef<UploadHandler>());
}

ScriptRef<OrvaneWebRequest> OrvaneWebRequest::GetAssetBundle(const std::string& url, uint32_t crc)
{
    return Scripting::New<OrvaneWebRequest>(url, "GET", Scripting::New<DownloadHandlerAssetBundle>(url, crc),
                                            ScriptRef<UploadHandler>());
}

ScriptRef<OrvaneWebRequest> OrvaneWebRequest::GetAssetBundle(const std::string& url, uint32_t version, uint32_t crc)
{
    return Scripting::New<OrvaneWebRequest>(url, "GET", Scripting::New<DownloadHandlerAssetBundle>(url, version, crc),
                                            ScriptRef<UploadHandler>());
}

ScriptRef<OrvaneWebRequest> OrvaneWebRequest::GetAssetBundle(const std::string& url, const Hash128& hash, uint32_t crc)
{
    return Scripting::New<OrvaneWebRequest>(url, "GET", Scripting::New<DownloadHandlerAssetBundle>(url, hash, crc),
                                            ScriptRef<UploadHandler>());
}

ScriptRef<OrvaneWebRequest> OrvaneWebRequest::Put(const std::string& url, const std::optional<Bytes>& data)
{
    // The data stays optional as far as the upload handler, so absent data and an empty array
    // remain distinct up to that point.
    ScriptRef<UploadHandler> upload = Scripting::New<UploadHandlerRaw>(data);
    return Scripting::New<OrvaneWebRequest>(url, "PUT", Scripting::New<DownloadHandlerBuffer>(), upload);
}

ScriptRef<OrvaneWebRequest> OrvaneWebRequest::Put(const std::string& url, const std::string& text)
{
    // Sends the string's bytes unchanged, with no URL encoding, unlike the text overload of Post.
    // An empty string gives an empty array, not absent data.
    return Put(url, std::optional<Bytes>(Bytes(text.begin(), text.end())));
}

ScriptRef<OrvaneWebRequest> OrvaneWebRequest::Post(const std::string& url, const std::string& text)
{
    // The body is the encoded text, not the text as given, and is labelled with the URL-encoded
    // media type. Callers should therefore pass plain text, or it will be encoded twice.
    std::string encoded = WWWTranscoder::URLEncode(text, TextEncoding::UTF8());
    ScriptRef<UploadHandler> upload = RawUpload(Bytes(encoded.begin(), encoded.end()), kUrlEncodedMediaType);
    return Scripting::New<OrvaneWebRequest>(url, "POST", Scripting::New<DownloadHandlerBuffer>(), upload);
}

ScriptRef<OrvaneWebRequest> OrvaneWebRequest::Post(const std::string& url, const WWWForm& form)
{
    ScriptRef<UploadHandler> upload = RawUpload(form.get_data(), nullptr);
    ScriptRef<OrvaneWebRequest> request =
        Scripting::New<OrvaneWebRequest>(url, "POST", Scripting::New<DownloadHandlerBuffer>(), upload);
    // The form's headers go through SetRequestHeader and so meet the same rules as script headers:
    // an illegal name or an empty value raises, and no request is returned.
    for (const auto& [name, value] : form.get_headers())
        request->SetRequestHeader(name, value);
    return request;
}

ScriptRef<OrvaneWebRequest> OrvaneWebRequest::Post(const std::string& url, const Sections& sections,
                                                   const Bytes& boundary)
{
    // The boundary announced here and the one written between the parts must be the same bytes, or
    // the receiver cannot split the body. Both come from the one argument.
    std::string type = "multipart/form-data; boundary=" + TextEncoding::UTF8()->GetString(boundary);
    ScriptRef<UploadHandler> upload = RawUpload(SerializeFormSections(sections, boundary), type.c_str());
    return Scripting::New<OrvaneWebRequest>(url, "POST", Scripting::New<DownloadHandlerBuffer>(), upload);
}

ScriptRef<OrvaneWebRequest> OrvaneWebRequest::Post(const std::string& url, const Fields& fields)
{
    // The fields are escaped while being joined, so their names and values should arrive
    // unescaped.
    ScriptRef<UploadHandler> upload = RawUpload(SerializeSimpleForm(fields), kUrlEncodedMediaType);
    return Scripting::New<OrvaneWebRequest>(url, "POST", Scripting::New<DownloadHandlerBuffer>(), upload);
}

// ---- configuration -----------------------------------------------------------------------

std::string OrvaneWebRequest::get_method()
{
    ::OrvaneWebRequest& native = Native();
    int method = native.GetMethod();
    // Numbers within the table map to a fixed name; any other number means a custom method, whose
    // text the native request holds.
    if (method >= kHttpVerbGET && method <= kHttpVerbHEAD)
        return kVerbs[method];
    return native.GetCustomMethod();
}

void OrvaneWebRequest::set_method(const std::optional<std::string>& method)
{
    // Checked before the native request is touched, so a missing method raises ArgumentException
    // even on a destroyed request.
    if (!method.has_value() || method->empty())
        throw System::ArgumentException("Cannot set a OrvaneWebRequest's method to an empty or null string");
    ::OrvaneWebRequest& native = Native();
    constexpr const char* kSent = "OrvaneWebRequest has already been sent and its request method can no longer be "
                                  "altered";
    RequireModifiable(native, kSent);
    // Upper-casing first makes "get" and "GET" the same standard verb. Custom methods are sent in
    // upper case as well.
    std::string verb = Upper(*method);
    for (int i = kHttpVerbGET; i <= kHttpVerbHEAD; ++i)
    {
        if (verb == kVerbs[i])
        {
            RaiseIfNonZero(native.SetMethod(i));
            return;
        }
    }
    // Reached when no standard verb matched, for example with "PATCH".
    RaiseIfNonZero(native.SetCustomMethod(verb));
}

std::string OrvaneWebRequest::get_url()
{
    return Native().GetUrl();
}

std::string OrvaneWebRequest::CompleteURL(const std::string& url)
{
    // The base's parts: scheme "http", host "localhost".
    static const std::string kScheme = "http";
    static const std::string kHost = "localhost";
    std::string text = url;
    if (text.rfind("//", 0) == 0)
        text = kScheme + ":" + text;
    if (text.rfind("/", 0) == 0)
        text = kScheme + "://" + kHost + text;
    if (StartsWithSchemelessHost(text))
        text = kScheme + "://" + text;
    std::string absolute;
    // The message quotes the URL as the caller gave it, not the completed form.
    if (!URLLoading::ParseAbsoluteURL(text, absolute))
        throw System::UriFormatException("Invalid URI: The format of the URI could not be determined: " + url);
    return absolute;
}

void OrvaneWebRequest::set_url(const std::string& url)
{
    // Completed before the native request is looked at, so a malformed URL is reported first, even
    // if the request was already sent or destroyed.
    std::string absolute = CompleteURL(url);
    ::OrvaneWebRequest& native = Native();
    RequireModifiable(native, "OrvaneWebRequest has already been sent and its URL cannot be altered");
    RaiseIfNonZero(native.SetUrl(absolute));
}

void OrvaneWebRequest::SetRequestHeader(const std::optional<std::string>& name, const std::optional<std::string>& value)
{
    // Missing names and values get messages of their own here. The legality checks below would
    // refuse them too, but with a less exact reason.
    if (!name.has_value() || name->empty())
        throw System::ArgumentException("Cannot set a Request Header with a null or empty name");
    if (!value.has_value() || value->empty())
        throw System::ArgumentException("Cannot set a Request header with a null or empty value");
    if (!IsHeaderNameLegal(name))
        throw System::ArgumentException("Cannot set Request Header " + *name +
                                        " - name contains illegal characters "
                                        "or is not user-overridable");
    if (!IsHeaderValueLegal(value))
        throw System::ArgumentException("Cannot set Request Header - value contains illegal characters");
    ::OrvaneWebRequest& native = Native();
    RequireModifiable(native, "OrvaneWebRequest has already been sent and its request headers cannot be altered");
    // c_str() is valid here because both optionals were shown to hold text above.
    RaiseIfNonZero(native.SetRequestHeader(name->c_str(), value->c_str()));
}

std::optional<std::string> OrvaneWebRequest::GetRequestHeader(const std::string& name)
{
    const std::string* value = Native().GetRequestHeader(name);
    // A header that is not set comes back as no value, so callers can tell it from an empty one.
    // The text is copied out of the native request's storage.
    return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

std::optional<std::string> OrvaneWebRequest::GetResponseHeader(const std::string& name)
{
    const std::string* value = Native().GetResponseHeader(name);
    return value != nullptr ? std::optional<std::string>(*value) : std::nullopt;
}

std::optional<OrvaneWebRequest::Fields> OrvaneWebRequest::GetResponseHeaders()
{
    std::vector<std::string> keys = Native().GetResponseHeaderKeys();
    // No headers at all gives no value instead of an empty list, so callers must test the result
    // before walking it.
    if (keys.empty())
        return std::nullopt;
    Fields headers;
    headers.reserve(keys.size());
    // Each key is looked up separately. A key without a value keeps its place with an empty text,
    // so the list is as long as the key list.
    for (const std::string& key : keys)
        headers.emplace_back(key, GetResponseHeader(key).value_or(""));
    return headers;
}

// ---- sending -----------------------------------------------------------------------------

ScriptRef<AsyncOperation> OrvaneWebRequest::Send()
{
    ::OrvaneWebRequest& native = Native();
    // A request can be sent only once; after Begin has succeeded, a new attempt needs a new
    // object.
    if (!native.IsModifiable())
        throw System::InvalidOperationException(
            "OrvaneWebRequest has already been sent; cannot begin sending the request again");
    // Begin must succeed before the operation is made. If it raises, no operation has been
    // allocated and the caller gets the exception alone.
    RaiseIfNonZero(native.Begin());
    auto* operation = new OrvaneWebRequestAsyncOperation(native);
    return WrapAsyncOperation(operation);
}

// ---- the natives scripts find by name ----------------------------------------------------

namespace
{
MonoString* NewString(const std::string& text)
{
    // The length is passed explicitly, so text containing a zero byte is kept whole.
    return mono_string_new_len(mono_domain_get(), text.data(), text.size());
}

// For arguments that must be present: null raises. OptionalText below is the variant for callers
// that treat null as a missing value.
std::string TextOf(MonoString* text)
{
    if (text == nullptr)
        throw System::ArgumentNullException("value");
    return text->text;
}

// Script calls arrive with a raw object pointer. Calling a member through null would be undefined,
// so it raises the runtime's usual null-reference exception instead.
OrvaneWebRequest& SelfOrRaise(OrvaneWebRequest* self)
{
    if (self == nullptr)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    return *self;
}
} // namespace

// Static functions with the object as first argument, the shape the binder needs. Each checks self
// through SelfOrRaise, then either reuses the public member or goes to the native request where
// the script side has done part of the work itself.
struct OrvaneWebRequestNatives
{
    static void InternalCreate(OrvaneWebRequest* self) { SelfOrRaise(self).InternalCreate(); }
    static void InternalDestroy(OrvaneWebRequest* self) { SelfOrRaise(self).InternalDestroy(); }
    // Starting goes through Send, so the check for a second send and the error codes behave as
    // they do for native callers.
    static MonoObject* InternalBegin(OrvaneWebRequest* self)
    {
        ScriptRef<AsyncOperation> operation = SelfOrRaise(self).Send();
        if (!operation)
            return nullptr;
        // Handed back as a borrowed object the collector keeps until the caller holds it.
        mono_orvane_object_register_new(operation.Get());
        return operation.Get();
    }
    static void InternalAbort(OrvaneWebRequest* self) { SelfOrRaise(self).Abort(); }
    static int InternalGetMethod(OrvaneWebRequest* self) { return SelfOrRaise(self).Native().GetMethod(); }
    // Takes the native verb number, not a name, so none of set_method's mapping happens. The check
    // for a sent request is repeated because that setter is bypassed.
    static void InternalSetMethod(OrvaneWebRequest* self, int method)
    {
        ::OrvaneWebRequest& native = SelfOrRaise(self).Native();
        RequireModifiable(native, "OrvaneWebRequest has already been sent and its request method can no longer be "
                                  "altered");
        RaiseIfNonZero(native.SetMethod(method));
    }
    static MonoString* InternalGetCustomMethod(OrvaneWebRequest* self)
    {
        return NewString(SelfOrRaise(self).Native().GetCustomMethod());
    }
    static void InternalSetCustomMethod(OrvaneWebRequest* self, MonoString* method)
    {
        ::OrvaneWebRequest& native = SelfOrRaise(self).Native();
        RequireModifiable(native, "OrvaneWebRequest has already been sent and its request method can no longer be "
                                  "altered");
        // The text is used as it comes, without the upper-casing that set_method does. A null
        // method raises ArgumentNullException.
        RaiseIfNonZero(native.SetCustomMethod(TextOf(method)));
    }
    static MonoString* InternalGetUrl(OrvaneWebRequest* self) { return NewString(SelfOrRaise(self).get_url()); }
    // The script side has completed the URL already: the native takes it as it comes.
    static void InternalSetUrl(OrvaneWebRequest* self, MonoString* url)
    {
        ::OrvaneWebRequest& native = SelfOrRaise(self).Native();
        RequireModifiable(native, "OrvaneWebRequest has already been sent and its URL cannot be altered");
        RaiseIfNonZero(native.SetUrl(TextOf(url)));
    }
    static MonoArray* InternalGetResponseHeaderKeys(OrvaneWebRequest* self)
    {
        const std::vector<std::string> keys = SelfOrRaise(self).Native().GetResponseHeaderKeys();
        // No keys yields a null array, matching the missing value that GetResponseHeaders returns.
        return keys.empty() ? nullptr : NewScriptStringArray(keys);
    }
    static void InternalSetRequestHeader(OrvaneWebRequest* self, MonoString* name, MonoString* value)
    {
        // Null becomes a missing value, so SetRequestHeader raises its own ArgumentException about
        // the name or value, not TextOf's null-argument error.
        SelfOrRaise(self).SetRequestHeader(OptionalText(name), OptionalText(value));
    }
    static MonoString* GetRequestHeader(OrvaneWebRequest* self, MonoString* name)
    {
        // A null name raises, while a header that is not set returns null.
        return NullableString(SelfOrRaise(self).GetRequestHeader(TextOf(name)));
    }
    static MonoString* GetResponseHeader(OrvaneWebRequest* self, MonoString* name)
    {
        return NullableString(SelfOrRaise(self).GetResponseHeader(TextOf(name)));
    }
    static int InternalGetError(OrvaneWebRequest* self) { return SelfOrRaise(self).Native().GetErrorCode(); }
    static MonoString* get_error(OrvaneWebRequest* self) { return NullableString(SelfOrRaise(self).get_error()); }

    // The state queries and settings: the script object's member on a live request.
    template<auto Member>
    static auto Get(OrvaneWebRequest* self)
    {
        // Each query passed as the template argument yields a separate plain function with that
        // member's return type, so one definition serves all the getters bound in Register.
        return (SelfOrRaise(self).*Member)();
    }
    // The value type is spelled out when binding, as in Set<int, ...>, because it is part of the
    // member pointer's type and of the function the script calls.
    template<class Value, void (OrvaneWebRequest::*Member)(Value)>
    static void Set(OrvaneWebRequest* self, Value value)
    {
        (SelfOrRaise(self).*Member)(value);
    }

    static MonoObject* get_uploadHandler(OrvaneWebRequest* self)
    {
        return Borrowed(SelfOrRaise(self).get_uploadHandler());
    }
    static void set_uploadHandler(OrvaneWebRequest* self, UploadHandler* handler)
    {
        // Wrapping the raw pointer gives the member the reference type it expects. A null handler
        // becomes an empty reference, which detaches the current handler.
        SelfOrRaise(self).set_uploadHandler(ScriptRef<UploadHandler>(handler));
    }
    static MonoObject* get_downloadHandler(OrvaneWebRequest* self)
    {
        return Borrowed(SelfOrRaise(self).get_downloadHandler());
    }
    static void set_downloadHandler(OrvaneWebRequest* self, DownloadHandler* handler)
    {
        SelfOrRaise(self).set_downloadHandler(ScriptRef<DownloadHandler>(handler));
    }

private:
    static std::optional<std::string> OptionalText(const MonoString* text)
    {
        return text != nullptr ? std::optional<std::string>(text->text) : std::nullopt;
    }
    static MonoString* NullableString(const std::optional<std::string>& text)
    {
        return text.has_value() ? NewString(*text) : nullptr;
    }
    // A handler the request holds: the script object itself, which lives as long as its handler.
    template<class T>
    static MonoObject* Borrowed(const ScriptRef<T>& handler)
    {
        return handler.Get();
    }
};

void OrvaneWebRequest::Abort()
{
    Native().Abort();
}

// ---- state -------------------------------------------------------------------------------

std::optional<std::string> OrvaneWebRequest::get_error()
{
    const char* error = Native().GetError();
    // Null from the native request means no error, and is passed on as no value, not as empty
    // text.
    return error != nullptr ? std::optional<std::string>(error) : std::nullopt;
}

bool OrvaneWebRequest::get_isError()
{
    return Native().IsError();
}

bool OrvaneWebRequest::get_isDone()
{
    return Native().IsDone();
}

bool OrvaneWebRequest::get_isModifiable()
{
    // The same condition that RequireModifiable tests, so a caller can ask first and avoid the
    // exception.
    return Native().IsModifiable();
}

long OrvaneWebRequest::get_responseCode()
{
    return Native().GetResponseCode();
}

float OrvaneWebRequest::get_uploadProgress()
{
    return Native().GetUploadProgress();
}

float OrvaneWebRequest::get_downloadProgress()
{
    return Native().GetDownloadProgress();
}

uint64_t OrvaneWebRequest::get_uploadedBytes()
{
    return Native().GetUploadedBytes();
}

uint64_t OrvaneWebRequest::get_downloadedBytes()
{
    return Native().GetDownloadedBytes();
}

int OrvaneWebRequest::get_redirectLimit()
{
    return Native().GetRedirectLimit();
}

void OrvaneWebRequest::set_redirectLimit(int limit)
{
    ::OrvaneWebRequest& native = Native();
    RequireModifiable(native, "OrvaneWebRequest has already been sent and its redirect limit cannot be altered");
    // 128 is the highest value accepted here; 129 raises before the native request is changed.
    if (limit > 128)
        throw System::ArgumentException("Cannot set a redirect limit higher than 128 redirects");
    RaiseIfNonZero(native.SetRedirectLimit(limit));
}

bool OrvaneWebRequest::get_chunkedTransfer()
{
    return Native().GetChunkedTransfer();
}

void OrvaneWebRequest::set_chunkedTransfer(bool chunked)
{
    ::OrvaneWebRequest& native = Native();
    // Tested before the native call, so a late change gets this specific message and not a general
    // error text.
    RequireModifiable(native, "OrvaneWebRequest has already been sent and its chunked transfer encoding setting "
                              "cannot be altered");
    RaiseIfNonZero(native.SetChunkedTransfer(chunked));
}

bool OrvaneWebRequest::get_useHttpContinue()
{
    return Native().GetUseHttpContinue();
}

void OrvaneWebRequest::set_useHttpContinue(bool useContinue)
{
    ::OrvaneWebRequest& native = Native();
    RequireModifiable(native, "OrvaneWebRequest has already been sent and its 100-Continue setting cannot be altered");
    RaiseIfNonZero(native.SetUseHttpContinue(useContinue));
}

ScriptRef<UploadHandler> OrvaneWebRequest::get_uploadHandler()
{
    ::UploadHandler* handler = Native().GetUploadHandler();
    // No handler attached is an ordinary state and returns an empty reference. This differs from
    // the next case, where a native handler exists but its script object is gone, which raises.
    if (handler == nullptr)
        return nullptr;
    MonoObject* object = handler->GetScriptingPtr();
    if (object == nullptr)
        throw System::NullReferenceException("UploadHandler has already been destroyed");
    // The native handler stores its script object under the base type; the cast back relies on
    // that object being an UploadHandler.
    return ScriptRef<UploadHandler>(static_cast<UploadHandler*>(object));
}

void OrvaneWebRequest::set_uploadHandler(const ScriptRef<UploadHandler>& handler)
{
    ::OrvaneWebRequest& native = Native();
    RequireModifiable(native, "OrvaneWebRequest has already been sent; cannot modify the upload handler");
    // An empty reference passes null to the native request. Otherwise the handler's own Native()
    // supplies the pointer.
    RaiseIfNonZero(native.SetUploadHandler(handler ? &handler->Native() : nullptr));
}

ScriptRef<DownloadHandler> OrvaneWebRequest::get_downloadHandler()
{
    ::DownloadHandler* handler = Native().GetDownloadHandler();
    if (handler == nullptr)
        return nullptr;
    MonoObject* object = handler->GetScriptingPtr();
    // As on the upload side, a handler that has lost its script object raises and is not reported
    // as absent.
    if (object == nullptr)
        throw System::NullReferenceException("DownloadHandler has already been destroyed");
    return ScriptRef<DownloadHandler>(static_cast<DownloadHandler*>(object));
}

void OrvaneWebRequest::set_downloadHandler(const ScriptRef<DownloadHandler>& handler)
{
    ::OrvaneWebRequest& native = Native();
    RequireModifiable(native, "OrvaneWebRequest has already been sent; cannot modify the download handler");
    RaiseIfNonZero(native.SetDownloadHandler(handler ? &handler->Native() : nullptr));
}

// ---- forms and header rules --------------------------------------------------------------

OrvaneWebRequest::Bytes OrvaneWebRequest::GenerateBoundary()
{
    return WWWForm::GenerateBoundary();
}

OrvaneWebRequest::Bytes OrvaneWebRequest::SerializeFormSections(const Sections& sections, const Bytes& boundary)
{
    const std::string lineBreak = "\r\n";
    // A size estimate that saves regrowing: each section's data plus 64 bytes for its headers.
    // Longer headers only cost another allocation.
    size_t capacity = 0;
    for (const auto& section : sections)
        if (section)
            capacity += section->get_sectionData().size() + 64;
    Bytes out;
    out.reserve(capacity);
    for (const auto& section : sections)
    {
        // Empty references are skipped here as in the size estimate, so they leave no part in the
        // body.
        if (!section)
            continue;
        const std::string name = section->get_sectionName().value_or("");
        const std::string fileName = section->get_fileName().value_or("");
        const std::string type = section->get_contentType().value_or("");
        std::string header = "Content-Disposition: ";
        header += fileName.empty() ? "form-data" : "file";
        if (!name.empty())
            header += "; name=\"" + QuotedParameter(name) + "\"";
        if (!fileName.empty())
            header += "; filename=\"" + QuotedParameter(fileName) + "\"";
        header += lineBreak;
        // The type is optional. Without one the line is left out entirely, not written with an
        // empty value.
        if (!type.empty())
            header += "Content-Type: " + WithoutLineBreaks(type) + lineBreak;
        // With boundary AB, name n and data v, a part is: line break, "--AB", line break, the
        // Content-Disposition line, an empty line, then v. The line break before the dashes
        // belongs to the delimiter, not to the preceding data.
        Append(out, lineBreak + "--");
        Append(out, boundary);
        Append(out, lineBreak);
        Append(out, header);
        // The header text already ends in a line break, so this one makes the empty line that
        // separates headers from data.
        Append(out, lineBreak);
        Append(out, section->get_sectionData());
    }
    // The closing delimiter has two more dashes after the boundary, "--AB--". It is written even
    // when there are no sections.
    Append(out, lineBreak + "--");
    Append(out, boundary);
    Append(out, "--" + lineBreak);
    return out;
}

OrvaneWebRequest::Bytes OrvaneWebRequest::SerializeSimpleForm(const Fields& fields)
{
    std::string text;
    for (const auto& [key, value] : fields)
    {
        // Testing the text is enough to place the separators, since even an empty key and value
        // add "=" and leave it non-empty from the first field on.
        if (!text.empty())
            text += '&';
        // Escaping both sides keeps the separators unambiguous: key "a b" with value "c&d" gives
        // "a%20b=c%26d".
        text += EscapeDataString(key) + "=" + EscapeDataString(value);
    }
    return Bytes(text.begin(), text.end());
}

// Refuses bytes below firstAllowed and the delete character, 127. Read as unsigned, bytes from 128
// up count as large values and pass, so UTF-8 text is accepted.
bool OrvaneWebRequest::ContainsForbiddenCharacters(const std::string& text, int firstAllowed)
{
    for (unsigned char c : text)
        if (c < firstAllowed || c == 127)
            return true;
    return false;
}

bool OrvaneWebRequest::IsHeaderNameLegal(const std::optional<std::string>& name)
{
    if (!name.has_value() || name->empty())
        return false;
    const std::string lower = Lower(*name);
    // From 33 on, so a space (32) is refused in a name along with the control characters.
    if (ContainsForbiddenCharacters(lower, 33))
        return false;
    for (const char* prefix : kForbiddenHeaderPrefixes)
        if (lower.rfind(prefix, 0) == 0)
            return false;
    for (const char* forbidden : kForbiddenHeaderNames)
        if (lower == forbidden)
            return false;
    return true;
}

bool OrvaneWebRequest::IsHeaderValueLegal(const std::optional<std::string>& value)
{
    if (!value.has_value() || value->empty())
        return false;
    // From 32 on, so spaces are fine in a value, but tabs and line breaks are not. A value
    // therefore cannot start a header line of its own.
    return !ContainsForbiddenCharacters(*value, 32);
}

// Declares the class first and then binds its natives. Each name must match the script side's
// declaration, and a new native needs both a function in OrvaneWebRequestNatives and an entry
// here.
void OrvaneWebRequest::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(image, "OrvaneEngine.Experimental.Networking", "OrvaneWebRequest")
        .Parent(mono_orvane_defaults().objectClass)
        .Sealed()
        .AlsoCppType<OrvaneWebRequest>();
    using Natives = OrvaneWebRequestNatives;
    InternalCallBinder<OrvaneWebRequest*>("OrvaneEngine.Experimental.Networking.OrvaneWebRequest")
        .Instance<&Natives::InternalCreate>("InternalCreate")
        .Instance<&Natives::InternalDestroy>("InternalDestroy")
        .Instance<&Natives::InternalBegin>("InternalBegin")
        .Instance<&Natives::InternalAbort>("InternalAbort")
        .Instance<&Natives::InternalGetMethod>("InternalGetMethod")
        .Instance<&Natives::InternalSetMethod>("InternalSetMethod")
        .Instance<&Natives::InternalGetCustomMethod>("InternalGetCustomMethod")
        .Instance<&Natives::InternalSetCustomMethod>("InternalSetCustomMethod")
        .Instance<&Natives::InternalGetUrl>("InternalGetUrl")
        .Instance<&Natives::InternalSetUrl>("InternalSetUrl")
        .Instance<&Natives::InternalGetResponseHeaderKeys>("InternalGetResponseHeaderKeys")
        .Instance<&Natives::InternalSetRequestHeader>("InternalSetRequestHeader")
        .Instance<&Natives::GetRequestHeader>("GetRequestHeader")
        .Instance<&Natives::GetResponseHeader>("GetResponseHeader")
        .Instance<&Natives::InternalGetError>("InternalGetError")
        .Instance<&Natives::get_error>("get_error")
        .Instance<&Natives::Get<&OrvaneWebRequest::get_isDone>>("get_isDone")
        .Instance<&Natives::Get<&OrvaneWebRequest::get_isError>>("get_isError")
        .Instance<&Natives::Get<&OrvaneWebRequest::get_isModifiable>>("get_isModifiable")
        .Instance<&Natives::Get<&OrvaneWebRequest::get_responseCode>>("get_responseCode")
        .Instance<&Natives::Get<&OrvaneWebRequest::get_uploadProgress>>("get_uploadProgress")
        .Instance<&Natives::Get<&OrvaneWebRequest::get_downloadProgress>>("get_downloadProgress")
        .Instance<&Natives::Get<&OrvaneWebRequest::get_uploadedBytes>>("get_uploadedBytes")
        .Instance<&Natives::Get<&OrvaneWebRequest::get_downloadedBytes>>("get_downloadedBytes")
        .Instance<&Natives::Get<&OrvaneWebRequest::get_redirectLimit>>("get_redirectLimit")
        .Instance<&Natives::Set<int, &OrvaneWebRequest::set_redirectLimit>>("set_redirectLimit")
        .Instance<&Natives::Get<&OrvaneWebRequest::get_chunkedTransfer>>("get_chunkedTransfer")
        .Instance<&Natives::Set<bool, &OrvaneWebRequest::set_chunkedTransfer>>("set_chunkedTransfer")
        .Instance<&Natives::Get<&OrvaneWebRequest::get_useHttpContinue>>("get_useHttpContinue")
        .Instance<&Natives::Set<bool, &OrvaneWebRequest::set_useHttpContinue>>("set_useHttpContinue")
        .Instance<&Natives::get_uploadHandler>("get_uploadHandler")
        .Instance<&Natives::set_uploadHandler>("set_uploadHandler")
        .Instance<&Natives::get_downloadHandler>("get_downloadHandler")
        .Instance<&Natives::set_downloadHandler>("set_downloadHandler");
    // Run from here so that one call to Register also sets up the handlers that requests refer to.
    RegisterWebRequestHandlers();
}
} // namespace OrvaneEngine::Experimental::Networking
