#pragma once
// WWW (script side): a handle on one native download, holding one reference on it. Read the
// result as bytes, text, texture, audio clip or asset bundle; Dispose cancels the transfer.
// After Dispose every member raises a null-reference exception.
#include "Runtime/Export/WWWScriptObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "scripting-api/Hash128.h"
#include "scripting-api/TextEncoding.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Texture2D;

namespace OrvaneEngine
{
class WWWForm;

// The untyped header table of the old constructor: refused, the download never starts.
struct UntypedHeaderTable
{
};

class WWW : public WWWScriptObject
{
public:
    using Bytes = std::vector<uint8_t>;
    using Headers = std::map<std::string, std::string>;

    explicit WWW(const std::string& url);
    WWW(const std::string& url, const std::optional<Bytes>& postData);
    WWW(const std::string& url, const std::optional<Bytes>& postData, const Headers& headers);
    WWW(const std::string& url, const std::optional<Bytes>& postData, const UntypedHeaderTable& headers);
    WWW(const std::string& url, const WWWForm& form);
    // A cached download of an asset bundle.
    WWW(const std::string& url, const Hash128& hash, uint32_t crc);
    // Only releases: the transfer runs on for whoever else holds it.
    ~WWW() override;
    void Dispose() { DestroyWWW(true); }

    static ScriptRef<WWW> LoadFromCacheOrDownload(const std::string& url, int version, uint32_t crc = 0);
    static ScriptRef<WWW> LoadFromCacheOrDownload(const std::string& url, const Hash128& hash, uint32_t crc = 0);
    static ScriptingObjectPtr GetTextureFromURL(const std::string& url);

    bool get_isDone();
    float get_progress();
    float get_uploadProgress();
    std::optional<std::string> get_error();
    std::string get_url();
    int get_bytesDownloaded();
    int get_size();
    // Null for a cached download; empty before completion.
    std::optional<Bytes> get_bytes();
    // Raises OrvaneException before completion.
    std::string get_text();
    std::string get_data() { return get_text(); }
    std::string get_responseHeadersString();
    Headers get_responseHeaders();
    ScriptingObjectPtr get_texture() { return GetTexture(false); }
    ScriptingObjectPtr get_textureNonReadable() { return GetTexture(true); }
    void LoadImageIntoTexture(::Texture2D* texture);
    ScriptingObjectPtr get_audioClip() { return GetAudioClip(true); }
    ScriptingObjectPtr GetAudioClip(bool threeD) { return GetAudioClip(threeD, false); }
    ScriptingObjectPtr GetAudioClip(bool threeD, bool stream) { return GetAudioClip(threeD, stream, 0); }
    ScriptingObjectPtr GetAudioClip(bool threeD, bool stream, int audioType)
    {
        return GetAudioClipInternal(threeD, stream, false, audioType);
    }
    ScriptingObjectPtr GetAudioClipCompressed() { return GetAudioClipCompressed(true); }
    ScriptingObjectPtr GetAudioClipCompressed(bool threeD) { return GetAudioClipCompressed(threeD, 0); }
    ScriptingObjectPtr GetAudioClipCompressed(bool threeD, int audioType)
    {
        return GetAudioClipInternal(threeD, false, true, audioType);
    }
    ScriptingObjectPtr get_oggVorbis() { return nullptr; }
    ScriptingObjectPtr get_assetBundle();
    int get_threadPriority();
    void set_threadPriority(int priority);
    void LoadOrvaneWeb() {}
    static bool get_enforceWebSecurityRestrictions() { return false; }

    static std::optional<std::string> EscapeURL(const std::optional<std::string>& s)
    {
        return EscapeURL(s, TextEncoding::UTF8());
    }
    static std::optional<std::string> EscapeURL(const std::optional<std::string>& s, const TextEncoding* e);
    static std::optional<std::string> UnEscapeURL(const std::optional<std::string>& s)
    {
        return UnEscapeURL(s, TextEncoding::UTF8());
    }
    static std::optional<std::string> UnEscapeURL(const std::optional<std::string>& s, const TextEncoding* e);

    // Raises an argument exception for null. Keys upper-cased; a first status line under STATUS.
    static Headers ParseHTTPHeaderString(const std::optional<std::string>& text);
    static std::optional<std::vector<std::string>> FlattenedHeadersFrom(const std::optional<Headers>& headers);
    // Names and values alternating; a trailing odd name is ignored, a later name wins.
    void InitWWW(const std::string& url, const Bytes* postData, const std::vector<std::string>* headers);
    void DestroyWWW(bool cancel);
    // A blocking-free fetch: the body when it is already there, else empty.
    static std::string GetURL(const std::string& url);
    static const TextEncoding* get_DefaultEncoding() { return TextEncoding::ASCII(); }
    // The charset parameter's value of a Content-Type, as found (not checked as a name).
    static std::optional<std::string> CharsetFromContentType(const std::string& contentType);
    // The charset of the response's Content-Type, else UTF-8.
    const TextEncoding* GetTextEncoder();

    static constexpr const char* kDisposedMessage = "WWW class has already been disposed.";
    static void Register();

private:
    ::WWW& Native();
    bool IsCachedDownload();
    ScriptingObjectPtr GetTexture(bool markNonReadable);
    ScriptingObjectPtr GetAudioClipInternal(bool threeD, bool stream, bool compressed, int audioType);
};
} // namespace OrvaneEngine
