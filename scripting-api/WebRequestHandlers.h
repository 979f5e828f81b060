#pragma once
// The script side of the web request's handlers: each object holds its native handler, which
// holds the object back through a strong handle until Dispose. A script download handler
// derives from DownloadHandlerScript and overrides the four callbacks, which the engine calls
// on the main thread as data arrives.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "scripting-api/Hash128.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class UploadHandler;
class DownloadHandler;
struct MonoArray;

namespace OrvaneEngine::Experimental::Networking
{
class OrvaneWebRequest;
using Bytes = std::vector<uint8_t>;

struct UploadHandler : MonoObject
{
    ~UploadHandler() override;
    void Dispose() { InternalDestroy(); }

    std::optional<Bytes> get_data() { return GetData(); }
    std::string get_contentType() { return GetContentType(); }
    void set_contentType(const std::string& type) { SetContentType(type); }
    float get_progress() { return GetProgress(); }

    virtual std::optional<Bytes> GetData() { return std::nullopt; }
    virtual std::string GetContentType();
    virtual void SetContentType(const std::string&) {}
    virtual float GetProgress() { return 0.5f; }

    // A raw handler bound to this object: null data makes one without payload; an empty array
    // is refused.
    void InternalCreateRaw(const std::optional<Bytes>& data);
    // Unbinds, forgets and releases the native handler.
    void InternalDestroy();
    ::UploadHandler& Native() const;

    ::UploadHandler* m_Ptr = nullptr;
};

struct UploadHandlerRaw : UploadHandler
{
    // Null makes a handler without payload; an empty array is refused.
    explicit UploadHandlerRaw(const std::optional<Bytes>& data);

    std::optional<Bytes> GetData() override;
    std::string GetContentType() override;
    void SetContentType(const std::string& type) override;
    float GetProgress() override;
};

struct DownloadHandler : MonoObject
{
    ~DownloadHandler() override;
    void Dispose() { InternalDestroy(); }

    std::optional<Bytes> get_data() { return GetData(); }
    std::string get_text() { return GetText(); }
    bool get_isDone();

    virtual std::optional<Bytes> GetData() { return std::nullopt; }
    // The data as UTF-8; empty without data.
    virtual std::string GetText();
    // The callbacks the engine calls on a script handler.
    virtual bool ReceiveData(MonoArray* data, int dataLength) { return true; }
    virtual void ReceiveContentLength(int contentLength) {}
    virtual void CompleteContent() {}
    virtual float GetProgress() { return 0.5f; }

    // Each makes a native handler of its kind bound to this object (an earlier one is released).
    void InternalCreateString();
    void InternalCreateScript();
    void InternalCreateTexture(bool readable);
    void InternalCreateWebStream(const std::string& url, uint32_t crc);
    void InternalCreateWebStream(const std::string& url, const OrvaneEngine::Hash128& hash, uint32_t crc);
    void InternalDestroy();
    ::DownloadHandler& Native() const;
    // The message of the null-reference exception of a destroyed handler of this class.
    virtual const char* DestroyedMessage() const { return "DownloadHandler has already been destroyed"; }

    // The request's download handler, once it is done without error.
    template<class T>
    static T* GetCheckedDownloader(OrvaneWebRequest* request);

    ::DownloadHandler* m_Ptr = nullptr;

private:
    void Bind(::DownloadHandler* native);
};

struct DownloadHandlerBuffer : DownloadHandler
{
    DownloadHandlerBuffer();
    std::optional<Bytes> GetData() override;
    std::string GetText() override;
    static std::string GetContent(OrvaneWebRequest* request);
};

struct DownloadHandlerScript : DownloadHandler
{
    DownloadHandlerScript();
    // ReceiveData gets this array for every chunk; null or empty is refused.
    explicit DownloadHandlerScript(MonoArray* preallocatedBuffer);
    void InternalSetPreallocatedBuffer(MonoArray* buffer);
    const char* DestroyedMessage() const override { return "DownloadHandlerScript has already been destroyed"; }
};

struct DownloadHandlerTexture : DownloadHandler
{
    DownloadHandlerTexture() : DownloadHandlerTexture(true) {}
    explicit DownloadHandlerTexture(bool readable);
    const char* DestroyedMessage() const override { return "DownloadHandlerTexture has already been destroyed"; }
    std::optional<Bytes> GetData() override;
    // Raises before done; null when the bytes were no image.
    ScriptingObjectPtr get_texture();
    bool IsNonReadableForTests() const;
    static ScriptingObjectPtr GetContent(OrvaneWebRequest* request);
};

// A bundle decoded while it downloads; it has no raw data or text.
struct DownloadHandlerAssetBundle : DownloadHandler
{
    DownloadHandlerAssetBundle(const std::string& url, uint32_t crc);
    DownloadHandlerAssetBundle(const std::string& url, uint32_t version, uint32_t crc)
        : DownloadHandlerAssetBundle(url, OrvaneEngine::Hash128(0, 0, 0, version), crc)
    {
    }
    DownloadHandlerAssetBundle(const std::string& url, const OrvaneEngine::Hash128& hash, uint32_t crc);
    const char* DestroyedMessage() const override { return "DownloadHandlerAssetBundle has already been destroyed"; }
    std::optional<Bytes> GetData() override;
    std::string GetText() override;
    // The script object of the bundle; null when the download or the decoding failed.
    ScriptingObjectPtr get_assetBundle();
    static ScriptingObjectPtr GetContent(OrvaneWebRequest* request);
};

// The classes of the handlers and their script callbacks.
void RegisterWebRequestHandlers();
} // namespace OrvaneEngine::Experimental::Networking
