#include "scripting-api/WebRequestHandlers.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandlerAssetBundle.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandlerScript.h"
#include "Runtime/WebRequest/UploadHandler/UploadHandler.h"
#include "scripting-api/OrvaneWebRequest.h"
#include "scripting-api/TextEncoding.h"

#include <cstring>

namespace OrvaneEngine::Experimental::Networking
{
namespace
{
constexpr const char* kNamespace = "OrvaneEngine.Experimental.Networking";
constexpr const char* kDefaultUploadContentType = "text/plain";

Bytes CopyBytes(const uint8_t* data, size_t length)
{
    return data == nullptr || length == 0 ? Bytes() : Bytes(data, data + length);
}

// Unbinds and releases a script object's native handler and forgets it. Freeing the handle
// may free the script object: only the local is used after it.
template<class Native>
void UnbindAndRelease(Native*& pointer)
{
    Native* native = pointer;
    pointer = nullptr;
    if (native == nullptr)
        return;
    native->SetScriptingPtr(nullptr);
    native->Release();
}

template<class T>
T& Downcast(::DownloadHandler& native)
{
    return static_cast<T&>(native);
}
} // namespace

// ---- upload handlers ---------------------------------------------------------------------

UploadHandler::~UploadHandler()
{
    InternalDestroy();
}

std::string UploadHandler::GetContentType()
{
    return kDefaultUploadContentType;
}

void UploadHandler::InternalDestroy()
{
    UnbindAndRelease(m_Ptr);
}

::UploadHandler& UploadHandler::Native() const
{
    if (m_Ptr == nullptr)
        throw System::NullReferenceException("UploadHandler has already been destroyed");
    return *m_Ptr;
}

UploadHandlerRaw::UploadHandlerRaw(const std::optional<Bytes>& data)
{
    if (data.has_value() && data->empty())
        throw System::ArgumentException("Cannot create a data handler without payload data");
    m_Ptr = data.has_value() ? new ::UploadHandlerRaw(data->data(), data->size()) : new ::UploadHandlerRaw(nullptr, 0);
    m_Ptr->SetScriptingPtr(this);
}

std::optional<Bytes> UploadHandlerRaw::GetData()
{
    ::UploadHandler& native = Native();
    return CopyBytes(native.GetBytes(), native.GetNumBytesLeft());
}

std::string UploadHandlerRaw::GetContentType()
{
    return Native().GetContentType();
}

void UploadHandlerRaw::SetContentType(const std::string& type)
{
    Native().SetContentType(type);
}

float UploadHandlerRaw::GetProgress()
{
    return Native().GetProgress();
}

// ---- download handlers -------------------------------------------------------------------

DownloadHandler::~DownloadHandler()
{
    InternalDestroy();
}

void DownloadHandler::InternalDestroy()
{
    UnbindAndRelease(m_Ptr);
}

::DownloadHandler& DownloadHandler::Native() const
{
    if (m_Ptr == nullptr)
        throw System::NullReferenceException(DestroyedMessage());
    return *m_Ptr;
}

bool DownloadHandler::get_isDone()
{
    return Native().IsDone();
}

std::string DownloadHandler::GetText()
{
    std::optional<Bytes> data = GetData();
    if (!data.has_value() || data->empty())
        return std::string();
    return TextEncoding::UTF8()->GetString(*data);
}

template<class T>
T* DownloadHandler::GetCheckedDownloader(OrvaneWebRequest* request)
{
    if (request == nullptr)
        throw System::NullReferenceException("Cannot get content from a null OrvaneWebRequest object");
    if (!request->get_isDone())
        throw System::InvalidOperationException("Cannot get content from an unfinished OrvaneWebRequest object");
    if (request->get_isError())
        throw System::InvalidOperationException(request->get_error().value_or(""));
    return dynamic_cast<T*>(request->get_downloadHandler().Get());
}
template DownloadHandlerBuffer* DownloadHandler::GetCheckedDownloader<DownloadHandlerBuffer>(OrvaneWebRequest*);
template DownloadHandlerTexture* DownloadHandler::GetCheckedDownloader<DownloadHandlerTexture>(OrvaneWebRequest*);
template DownloadHandlerAssetBundle*
DownloadHandler::GetCheckedDownloader<DownloadHandlerAssetBundle>(OrvaneWebRequest*);

DownloadHandlerBuffer::DownloadHandlerBuffer()
{
    m_Ptr = new ::DownloadHandlerBuffer();
    m_Ptr->SetScriptingPtr(this);
}

std::optional<Bytes> DownloadHandlerBuffer::GetData()
{
    ::DownloadHandler& native = Native();
    return CopyBytes(native.GetBytes(), native.GetLength());
}

std::string DownloadHandlerBuffer::GetText()
{
    ::DownloadHandler& native = Native();
    return TextEncoding::UTF8()->GetString(native.GetBytes(), native.GetLength());
}

std::string DownloadHandlerBuffer::GetContent(OrvaneWebRequest* request)
{
    DownloadHandlerBuffer* handler = GetCheckedDownloader<DownloadHandlerBuffer>(request);
    if (handler == nullptr)
        throw System::InvalidCastException("The request's download handler is no DownloadHandlerBuffer");
    return handler->get_text();
}

DownloadHandlerScript::DownloadHandlerScript()
{
    m_Ptr = new ::DownloadHandlerScript();
    m_Ptr->SetScriptingPtr(this);
}

DownloadHandlerScript::DownloadHandlerScript(MonoArray* preallocatedBuffer)
{
    if (preallocatedBuffer == nullptr || mono_array_length(preallocatedBuffer) == 0)
        throw System::ArgumentException("Cannot create a preallocated-buffer DownloadHandlerScript backed by a null "
                                        "or zero-length array");
    auto* native = new ::DownloadHandlerScript();
    m_Ptr = native;
    m_Ptr->SetScriptingPtr(this);
    native->SetPreallocatedBuffer(preallocatedBuffer);
}

DownloadHandlerTexture::DownloadHandlerTexture(bool readable)
{
    m_Ptr = new ::DownloadHandlerTexture(!readable);
    m_Ptr->SetScriptingPtr(this);
}

std::optional<Bytes> DownloadHandlerTexture::GetData()
{
    ::DownloadHandler& native = Native();
    return CopyBytes(native.GetBytes(), native.GetLength());
}

ScriptingObjectPtr DownloadHandlerTexture::get_texture()
{
    auto& native = Downcast<::DownloadHandlerTexture>(Native());
    if (!native.IsDone())
        throw System::InvalidOperationException("Texture has not yet finished downloading");
    ::Texture2D* texture = native.GetTexture();
    return texture != nullptr ? Scripting::ScriptingWrapperFor(texture) : nullptr;
}

bool DownloadHandlerTexture::IsNonReadableForTests() const
{
    return static_cast<::DownloadHandlerTexture&>(Native()).IsNonReadable();
}

ScriptingObjectPtr DownloadHandlerTexture::GetContent(OrvaneWebRequest* request)
{
    DownloadHandlerTexture* handler = GetCheckedDownloader<DownloadHandlerTexture>(request);
    if (handler == nullptr)
        throw System::InvalidCastException("The request's download handler is no DownloadHandlerTexture");
    return handler->get_texture();
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const std::string& url, uint32_t crc)
{
    m_Ptr = new ::DownloadHandlerAssetBundle(url, crc);
    m_Ptr->SetScriptingPtr(this);
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const std::string& url, const OrvaneEngine::Hash128& hash,
                                                       uint32_t crc)
{
    m_Ptr =
        new ::DownloadHandlerAssetBundle(url, ::Hash128(hash.m_u32_0, hash.m_u32_1, hash.m_u32_2, hash.m_u32_3), crc);
    m_Ptr->SetScriptingPtr(this);
}

std::optional<Bytes> DownloadHandlerAssetBundle::GetData()
{
    throw System::NotSupportedException("Raw data access is not supported for asset bundles");
}

std::string DownloadHandlerAssetBundle::GetText()
{
    throw System::NotSupportedException("String access is not supported for asset bundles");
}

ScriptingObjectPtr DownloadHandlerAssetBundle::get_assetBundle()
{
    ::AssetBundle* bundle = Downcast<::DownloadHandlerAssetBundle>(Native()).GetAssetBundle();
    return bundle != nullptr ? Scripting::ScriptingWrapperFor(bundle) : nullptr;
}

ScriptingObjectPtr DownloadHandlerAssetBundle::GetContent(OrvaneWebRequest* request)
{
    DownloadHandlerAssetBundle* handler = GetCheckedDownloader<DownloadHandlerAssetBundle>(request);
    if (handler == nullptr)
        throw System::InvalidCastException("The request's download handler is no DownloadHandlerAssetBundle");
    return handler->get_assetBundle();
}

// ---- registration ------------------------------------------------------------------------

void RegisterWebRequestHandlers()
{
    constexpr uint32_t kVirtual = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL;
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    MonoClass* object = mono_orvane_defaults().objectClass;
    MonoClass* upload = ManagedClassBuilder(image, kNamespace, "UploadHandler")
                            .Parent(object)
                            .AlsoCppType<UploadHandler>()
                            .Method<&UploadHandler::Dispose>("Dispose");
    ManagedClassBuilder(image, kNamespace, "UploadHandlerRaw").Parent(upload).Sealed().AlsoCppType<UploadHandlerRaw>();
    MonoClass* download = ManagedClassBuilder(image, kNamespace, "DownloadHandler")
                              .Parent(object)
                              .AlsoCppType<DownloadHandler>()
                              .Method<&DownloadHandler::Dispose>("Dispose")
                              .Method<&DownloadHandler::ReceiveData>("ReceiveData", kVirtual)
                              .Method<&DownloadHandler::GetProgress>("GetProgress", kVirtual)
                              .Method<&DownloadHandler::ReceiveContentLength>("ReceiveContentLength", kVirtual)
                              .Method<&DownloadHandler::CompleteContent>("CompleteContent", kVirtual);
    ManagedClassBuilder(image, kNamespace, "DownloadHandlerBuffer")
        .Parent(download)
        .Sealed()
        .AlsoCppType<DownloadHandlerBuffer>();
    ManagedClassBuilder(image, kNamespace, "DownloadHandlerScript")
        .Parent(download)
        .AlsoCppType<DownloadHandlerScript>();
    ManagedClassBuilder(image, kNamespace, "DownloadHandlerTexture")
        .Parent(download)
        .Sealed()
        .AlsoCppType<DownloadHandlerTexture>();
    ManagedClassBuilder(image, kNamespace, "DownloadHandlerAssetBundle")
        .Parent(download)
        .Sealed()
        .AlsoCppType<DownloadHandlerAssetBundle>();
}
} // namespace OrvaneEngine::Experimental::Networking
