/*
 * Declares the script-side object that stands for one native web request, reached through the
 * single pointer m_Ptr. The static factories and the constructors produce a request, the setters
 * adjust it, and the getters report on it. Short overloads in the header only fill in a default
 * and pass on to the fuller one: a texture that is not readable, a crc of 0, a freshly generated
 * boundary. The two flags about disposing handlers live in this object and not in the native
 * request.
 */
#pragma once
// OrvaneWebRequest (script side): one native web request, configured until Send and read
// after. Header names and values are checked here before the native rules apply; relative
// URLs are completed from "http://localhost/". After Dispose every member raises a
// null-reference exception.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Hash128.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The native class has the same name as the script class but sits in the global namespace. Inside
// the namespace below, the plain name means the script class, so the native one must be written
// with leading colons.
class OrvaneWebRequest;

namespace OrvaneEngine
{
class WWWForm;
}

namespace OrvaneEngine::Experimental::Networking
{
struct UploadHandler;
struct DownloadHandler;
struct IMultipartFormSection;

class OrvaneWebRequest : public MonoObject
{
public:
    using Bytes = std::vector<uint8_t>;
    // Name-value pairs in their order.
    using Fields = std::vector<std::pair<std::string, std::string>>;
    using Sections = std::vector<ScriptRef<IMultipartFormSection>>;

    static constexpr const char* kDefaultBaseURL = "http://localhost/";
    static constexpr const char* kUrlEncodedMediaType = "application/x-www-form-urlencoded";

    OrvaneWebRequest();
    // Marked explicit so that a string never turns silently into a request.
    explicit OrvaneWebRequest(const std::string& url);
    OrvaneWebRequest(const std::string& url, const std::string& method);
    OrvaneWebRequest(const std::string& url, const std::string& method, const ScriptRef<DownloadHandler>& download,
                     const ScriptRef<UploadHandler>& upload);
    // The finaliser: only the request goes, its handlers have finalisers of their own.
    ~OrvaneWebRequest() override;

    static ScriptRef<OrvaneWebRequest> Get(const std::string& url);
    static ScriptRef<OrvaneWebRequest> Delete(const std::string& url);
    static ScriptRef<OrvaneWebRequest> Head(const std::string& url);
    static ScriptRef<OrvaneWebRequest> GetTexture(const std::string& url) { return GetTexture(url, false); }
    static ScriptRef<OrvaneWebRequest> GetTexture(const std::string& url, bool readable);
    // The meaning of the second argument depends on how many there are: GetAssetBundle(url, 5)
    // passes 5 as the crc, while GetAssetBundle(url, 5, 7) passes 5 as the version and 7 as the
    // crc.
    static ScriptRef<OrvaneWebRequest> GetAssetBundle(const std::string& url) { return GetAssetBundle(url, 0u); }
    static ScriptRef<OrvaneWebRequest> GetAssetBundle(const std::string& url, uint32_t crc);
    static ScriptRef<OrvaneWebRequest> GetAssetBundle(const std::string& url, uint32_t version, uint32_t crc);
    static ScriptRef<OrvaneWebRequest> GetAssetBundle(const std::string& url, const Hash128& hash, uint32_t crc);
    // The optional keeps having no data at all apart from an empty byte vector, a difference the
    // text overload cannot express.
    static ScriptRef<OrvaneWebRequest> Put(const std::string& url, const std::optional<Bytes>& data);
    static ScriptRef<OrvaneWebRequest> Put(const std::string& url, const std::string& text);
    static ScriptRef<OrvaneWebRequest> Post(const std::string& url, const std::string& text);
    static ScriptRef<OrvaneWebRequest> Post(const std::string& url, const WWWForm& form);
    static ScriptRef<OrvaneWebRequest> Post(const std::string& url, const Sections& sections)
    {
        return Post(url, sections, GenerateBoundary());
    }
    static ScriptRef<OrvaneWebRequest> Post(const std::string& url, const Sections& sections, const Bytes& boundary);
    // Fields is a vector of pairs, so a name may occur twice, which a map would not keep.
    static ScriptRef<OrvaneWebRequest> Post(const std::string& url, const Fields& fields);

    std::string get_method();
    void set_method(const std::optional<std::string>& method);
    std::string get_url();
    void set_url(const std::string& url);
    // Both arguments may be absent; they have the type that IsHeaderNameLegal and
    // IsHeaderValueLegal take, so an absent value can be handed to those checks as it is.
    void SetRequestHeader(const std::optional<std::string>& name, const std::optional<std::string>& value);
    // An absent result is distinct from a header whose value is an empty string.
    std::optional<std::string> GetRequestHeader(const std::string& name);
    std::optional<std::string> GetResponseHeader(const std::string& name);
    // Null before the answer or for one without headers.
    std::optional<Fields> GetResponseHeaders();

    // The operation a coroutine can yield; it completes with the request.
    ScriptRef<AsyncOperation> Send();
    void Abort();
    void Dispose();

    // These four accessors read and write only the flags in this object and do not touch m_Ptr.
    bool get_disposeDownloadHandlerOnDispose() const { return m_DisposeDownloadHandlerOnDispose; }
    void set_disposeDownloadHandlerOnDispose(bool value) { m_DisposeDownloadHandlerOnDispose = value; }
    bool get_disposeUploadHandlerOnDispose() const { return m_DisposeUploadHandlerOnDispose; }
    void set_disposeUploadHandlerOnDispose(bool value) { m_DisposeUploadHandlerOnDispose = value; }

    std::optional<std::string> get_error();
    bool get_isError();
    bool get_isDone();
    bool get_isModifiable();
    long get_responseCode();
    float get_uploadProgress();
    float get_downloadProgress();
    uint64_t get_uploadedBytes();
    uint64_t get_downloadedBytes();
    int get_redirectLimit();
    void set_redirectLimit(int limit);
    bool get_chunkedTransfer();
    void set_chunkedTransfer(bool chunked);
    bool get_useHttpContinue();
    void set_useHttpContinue(bool useContinue);
    ScriptRef<UploadHandler> get_uploadHandler();
    void set_uploadHandler(const ScriptRef<UploadHandler>& handler);
    ScriptRef<DownloadHandler> get_downloadHandler();
    void set_downloadHandler(const ScriptRef<DownloadHandler>& handler);

    static Bytes GenerateBoundary();
    static Bytes SerializeFormSections(const Sections& sections, const Bytes& boundary);
    static Bytes SerializeSimpleForm(const Fields& fields);
    static bool IsHeaderNameLegal(const std::optional<std::string>& name);
    static bool IsHeaderValueLegal(const std::optional<std::string>& value);
    static bool ContainsForbiddenCharacters(const std::string& text, int firstAllowed);
    // The URL as it is stored: completed from the default base, then parsed.
    static std::string CompleteURL(const std::string& url);

    ::OrvaneWebRequest* GetNativeForTests() const { return m_Ptr; }
    static void Register();

private:
    // The friend struct can reach m_Ptr and the private create and destroy calls, which are closed
    // to other outside code.
    friend struct OrvaneWebRequestNatives;
    ::OrvaneWebRequest& Native();
    void InternalCreate();
    void InternalDestroy();

    ::OrvaneWebRequest* m_Ptr = nullptr;
    // Both flags start as true, so a script that wants to keep a handler beyond the request has to
    // clear the matching flag before it calls Dispose.
    bool m_DisposeDownloadHandlerOnDispose = true;
    bool m_DisposeUploadHandlerOnDispose = true;
};
} // namespace OrvaneEngine::Experimental::Networking
