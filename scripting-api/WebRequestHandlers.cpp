/*
 * Ties the upload and download handler objects that scripts hold to the engine's native handlers.
 * A script object keeps its native handler in m_Ptr: a create call makes the handler and points it
 * back at the object, and Dispose or the destructor unbinds and releases it. The constructor of
 * each concrete class picks the native kind, and later reads of native state go through Native(),
 * which raises once the handler is gone. The static GetContent calls start from a finished request
 * and end at the same getters. Free functions then offer these operations to scripts by name, with
 * checks for null and for the wrong class, and RegisterWebRequestHandlers binds them.
 */
#include "scripting-api/WebRequestHandlers.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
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
#include "scripting-api/ScriptString.h"
#include "scripting-api/TextEncoding.h"

#include <cstring>

namespace OrvaneEngine::Experimental::Networking
{
namespace
{
constexpr const char* kNamespace = "OrvaneEngine.Experimental.Networking";
// Only the base class answers with this; UploadHandlerRaw asks its native handler instead.
constexpr const char* kDefaultUploadContentType = "text/plain";

// A null pointer or a zero length gives an empty vector, so the pointer arithmetic runs only on
// real data.
Bytes CopyBytes(const uint8_t* data, size_t length)
{
    return data == nullptr || length == 0 ? Bytes() : Bytes(data, data + length);
}

// Unbinds and releases a script object's native handler and forgets it. Freeing the handle
// may free the script object: only the local is used after it.
template<class Native>
void UnbindAndRelease(Native*& pointer)
{
    // The member is cleared before the unbinding. If that frees the script object, its destructor
    // calls InternalDestroy again, finds null and returns, so the native handler is released once.
    Native* native = pointer;
    pointer = nullptr;
    if (native == nullptr)
        return;
    native->SetScriptingPtr(nullptr);
    native->Release();
}

// A script object whose native handler is of another kind (made by another create call)
// raises instead of being read as the wrong kind.
template<class T>
T& Downcast(::DownloadHandler& native)
{
    // The C++ class of the script object does not settle the native kind: a DownloadHandlerTexture
    // on which InternalCreateString was called holds a DownloadHandlerBuffer. Hence the check at
    // run time.
    T* handler = dynamic_cast<T*>(&native);
    if (handler == nullptr)
        throw System::InvalidOperationException("The download handler's native object is of another kind");
    return *handler;
}
} // namespace

// ---- upload handlers ---------------------------------------------------------------------

UploadHandler::~UploadHandler()
{
    // Does nothing after Dispose, which leaves m_Ptr null.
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
    // Also raised for an object on which no create call has succeeded yet, since m_Ptr starts as
    // null.
    if (m_Ptr == nullptr)
        throw System::NullReferenceException("UploadHandler has already been destroyed");
    return *m_Ptr;
}

void UploadHandler::InternalCreateRaw(const std::optional<Bytes>& data)
{
    // Checked before the release below, so a refused call leaves an earlier handler bound and
    // working.
    if (data.has_value() && data->empty())
        throw System::ArgumentException("Cannot create a data handler without payload data");
    UnbindAndRelease(m_Ptr);
    // m_Ptr is null while the new handler is built, so an exception here leaves the object without
    // a handler, not with a released one.
    m_Ptr = data.has_value() ? new ::UploadHandlerRaw(data->data(), data->size()) : new ::UploadHandlerRaw(nullptr, 0);
    // Sets the back pointer that UnbindAndRelease clears; the two calls must stay paired.
    m_Ptr->SetScriptingPtr(this);
}

UploadHandlerRaw::UploadHandlerRaw(const std::optional<Bytes>& data)
{
    InternalCreateRaw(data);
}

// The result always holds a value: a handler without payload gives an empty array, not nullopt,
// which is what the base class returns.
std::optional<Bytes> UploadHandlerRaw::GetData()
{
    ::UploadHandler& native = Native();
    return CopyBytes(native.GetBytes(), native.GetNumBytesLeft());
}

// Raises after Dispose, as do the other overrides of this class, while the base versions return
// fixed values without touching the native handler.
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

// Takes over the reference a newly made handler starts with; UnbindAndRelease gives it back. The
// argument must not be null. Callers build the new handler before this runs, so if its constructor
// throws, the earlier one stays bound.
void DownloadHandler::Bind(::DownloadHandler* native)
{
    UnbindAndRelease(m_Ptr);
    m_Ptr = native;
    m_Ptr->SetScriptingPtr(this);
}

void DownloadHandler::InternalCreateString()
{
    Bind(new ::DownloadHandlerBuffer());
}

void DownloadHandler::InternalCreateScript()
{
    Bind(new ::DownloadHandlerScript());
}

void DownloadHandler::InternalCreateTexture(bool readable)
{
    // The native constructor takes the opposite flag: readable true is passed as false, and
    // IsNonReadable then reports false.
    Bind(new ::DownloadHandlerTexture(!readable));
}

void DownloadHandler::InternalCreateWebStream(const std::string& url, uint32_t crc)
{
    Bind(new ::DownloadHandlerAssetBundle(url, crc));
}

void DownloadHandler::InternalCreateWebStream(const std::string& url, const OrvaneEngine::Hash128& hash, uint32_t crc)
{
    // The four words are handed over in order. The constructor that takes a version uses this path
    // too: version 5 arrives as the words 0, 0, 0, 5.
    Bind(new ::DownloadHandlerAssetBundle(url, ::Hash128(hash.m_u32_0, hash.m_u32_1, hash.m_u32_2, hash.m_u32_3), crc));
}

void DownloadHandler::InternalDestroy()
{
    UnbindAndRelease(m_Ptr);
}

::DownloadHandler& DownloadHandler::Native() const
{
    // The message is virtual, so a destroyed DownloadHandlerTexture names itself and not the base
    // class.
    if (m_Ptr == nullptr)
        throw System::NullReferenceException(DestroyedMessage());
    return *m_Ptr;
}

// A destroyed handler raises here; it does not count as done or as unfinished.
bool DownloadHandler::get_isDone()
{
    return Native().IsDone();
}

std::string DownloadHandler::GetText()
{
    // GetData is virtual, so a class that overrides only GetData, such as DownloadHandlerTexture,
    // gets its text from here. DownloadHandlerScript does not override it: its text is empty
    // unless a subclass supplies data, and asking for it never reaches the native handler.
    std::optional<Bytes> data = GetData();
    if (!data.has_value() || data->empty())
        return std::string();
    return TextEncoding::UTF8()->GetString(*data);
}

// The checks run in a fixed order: null request, unfinished request, failed request, then the
// handler's class. Only the last gives null instead of raising, and the GetContent callers turn
// that into an InvalidCastException.
template<class T>
T* DownloadHandler::GetCheckedDownloader(OrvaneWebRequest* request)
{
    if (request == nullptr)
        throw System::NullReferenceException("Cannot get content from a null OrvaneWebRequest object");
    if (!request->get_isDone())
        throw System::InvalidOperationException("Cannot get content from an unfinished OrvaneWebRequest object");
    // A request that failed without an error text raises with an empty message.
    if (request->get_isError())
        throw System::InvalidOperationException(request->get_error().value_or(""));
    // A cast from null gives null, so a request without a download handler and one with another
    // class of handler look the same to the caller.
    return dynamic_cast<T*>(request->get_downloadHandler().Get());
}
// The template's body is visible only in this file, so each handler class used with it from
// elsewhere needs an instantiation here; without one the program does not link.
template DownloadHandlerBuffer* DownloadHandler::GetCheckedDownloader<DownloadHandlerBuffer>(OrvaneWebRequest*);
template DownloadHandlerTexture* DownloadHandler::GetCheckedDownloader<DownloadHandlerTexture>(OrvaneWebRequest*);
template DownloadHandlerAssetBundle*
DownloadHandler::GetCheckedDownloader<DownloadHandlerAssetBundle>(OrvaneWebRequest*);

DownloadHandlerBuffer::DownloadHandlerBuffer()
{
    InternalCreateString();
}

std::optional<Bytes> DownloadHandlerBuffer::GetData()
{
    return Native().CopyReceivedBytes();
}

// Decodes straight from the native handler, without the virtual GetData. Before the download ends
// the last character may be cut: of a three-byte character with two bytes received, only those two
// reach the decoder.
std::string DownloadHandlerBuffer::GetText()
{
    return TextEncoding::UTF8()->GetString(Native().CopyReceivedBytes());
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
    InternalCreateScript();
}

DownloadHandlerScript::DownloadHandlerScript(MonoArray* preallocatedBuffer)
{
    // Tested before the native handler is made, so a refused array leaves nothing to release.
    if (preallocatedBuffer == nullptr || mono_array_length(preallocatedBuffer) == 0)
        throw System::ArgumentException("Cannot create a preallocated-buffer DownloadHandlerScript backed by a null "
                                        "or zero-length array");
    InternalCreateScript();
    // Must follow InternalCreateScript, because the call needs a bound native handler of the
    // script kind.
    InternalSetPreallocatedBuffer(preallocatedBuffer);
}

void DownloadHandlerScript::InternalSetPreallocatedBuffer(MonoArray* buffer)
{
    // Raises in two ways: a null-reference exception when no native handler is bound, and an
    // invalid-operation exception when it is of another kind.
    Downcast<::DownloadHandlerScript>(Native()).SetPreallocatedBuffer(buffer);
}

DownloadHandlerTexture::DownloadHandlerTexture(bool readable)
{
    InternalCreateTexture(readable);
}

// These are the bytes as received, not decoded pixels, and they can be read before the download is
// done.
std::optional<Bytes> DownloadHandlerTexture::GetData()
{
    return Native().CopyReceivedBytes();
}

ScriptingObjectPtr DownloadHandlerTexture::get_texture()
{
    // The kind is checked before IsDone, so a handler of the wrong kind raises about its kind even
    // while it is still loading.
    auto& native = Downcast<::DownloadHandlerTexture>(Native());
    if (!native.IsDone())
        throw System::InvalidOperationException("Texture has not yet finished downloading");
    ::Texture2D* texture = native.GetTexture();
    return texture != nullptr ? Scripting::ScriptingWrapperFor(texture) : nullptr;
}

bool DownloadHandlerTexture::IsNonReadableForTests() const
{
    return Downcast<::DownloadHandlerTexture>(Native()).IsNonReadable();
}

// Two tests of completion apply: the request must be done here, and get_texture then asks the
// native handler as well.
ScriptingObjectPtr DownloadHandlerTexture::GetContent(OrvaneWebRequest* request)
{
    DownloadHandlerTexture* handler = GetCheckedDownloader<DownloadHandlerTexture>(request);
    if (handler == nullptr)
        throw System::InvalidCastException("The request's download handler is no DownloadHandlerTexture");
    return handler->get_texture();
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const std::string& url, uint32_t crc)
{
    InternalCreateWebStream(url, crc);
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(const std::string& url, const OrvaneEngine::Hash128& hash,
                                                       uint32_t crc)
{
    InternalCreateWebStream(url, hash, crc);
}

std::optional<Bytes> DownloadHandlerAssetBundle::GetData()
{
    // Raises without touching the native handler, so the answer is the same before, during and
    // after the download, and after Dispose.
    throw System::NotSupportedException("Raw data access is not supported for asset bundles");
}

// Overridden as well because the base version would call GetData and raise with the message about
// raw data.
std::string DownloadHandlerAssetBundle::GetText()
{
    throw System::NotSupportedException("String access is not supported for asset bundles");
}

// Unlike get_texture, this does not ask IsDone: the result is null whenever the native handler has
// no bundle to give.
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

// ---- the natives scripts find by name ----------------------------------------------------

namespace
{
// The functions below receive the script's object as a plain pointer, which may be null, so each
// passes it through this check before using it.
template<class T>
T& SelfOrRaise(T* self)
{
    if (self == nullptr)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    return *self;
}

// Keeps null and empty apart, which InternalCreateRaw relies on: a null array becomes nullopt and
// makes a handler without payload, while an array of length 0 becomes an empty vector and is
// refused.
std::optional<Bytes> BytesOf(MonoArray* array)
{
    if (array == nullptr)
        return std::nullopt;
    const auto* data = reinterpret_cast<const uint8_t*>(mono_array_addr_with_size(array, 1, 0));
    // Copies the elements, so the result does not depend on the script array afterwards.
    return Bytes(data, data + mono_array_length(array));
}

// A new script byte array left to the collector; an empty one for no bytes.
MonoArray* NewByteArray(const std::optional<Bytes>& bytes)
{
    // Nullopt and an empty vector both become an array of length 0, so scripts that ask for data
    // do not get null for lack of bytes.
    const size_t length = bytes.has_value() ? bytes->size() : 0;
    MonoArray* array =
        mono_array_new(mono_domain_get(), mono_class_from_name(mono_get_corlib(), "System", "Byte"), length);
    // The test also guards bytes->data(), which must not be used when the optional holds no value.
    if (length != 0)
        std::memcpy(mono_array_addr_with_size(array, 1, 0), bytes->data(), length);
    return array;
}

// The reference points into the string object and is good only while that object lives; callers
// use it within the same call. An empty url passes, as only null is refused.
const std::string& UrlOrRaise(const MonoString* url)
{
    if (url == nullptr)
        throw System::ArgumentNullException("url");
    return url->text;
}

// Upload handlers.
void UploadHandler_InternalCreateRaw(UploadHandler* self, MonoArray* data)
{
    SelfOrRaise(self).InternalCreateRaw(BytesOf(data));
}
void UploadHandler_InternalDestroy(UploadHandler* self)
{
    SelfOrRaise(self).InternalDestroy();
}
// Takes the base type and reads the native handler directly, not through the virtual GetData, so
// it works whatever the C++ class of the object.
MonoArray* UploadHandlerRaw_InternalGetData(UploadHandler* self)
{
    ::UploadHandler& native = SelfOrRaise(self).Native();
    return NewByteArray(CopyBytes(native.GetBytes(), native.GetNumBytesLeft()));
}
MonoString* UploadHandlerRaw_InternalGetContentType(UploadHandler* self)
{
    return ScriptStringResult(SelfOrRaise(self).Native().GetContentType());
}
void UploadHandlerRaw_InternalSetContentType(UploadHandler* self, MonoString* type)
{
    SelfOrRaise(self).Native().SetContentType(TextOrEmpty(type));
}
float UploadHandlerRaw_InternalGetProgress(UploadHandler* self)
{
    return SelfOrRaise(self).Native().GetProgress();
}

// Download handlers.
void DownloadHandler_InternalCreateString(DownloadHandler* self)
{
    SelfOrRaise(self).InternalCreateString();
}
void DownloadHandler_InternalCreateScript(DownloadHandler* self)
{
    SelfOrRaise(self).InternalCreateScript();
}
void DownloadHandler_InternalCreateTexture(DownloadHandler* self, bool readable)
{
    SelfOrRaise(self).InternalCreateTexture(readable);
}
void DownloadHandler_InternalCreateWebStream(DownloadHandler* self, MonoString* url, uint32_t crc)
{
    // A null url raises before the create method is entered, so an earlier native handler stays
    // bound.
    SelfOrRaise(self).InternalCreateWebStream(UrlOrRaise(url), crc);
}
void DownloadHandler_InternalCreateWebStreamWithHash(DownloadHandler* self, MonoString* url,
                                                     const OrvaneEngine::Hash128& hash, uint32_t crc)
{
    SelfOrRaise(self).InternalCreateWebStream(UrlOrRaise(url), hash, crc);
}
void DownloadHandler_InternalDestroy(DownloadHandler* self)
{
    SelfOrRaise(self).InternalDestroy();
}
bool DownloadHandler_get_isDone(DownloadHandler* self)
{
    return SelfOrRaise(self).get_isDone();
}
// The bytes received so far, for the buffer and texture handlers.
MonoArray* DownloadHandler_InternalGetData(DownloadHandler* self)
{
    // CopyReceivedBytes belongs to the native base class, so no check of the handler's kind is
    // needed.
    return NewByteArray(SelfOrRaise(self).Native().CopyReceivedBytes());
}
MonoString* DownloadHandlerBuffer_InternalGetText(DownloadHandler* self)
{
    return ScriptStringResult(TextEncoding::UTF8()->GetString(SelfOrRaise(self).Native().CopyReceivedBytes()));
}
// Checks the class of the script object, whereas Downcast checks the kind of its native handler.
// Fetching a texture passes both: first this one, then the one inside get_texture.
template<class Handler>
Handler& HandlerOrRaise(DownloadHandler* self, const char* className)
{
    Handler* handler = dynamic_cast<Handler*>(&SelfOrRaise(self));
    if (handler == nullptr)
        throw System::InvalidCastException(std::string("The handler is no ") + className);
    return *handler;
}
void DownloadHandlerScript_InternalSetPreallocatedBuffer(DownloadHandler* self, MonoArray* buffer)
{
    HandlerOrRaise<DownloadHandlerScript>(self, "DownloadHandlerScript").InternalSetPreallocatedBuffer(buffer);
}
MonoObject* DownloadHandlerTexture_InternalGetTexture(DownloadHandler* self)
{
    return HandlerOrRaise<DownloadHandlerTexture>(self, "DownloadHandlerTexture").get_texture();
}
MonoObject* DownloadHandlerAssetBundle_get_assetBundle(DownloadHandler* self)
{
    return HandlerOrRaise<DownloadHandlerAssetBundle>(self, "DownloadHandlerAssetBundle").get_assetBundle();
}
} // namespace

// ---- registration ------------------------------------------------------------------------

void RegisterWebRequestHandlers()
{
    // For the four callbacks, which a script subclass overrides; they have to be registered as
    // virtual for that.
    constexpr uint32_t kVirtual = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_VIRTUAL;
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    MonoClass* object = mono_orvane_defaults().objectClass;
    // The two base classes are registered first, because the classes derived from them need the
    // returned pointer as parent.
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
    // The one concrete download class left unsealed, since scripts derive from it to receive data.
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

    // Gives full names such as OrvaneEngine.Experimental.Networking.UploadHandler.
    const std::string prefix = std::string(kNamespace) + ".";
    InternalCallBinder<UploadHandler*>(prefix + "UploadHandler")
        .Instance<&UploadHandler_InternalCreateRaw>("InternalCreateRaw")
        .Instance<&UploadHandler_InternalDestroy>("InternalDestroy");
    InternalCallBinder<UploadHandler*>(prefix + "UploadHandlerRaw")
        .Instance<&UploadHandlerRaw_InternalGetData>("InternalGetData")
        .Instance<&UploadHandlerRaw_InternalGetContentType>("InternalGetContentType")
        .Instance<&UploadHandlerRaw_InternalSetContentType>("InternalSetContentType")
        .Instance<&UploadHandlerRaw_InternalGetProgress>("InternalGetProgress");
    // The strings are the names scripts look up, so they must stay as they are even if a C++
    // function is renamed. The create call with a hash has a name of its own to keep it apart from
    // the one without.
    InternalCallBinder<DownloadHandler*>(prefix + "DownloadHandler")
        .Instance<&DownloadHandler_InternalCreateString>("InternalCreateString")
        .Instance<&DownloadHandler_InternalCreateScript>("InternalCreateScript")
        .Instance<&DownloadHandler_InternalCreateTexture>("InternalCreateTexture")
        .Instance<&DownloadHandler_InternalCreateWebStream>("InternalCreateWebStream")
        .Instance<&DownloadHandler_InternalCreateWebStreamWithHash>("INTERNAL_CALL_InternalCreateWebStream")
        .Instance<&DownloadHandler_InternalDestroy>("InternalDestroy")
        .Instance<&DownloadHandler_get_isDone>("get_isDone");
    InternalCallBinder<DownloadHandler*>(prefix + "DownloadHandlerBuffer")
        .Instance<&DownloadHandler_InternalGetData>("InternalGetData")
        .Instance<&DownloadHandlerBuffer_InternalGetText>("InternalGetText");
    InternalCallBinder<DownloadHandler*>(prefix + "DownloadHandlerScript")
        .Instance<&DownloadHandlerScript_InternalSetPreallocatedBuffer>("InternalSetPreallocatedBuffer");
    // InternalGetData is the same function as for the buffer class, bound again under this class's
    // name.
    InternalCallBinder<DownloadHandler*>(prefix + "DownloadHandlerTexture")
        .Instance<&DownloadHandlerTexture_InternalGetTexture>("InternalGetTexture")
        .Instance<&DownloadHandler_InternalGetData>("InternalGetData");
    InternalCallBinder<DownloadHandler*>(prefix + "DownloadHandlerAssetBundle")
        .Instance<&DownloadHandlerAssetBundle_get_assetBundle>("get_assetBundle");
}
} // namespace OrvaneEngine::Experimental::Networking
