#include "scripting-api/WWW.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/ExtractAssetBundle.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/WWWCached.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "scripting-api/Debug.h"
#include "scripting-api/WWWForm.h"
#include "scripting-api/WWWTranscoder.h"

#include <strings.h>

namespace OrvaneEngine
{
namespace
{
constexpr const char* kNotDoneMessage = "WWW is not ready downloading yet";
// Key under which the parser files the status line, which has no name of its own.
constexpr const char* kStatusKey = "STATUS";
// In capitals because ParseHTTPHeaderString stores names in upper case; any other spelling would
// not be found.
constexpr const char* kContentTypeKey = "CONTENT-TYPE";
constexpr const char* kCharsetName = "charset";
constexpr const char* kStatusLinePrefix = "HTTP/";

constexpr const char* kWhiteSpace = " \t\r\n\v\f";

// Offset of the first match, or npos. Looking for "charset" in "text/html; Charset=UTF-8" gives
// 11.
size_t FindCaseInsensitive(const std::string& text, const std::string& piece)
{
    if (piece.size() > text.size())
        return std::string::npos;
    for (size_t i = 0; i + piece.size() <= text.size(); ++i)
        if (strncasecmp(text.c_str() + i, piece.c_str(), piece.size()) == 0)
            return i;
    return std::string::npos;
}

::WWW::Headers HeaderMap(const std::vector<std::string>* headers)
{
    ::WWW::Headers map;
    if (headers == nullptr)
        return map;
    // Names sit at even positions, each followed by its value. Testing i + 1 skips a last name
    // without a value, and a repeated name keeps its later value.
    for (size_t i = 0; i + 1 < headers->size(); i += 2)
        map[(*headers)[i]] = (*headers)[i + 1];
    return map;
}

::Hash128 NativeHash(const Hash128& hash)
{
    return ::Hash128(hash.m_u32_0, hash.m_u32_1, hash.m_u32_2, hash.m_u32_3);
}

// Holds the download's partial data in place while it is read.
class PartialDataLock
{
public:
    // The lock lasts as long as this object, so early returns release it too. The download must
    // outlive it.
    explicit PartialDataLock(::WWW& download) : m_Download(download) { m_Download.LockPartialData(); }
    ~PartialDataLock() { m_Download.UnlockPartialData(); }
    // A copy would unlock a second time on destruction.
    PartialDataLock(const PartialDataLock&) = delete;
    PartialDataLock& operator=(const PartialDataLock&) = delete;

private:
    ::WWW& m_Download;
};
} // namespace

// ---- making and ending the native download -----------------------------------------------

WWW::WWW(const std::string& url)
{
    InitWWW(url, nullptr, nullptr);
}

WWW::WWW(const std::string& url, const std::optional<Bytes>& postData)
{
    // No post data and empty post data are different requests to InitWWW: the first passes a null
    // pointer, the second a buffer of length 0.
    InitWWW(url, postData.has_value() ? &*postData : nullptr, nullptr);
}

WWW::WWW(const std::string& url, const std::optional<Bytes>& postData, const Headers& headers)
{
    // Kept in a local because InitWWW receives only a pointer to the list.
    const std::optional<std::vector<std::string>> flat = FlattenedHeadersFrom(headers);
    InitWWW(url, postData.has_value() ? &*postData : nullptr, flat.has_value() ? &*flat : nullptr);
}

WWW::WWW(const std::string&, const std::optional<Bytes>&, const UntypedHeaderTable&)
{
    // InitWWW is not called on this path, so no native download is created.
    Debug::LogError(std::string("This overload is no longer supported: pass the headers as a string-to-string "
                                "dictionary. The download was not started."));
}

WWW::WWW(const std::string& url, const WWWForm& form)
{
    const std::optional<std::vector<std::string>> flat = FlattenedHeadersFrom(form.get_headers());
    // Always passed as a body, even when the form yields no bytes.
    const Bytes data = form.get_data();
    InitWWW(url, &data, flat.has_value() ? &*flat : nullptr);
}

WWW::WWW(const std::string& url, const Hash128& hash, uint32_t crc)
{
    // Bypasses InitWWW: this path creates a WWWCached directly and has no post data or request
    // headers.
    m_Ptr = new WWWCached(url.c_str(), NativeHash(hash), crc);
}

WWW::~WWW()
{
    // Releases the native object without cancelling it first.
    DestroyWWW(false);
}

void WWW::InitWWW(const std::string& url, const Bytes* postData, const std::vector<std::string>* headers)
{
    const void* body = nullptr;
    // -1 stands for no body at all, as opposed to 0 for an empty one.
    int length = -1;
    if (postData != nullptr)
    {
        body = postData->data();
        length = static_cast<int>(postData->size()); // empty: a GET
    }
    m_Ptr = ::WWW::Create(url.c_str(), body, length, HeaderMap(headers), false, ::Hash128(), 0);
}

void WWW::DestroyWWW(bool cancel)
{
    ::WWW* download = m_Ptr;
    // Cleared before anything else, so a second call finds null and returns instead of releasing
    // twice.
    m_Ptr = nullptr;
    if (download == nullptr)
        return;
    // Must come before Release, after which this wrapper no longer holds a claim on the object.
    if (cancel)
        download->Cancel();
    download->Release();
}

ScriptRef<WWW> WWW::LoadFromCacheOrDownload(const std::string& url, int version, uint32_t crc)
{
    // The version becomes the last word of a hash: version 5 is the same request as Hash128(0, 0,
    // 0, 5), and -1 becomes 4294967295.
    return LoadFromCacheOrDownload(url, Hash128(0, 0, 0, static_cast<uint32_t>(version)), crc);
}

ScriptRef<WWW> WWW::LoadFromCacheOrDownload(const std::string& url, const Hash128& hash, uint32_t crc)
{
    return Scripting::New<WWW>(url, hash, crc);
}

ScriptingObjectPtr WWW::GetTextureFromURL(const std::string& url)
{
    ScriptRef<WWW> download = Scripting::New<WWW>(url);
    // Asked for right after creation; nothing here waits for the download to finish.
    return download->get_texture();
}

// Turns the map into one list of alternating names and values, the form HeaderMap reads back: A=1
// and B=2 become A, 1, B, 2. Absent headers stay absent rather than turning into an empty list.
std::optional<std::vector<std::string>> WWW::FlattenedHeadersFrom(const std::optional<Headers>& headers)
{
    if (!headers.has_value())
        return std::nullopt;
    std::vector<std::string> flat;
    flat.reserve(headers->size() * 2);
    for (const auto& [name, value] : *headers)
    {
        flat.push_back(name);
        flat.push_back(value);
    }
    return flat;
}

::WWW& WWW::Native()
{
    // The one place that checks for an ended download. Members should go through Native() rather
    // than m_Ptr, so scripts get an exception instead of a null access.
    if (m_Ptr == nullptr)
        throw System::NullReferenceException(kDisposedMessage);
    return *m_Ptr;
}

bool WWW::IsCachedDownload()
{
    return Native().GetType() == ::WWW::kCachedDownload;
}

// ---- reading the download ----------------------------------------------------------------

bool WWW::get_isDone()
{
    return Native().IsDone();
}

float WWW::get_progress()
{
    return Native().GetProgress();
}

float WWW::get_uploadProgress()
{
    return Native().GetUploadProgress();
}

std::optional<std::string> WWW::get_error()
{
    std::string error = Native().GetError();
    // Scripts test the error for null, so the native empty string is turned into no value.
    if (error.empty())
        return std::nullopt;
    return error;
}

std::string WWW::get_url()
{
    return Native().GetUrl();
}

int WWW::get_bytesDownloaded()
{
    return static_cast<int>(Native().GetSize());
}

int WWW::get_size()
{
    ::WWW& native = Native();
    // Unlike get_bytesDownloaded, reports 0 until the native side says the data can be read.
    return native.HasDownloadedOrMayBlock() ? static_cast<int>(native.GetSize()) : 0;
}

// No value means that access was refused; an empty array means that there is nothing to read yet
// or the body is empty.
std::optional<WWW::Bytes> WWW::get_bytes()
{
    ::WWW& native = Native();
    if (native.GetType() == ::WWW::kCachedDownload)
    {
        ErrorString(WWWCached::kDataAccessError);
        return std::nullopt;
    }
    if (!native.GetError().empty() || native.HasDownloadedOrMayBlock())
    {
        // An error can stand while the body still arrives (an answer of 404 brings one): the
        // bytes so far are copied under the partial-data lock, so the buffer cannot move meanwhile.
        const PartialDataLock lock(native);
        // The pointer and the size must be read under the same lock, or they could describe
        // different states of the buffer.
        const uint8_t* data = native.GetData();
        return data != nullptr ? Bytes(data, data + native.GetSize()) : Bytes();
    }
    return Bytes();
}

std::string WWW::get_text()
{
    if (!get_isDone())
        throw OrvaneException(kNotDoneMessage);
    // A refused read has already been reported by get_bytes, so the text is just empty.
    const std::optional<Bytes> bytes = get_bytes();
    if (!bytes.has_value())
        return std::string();
    return GetTextEncoder()->GetString(*bytes);
}

std::string WWW::get_responseHeadersString()
{
    return Native().GetResponseHeaders();
}

WWW::Headers WWW::get_responseHeaders()
{
    if (!get_isDone())
        throw OrvaneException(kNotDoneMessage);
    // Parsed anew on each call; callers that need several headers should keep the result.
    return ParseHTTPHeaderString(get_responseHeadersString());
}

// Splits raw header text into a map with upper-case names: "Content-Type: text/html" is stored as
// CONTENT-TYPE with the value "text/html". When a name repeats, the last value wins.
WWW::Headers WWW::ParseHTTPHeaderString(const std::optional<std::string>& text)
{
    if (!text.has_value())
        throw System::ArgumentException("The HTTP header text is null.");
    Headers headers;
    const std::string& all = *text;
    size_t at = 0;
    bool first = true;
    while (at < all.size())
    {
        size_t end = all.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = all.size();
        const std::string line = all.substr(at, end - at);
        // Steps over exactly one line break, whether CR LF, a lone CR or a lone LF. At least one
        // character is consumed per break, which guarantees that the loop ends.
        at = end;
        if (at < all.size() && all[at] == '\r')
            ++at;
        if (end < all.size() && all[end] == '\r' && at < all.size() && all[at] == '\n')
            ++at;
        else if (end < all.size() && all[end] == '\n')
            ++at;
        // Only the very first line may be the status line; it is kept whole, for example "HTTP/1.1
        // 200 OK".
        if (first && line.rfind(kStatusLinePrefix, 0) == 0)
        {
            headers[kStatusKey] = line;
            first = false;
            continue;
        }
        first = false;
        // The first colon followed by a space separates name and value, so later ones stay in the
        // value. Lines without that pair, blank ones included, are skipped.
        const size_t colon = line.find(": ");
        if (colon == std::string::npos)
            continue;
        headers[ToUpper(line.substr(0, colon))] = line.substr(colon + 2);
    }
    return headers;
}

std::optional<std::string> WWW::CharsetFromContentType(const std::string& value)
{
    const size_t charset = FindCaseInsensitive(value, kCharsetName);
    if (charset == std::string::npos)
        return std::nullopt;
    // Searching from the charset position passes over equals signs of earlier parameters.
    const size_t equals = value.find('=', charset);
    if (equals == std::string::npos)
        return std::nullopt;
    // Quotes go before the cut at ';', so a quoted name followed by parameters keeps its
    // closing quote.
    std::string name = Trim(value.substr(equals + 1), kWhiteSpace);
    name = Trim(name, "'\"");
    name = Trim(name, kWhiteSpace);
    // Drops later parameters: "utf-8; boundary=x" becomes "utf-8".
    const size_t semicolon = name.find(';');
    if (semicolon != std::string::npos)
        name = name.substr(0, semicolon);
    return name;
}

// Falls back to UTF-8 when the header, its charset or a known encoding of that name is lacking.
// get_text uses the result without a null check, so every path has to return an encoding.
const TextEncoding* WWW::GetTextEncoder()
{
    const Headers headers = get_responseHeaders();
    auto found = headers.find(kContentTypeKey);
    if (found == headers.end())
        return TextEncoding::UTF8();
    const std::optional<std::string> name = CharsetFromContentType(found->second);
    if (!name.has_value())
        return TextEncoding::UTF8();
    if (const TextEncoding* encoding = TextEncoding::GetEncoding(*name))
        return encoding;
    Debug::Log(std::string("Unsupported encoding: '" + *name + "'; the text is read as UTF-8."));
    return TextEncoding::UTF8();
}

// ---- textures, audio and bundles ---------------------------------------------------------

ScriptingObjectPtr WWW::GetTexture(bool markNonReadable)
{
    ::WWW& native = Native();
    // Checked before a texture is created, so a refusal leaves no unused texture behind.
    if (native.GetType() == ::WWW::kCachedDownload)
    {
        ErrorString(WWWCached::kDataAccessError);
        return nullptr;
    }
    ::Texture2D* texture = CreateTextureFromCode();
    if (texture == nullptr)
        return nullptr;
    // Without readable data the loader gets an empty buffer, and the caller still receives a
    // texture object.
    if (native.HasDownloadedOrMayBlock())
        LoadMemoryBufferIntoTexture(*texture, native.GetData(), native.GetSize(), 0, markNonReadable);
    else
        LoadMemoryBufferIntoTexture(*texture, nullptr, 0, 0, markNonReadable);
    return Scripting::ScriptingWrapperFor(texture);
}

void WWW::LoadImageIntoTexture(::Texture2D* texture)
{
    ::WWW& native = Native();
    if (native.GetType() == ::WWW::kCachedDownload)
    {
        ErrorString(WWWCached::kDataAccessError);
        return;
    }
    // Comes before the null check, so a null texture throws only once there is data to load.
    if (!native.HasDownloadedOrMayBlock())
        return;
    if (texture == nullptr)
        throw System::NullReferenceException("texture");
    // The compressed formats would compress.
    const int format = static_cast<int>(texture->GetDataFormat());
    // Formats 10, 11 and 12 pass 2 to the loader; any other format passes 0.
    const int compression = format == 10 || format == 11 || format == 12 ? 2 : 0;
    LoadMemoryBufferIntoTexture(*texture, native.GetData(), native.GetSize(), compression, false);
}

// The first argument is ignored. A missing audio module is reported before the download type is
// looked at.
ScriptingObjectPtr WWW::GetAudioClipInternal(bool, bool stream, bool compressed, int audioType)
{
    ::WWW& native = Native();
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
    {
        ErrorString("No audio module is installed: the download cannot make an audio clip.");
        return nullptr;
    }
    if (native.GetType() == ::WWW::kCachedDownload)
    {
        ErrorString(WWWCached::kDataAccessError);
        return nullptr;
    }
    ::Object* clip = audio->CreateAudioClipFromWWW(native, stream, compressed, audioType);
    return clip != nullptr ? Scripting::ScriptingWrapperFor(clip) : nullptr;
}

ScriptingObjectPtr WWW::get_assetBundle()
{
    // No type check here, so cached downloads are handed to the extraction as well.
    AssetBundle* bundle = ExtractAssetBundle(Native());
    return bundle != nullptr ? Scripting::ScriptingWrapperFor(bundle) : nullptr;
}

int WWW::get_threadPriority()
{
    return Native().GetThreadPriority();
}

void WWW::set_threadPriority(int priority)
{
    Native().SetThreadPriority(priority);
}

// ---- escaping ----------------------------------------------------------------------------

std::optional<std::string> WWW::EscapeURL(const std::optional<std::string>& s, const TextEncoding* e)
{
    if (!s.has_value())
        return std::nullopt;
    // Tested before the encoding, so an empty string stays empty even when e is null.
    if (s->empty())
        return std::string();
    if (e == nullptr)
        return std::nullopt;
    return WWWTranscoder::URLEncode(*s, e);
}

std::optional<std::string> WWW::UnEscapeURL(const std::optional<std::string>& s, const TextEncoding* e)
{
    if (!s.has_value())
        return std::nullopt;
    // Text without % or + has nothing to decode and is returned unchanged, without using the
    // encoding; "a%20b" goes on to the decoder.
    if (s->find_first_of("%+") == std::string::npos)
        return s;
    return WWWTranscoder::URLDecode(*s, e);
}

// Uses the native download directly, without a wrapper. The bytes become the string as they are,
// with no charset lookup, and the result is empty if no data can be read.
std::string WWW::GetURL(const std::string& url)
{
    ::WWW* download = ::WWW::Create(url.c_str(), nullptr, -1, ::WWW::Headers());
    std::string text;
    if (download->HasDownloadedOrMayBlock() && download->GetData() != nullptr)
        text.assign(reinterpret_cast<const char*>(download->GetData()), download->GetSize());
    // Only after the copy above, since the data belongs to the download.
    download->Release();
    return text;
}

void WWW::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    // An already existing managed class is extended; building a new one is only for when the
    // lookup finds none.
    MonoClass* existing = mono_class_from_name(image, "OrvaneEngine", "WWW");
    ManagedClassBuilder builder =
        existing != nullptr ? ManagedClassBuilder(existing) : ManagedClassBuilder(image, "OrvaneEngine", "WWW");
    builder.Parent(mono_orvane_defaults().objectClass).Sealed().AlsoCppType<WWW>();
}
} // namespace OrvaneEngine
