/*
 * Gives scripts and C++ callers one route to asset bundles and their manifests. The free functions
 * take script strings, arrays and wrappers, find the native object behind a wrapper and turn
 * native results back into wrappers, script arrays or raw operations. The public methods check
 * arguments where needed, make script strings and call those same functions, then put the result
 * in a typed handle. Register binds the free functions to the script classes as internal calls, so
 * a change in one of them reaches both kinds of caller.
 */
#include "scripting-api/AssetBundleRef.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromSources.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/AssetBundles/AssetBundleScripting.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Resources.h"
#include "scripting-api/ScriptString.h"

#include <vector>

namespace
{
using OrvaneEngine::ObjectArrayOf;

constexpr const char* kNullNameMessage = "The input asset name cannot be null.";
constexpr const char* kEmptyNameMessage = "The input asset name cannot be empty.";
constexpr const char* kNullTypeMessage = "The input type cannot be null.";

// The downcast is unchecked: Native has to be the native class that belongs to the wrapper's
// script class, as AssetBundle does for an AssetBundle wrapper. In this unnamed namespace the
// plain names Object and AssetBundle mean the native classes, while the script wrappers are
// written with OrvaneEngine:: in front.
template<class Native>
Native& NativeOrRaise(const OrvaneEngine::Object* wrapper)
{
    return static_cast<Native&>(OrvaneEngine::ObjectRefBase::NativeObjectOrRaise(wrapper));
}

MonoObject* WrapperOf(Object* object)
{
    // A load that found nothing arrives as null and is handed on as null, without asking for a
    // wrapper.
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

// Shared by the four loads that take a name from the caller. The order decides which error is
// seen: with both name and type null, the one for the name is raised.
void CheckNameAndType(const char* name, MonoObject* type)
{
    // This has to come before the empty test, which reads name[0]. The code relies on the raise
    // calls leaving the function instead of returning.
    if (name == nullptr)
        Scripting::RaiseNullException("%s", kNullNameMessage);
    if (name[0] == '\0')
        Scripting::RaiseArgumentException("%s", kEmptyNameMessage);
    if (type == nullptr)
        Scripting::RaiseNullException("%s", kNullTypeMessage);
}

// Copies native strings into a new script array in the same order. An empty vector gives an array
// of length zero, not null, so callers can loop over the result without a null test.
ScriptRef<MonoArray> StringArrayOf(const std::vector<OrvaneStr>& texts)
{
    // The element size is that of a pointer, because the array holds references to strings and not
    // their characters.
    ScriptingArrayPtr array = scripting_array_new(mono_orvane_defaults().stringClass, static_cast<int>(sizeof(void*)),
                                                  static_cast<intptr_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
    {
        // The text is taken through c_str, so it ends at the first zero character; the copy then
        // supplies the pointer and the length that the next call wants.
        const std::string text(texts[i].c_str());
        Scripting::SetScriptingArrayStringElementImpl(array, static_cast<intptr_t>(i),
                                                      mono_string_new_len(mono_domain_get(), text.data(), text.size()));
    }
    return ScriptRef<MonoArray>(array);
}

// Passes the operation's reference on to the handle. A null operation gives a null request, which
// is how a null byte array ends up as no request at all.
ScriptRef<OrvaneEngine::AssetBundleCreateRequest> CreateRequestOf(AssetBundleLoadFromAsyncOperation* operation)
{
    return OrvaneEngine::WrapAsyncOperation<OrvaneEngine::AssetBundleCreateRequest>(operation);
}

// ---- Loading ----

MonoObject* AssetBundle_LoadFromFile(MonoString* path, uint32_t crc, uint64_t offset)
{
    // A null script string is replaced by an empty path before the loader sees it, so the pointer
    // is not dereferenced.
    return WrapperOf(LoadAssetBundleFromFile(path != nullptr ? path->text : std::string(), crc, offset));
}

// The creator's reference goes to the request; the work keeps its own.
AssetBundleLoadFromAsyncOperation* AssetBundle_LoadFromFileAsync(MonoString* path, uint32_t crc, uint64_t offset)
{
    auto* operation =
        new AssetBundleLoadFromFileAsyncOperation(path != nullptr ? path->text : std::string(), crc, offset);
    // The constructor is only given the arguments; Execute is called here, before the operation is
    // returned, so the caller receives one that has been set going.
    operation->Execute();
    return operation;
}

MonoObject* AssetBundle_LoadFromMemory(MonoArray* binary, uint32_t crc)
{
    // Tested before the array's data and length are read; the loader is not called for a null
    // array.
    if (binary == nullptr)
        return nullptr;
    // The element count is passed as the byte count, which holds for arrays with one-byte
    // elements.
    return WrapperOf(LoadAssetBundleFromMemory(binary->data.get(), static_cast<unsigned long>(binary->length), crc));
}

// The bytes are taken at the call: the script may reuse its array at once.
AssetBundleLoadFromAsyncOperation* AssetBundle_LoadFromMemoryAsync(MonoArray* binary, uint32_t crc)
{
    if (binary == nullptr)
        return nullptr;
    auto* operation = new AssetBundleLoadFromMemoryAsyncOperation(crc);
    // The data goes to Execute and not to the constructor, which takes just the crc.
    operation->Execute(binary->data.get(), static_cast<unsigned long>(binary->length));
    return operation;
}

// ---- Contents ----

MonoObject* AssetBundle_get_mainAsset(OrvaneEngine::Object* self)
{
    return WrapperOf(AssetBundleScripting::GetMainAsset(NativeOrRaise<AssetBundle>(self)));
}

bool AssetBundle_Contains(OrvaneEngine::Object* self, MonoString* name)
{
    // A null name is looked up as an empty string here, unlike in the loads, where the public
    // methods raise for it.
    return AssetBundleScripting::Contains(NativeOrRaise<AssetBundle>(self), name != nullptr ? name->text : "");
}

// Reads name->text directly, so name must not be null. AssetBundleRef::LoadAsset ensures this with
// CheckNameAndType before it calls; a new C++ caller has to do the same. The same precondition
// holds for the three other _Internal loads below.
MonoObject* AssetBundle_LoadAsset_Internal(OrvaneEngine::Object* self, MonoString* name, MonoObject* type)
{
    // Resolving the bundle in its own statement puts a bad handle's exception ahead of any use of
    // the name or type. Inside the call below, the order of evaluating the arguments would not be
    // fixed.
    AssetBundle& bundle = NativeOrRaise<AssetBundle>(self);
    return WrapperOf(
        AssetBundleScripting::LoadAsset(bundle, name->text, scripting_class_from_systemtypeinstance(type)));
}

AssetBundleLoadAssetOperation* AssetBundle_LoadAssetAsync_Internal(OrvaneEngine::Object* self, MonoString* name,
                                                                   MonoObject* type)
{
    AssetBundle& bundle = NativeOrRaise<AssetBundle>(self);
    // The raw operation is returned with a reference that WrapAsyncOperation takes over without
    // adding one. A caller that doesn't wrap it has to release it.
    return AssetBundleScripting::LoadAssetAsync(bundle, name->text, scripting_class_from_systemtypeinstance(type));
}

MonoArray* AssetBundle_LoadAssetWithSubAssets_Internal(OrvaneEngine::Object* self, MonoString* name, MonoObject* type)
{
    AssetBundle& bundle = NativeOrRaise<AssetBundle>(self);
    // The vector holds plain native pointers and lives until the return, long enough for
    // ObjectArrayOf to build the script array from it.
    const std::vector<Object*> found =
        AssetBundleScripting::LoadAssetWithSubAssets(bundle, name->text, scripting_class_from_systemtypeinstance(type));
    return ObjectArrayOf(found.data(), found.size()).Get();
}

AssetBundleLoadAssetOperation* AssetBundle_LoadAssetWithSubAssetsAsync_Internal(OrvaneEngine::Object* self,
                                                                                MonoString* name, MonoObject* type)
{
    AssetBundle& bundle = NativeOrRaise<AssetBundle>(self);
    // As in the other asynchronous load, the reference that comes with the operation is meant for
    // the request handle.
    return AssetBundleScripting::LoadAssetWithSubAssetsAsync(bundle, name->text,
                                                             scripting_class_from_systemtypeinstance(type));
}

MonoArray* AssetBundle_GetAllAssetNames(OrvaneEngine::Object* self)
{
    return StringArrayOf(AssetBundleScripting::GetAllAssetNames(NativeOrRaise<AssetBundle>(self))).Get();
}

MonoArray* AssetBundle_GetAllScenePaths(OrvaneEngine::Object* self)
{
    std::vector<OrvaneStr> paths;
    // The native call fills the vector passed in; if it adds nothing, the script gets an array of
    // length zero.
    GetAllScenePathsFromAssetBundle(NativeOrRaise<AssetBundle>(self), paths);
    return StringArrayOf(paths).Get();
}

void AssetBundle_Unload(OrvaneEngine::Object* self, bool unloadAllLoadedObjects)
{
    AssetBundleScripting::Unload(NativeOrRaise<AssetBundle>(self), unloadAllLoadedObjects);
}

// ---- Manifest ----

MonoArray* AssetBundleManifest_GetAllAssetBundles(OrvaneEngine::Object* self)
{
    std::vector<OrvaneStr> names;
    NativeOrRaise<AssetBundleManifest>(self).GetAllAssetBundles(names);
    return StringArrayOf(names).Get();
}

MonoArray* AssetBundleManifest_GetAllAssetBundlesWithVariant(OrvaneEngine::Object* self)
{
    std::vector<OrvaneStr> names;
    NativeOrRaise<AssetBundleManifest>(self).GetAllAssetBundlesWithVariant(names);
    return StringArrayOf(names).Get();
}

// The hash is a struct, so it travels through a pointer supplied by the caller and not as a return
// value. That pointer is written without a test and must be valid.
void AssetBundleManifest_INTERNAL_CALL_GetAssetBundleHash(OrvaneEngine::Object* self, MonoString* name,
                                                          OrvaneEngine::Hash128* value)
{
    // ::Hash128 is the native type and OrvaneEngine::Hash128 the script one; ToScript converts
    // between them, so the two must not be mixed up here.
    const ::Hash128 hash = NativeOrRaise<AssetBundleManifest>(self).GetAssetBundleHash(
        OrvaneStr(name != nullptr ? name->text.c_str() : ""));
    *value = OrvaneEngine::ToScript(hash);
}

MonoArray* AssetBundleManifest_GetDirectDependencies(OrvaneEngine::Object* self, MonoString* name)
{
    std::vector<OrvaneStr> names;
    // Collects just the direct dependencies. If A needs B and B needs C, asking for A gives B
    // here, while the function below gives B and C.
    NativeOrRaise<AssetBundleManifest>(self).CollectDirectDependencies(
        OrvaneStr(name != nullptr ? name->text.c_str() : ""), names);
    return StringArrayOf(names).Get();
}

MonoArray* AssetBundleManifest_GetAllDependencies(OrvaneEngine::Object* self, MonoString* name)
{
    std::vector<OrvaneStr> names;
    NativeOrRaise<AssetBundleManifest>(self).CollectAllDependencies(
        OrvaneStr(name != nullptr ? name->text.c_str() : ""), names);
    return StringArrayOf(names).Get();
}

// Turns a plain wrapper pointer into the typed handle. The cast is unchecked, so the wrapper must
// be that of an asset bundle; a null pointer stays null through the cast, which lets a failed load
// come out as a null handle.
OrvaneEngine::AssetBundleRef BundleHandle(MonoObject* wrapper)
{
    return OrvaneEngine::AssetBundleRef(static_cast<OrvaneEngine::AssetBundle*>(wrapper));
}

// The counterpart for assets whose class is not known here: it casts just to the common base
// Object, and null again stays null.
OrvaneEngine::ObjectRef<> ObjectHandle(MonoObject* wrapper)
{
    return OrvaneEngine::ObjectRef<>(static_cast<OrvaneEngine::Object*>(wrapper));
}
} // namespace

namespace OrvaneEngine
{
AssetBundleRef AssetBundleRef::LoadFromFile(const std::string& path, uint32_t crc, uint64_t offset)
{
    // The path is made into a script string first, so that C++ callers run the same function as
    // scripts do.
    return BundleHandle(AssetBundle_LoadFromFile(NewScriptString(path).Get(), crc, offset));
}

ScriptRef<AssetBundleCreateRequest> AssetBundleRef::LoadFromFileAsync(const std::string& path, uint32_t crc,
                                                                      uint64_t offset)
{
    return CreateRequestOf(AssetBundle_LoadFromFileAsync(NewScriptString(path).Get(), crc, offset));
}

AssetBundleRef AssetBundleRef::LoadFromMemory(MonoArray* binary, uint32_t crc)
{
    // The array is already a script object and goes through unchanged, null included.
    return BundleHandle(AssetBundle_LoadFromMemory(binary, crc));
}

ScriptRef<AssetBundleCreateRequest> AssetBundleRef::LoadFromMemoryAsync(MonoArray* binary, uint32_t crc)
{
    return CreateRequestOf(AssetBundle_LoadFromMemoryAsync(binary, crc));
}

ObjectRef<> AssetBundleRef::get_mainAsset() const
{
    return ObjectHandle(AssetBundle_get_mainAsset(GetWrapper()));
}

bool AssetBundleRef::Contains(const std::string& name) const
{
    return AssetBundle_Contains(GetWrapper(), NewScriptString(name).Get());
}

// The name is a const char* and not a std::string so that null can be told from empty: nullptr
// raises the null exception, "" the argument exception. The check has to run before
// NewScriptString and the internal call, which use the name.
ObjectRef<> AssetBundleRef::LoadAsset(const char* name, MonoObject* type) const
{
    CheckNameAndType(name, type);
    return ObjectHandle(AssetBundle_LoadAsset_Internal(GetWrapper(), NewScriptString(name).Get(), type));
}

ScriptRef<AssetBundleRequest> AssetBundleRef::LoadAssetAsync(const char* name, MonoObject* type) const
{
    CheckNameAndType(name, type);
    // The wrapper type chosen here, AssetBundleRequest, must match the kind of operation: its
    // getters cast the native pointer to AssetBundleLoadAssetOperation without a check.
    return WrapAsyncOperation<AssetBundleRequest>(
        AssetBundle_LoadAssetAsync_Internal(GetWrapper(), NewScriptString(name).Get(), type));
}

ScriptRef<MonoArray> AssetBundleRef::LoadAssetWithSubAssets(const char* name, MonoObject* type) const
{
    // The array comes back from the internal call as a raw pointer, and the return type puts it in
    // a ScriptRef.
    CheckNameAndType(name, type);
    return AssetBundle_LoadAssetWithSubAssets_Internal(GetWrapper(), NewScriptString(name).Get(), type);
}

ScriptRef<AssetBundleRequest> AssetBundleRef::LoadAssetWithSubAssetsAsync(const char* name, MonoObject* type) const
{
    CheckNameAndType(name, type);
    return WrapAsyncOperation<AssetBundleRequest>(
        AssetBundle_LoadAssetWithSubAssetsAsync_Internal(GetWrapper(), NewScriptString(name).Get(), type));
}

// Goes through the same internal call as LoadAssetWithSubAssets, with a name set here.
// CheckNameAndType is therefore left out, and the type is checked on its own with the same
// message.
ScriptRef<MonoArray> AssetBundleRef::LoadAllAssets(MonoObject* type) const
{
    if (type == nullptr)
        Scripting::RaiseNullException("%s", kNullTypeMessage);
    return AssetBundle_LoadAssetWithSubAssets_Internal(GetWrapper(), NewScriptString("").Get(), type);
}

ScriptRef<AssetBundleRequest> AssetBundleRef::LoadAllAssetsAsync(MonoObject* type) const
{
    // Raised before any operation is created, so there is no reference to release on this path.
    if (type == nullptr)
        Scripting::RaiseNullException("%s", kNullTypeMessage);
    return WrapAsyncOperation<AssetBundleRequest>(
        AssetBundle_LoadAssetWithSubAssetsAsync_Internal(GetWrapper(), NewScriptString("").Get(), type));
}

ScriptRef<MonoArray> AssetBundleRef::GetAllAssetNames() const
{
    return AssetBundle_GetAllAssetNames(GetWrapper());
}

ScriptRef<MonoArray> AssetBundleRef::GetAllScenePaths() const
{
    return AssetBundle_GetAllScenePaths(GetWrapper());
}

void AssetBundleRef::Unload(bool unloadAllLoadedObjects) const
{
    AssetBundle_Unload(GetWrapper(), unloadAllLoadedObjects);
}

// The default for the overloads without a type. Object is the script wrapper here,
// OrvaneEngine::Object, since this method is inside that namespace.
MonoObject* AssetBundleRef::ObjectType()
{
    return TypeOf(typeid(Object));
}

// The header's LoadAsset<T> calls this with typeid(T) and then casts the result to T, so the type
// found here has to agree with T.
MonoObject* AssetBundleRef::TypeOf(const std::type_info& type)
{
    return Resources::TypeOf(type);
}

ScriptRef<MonoArray> AssetBundleManifestRef::GetAllAssetBundles() const
{
    return AssetBundleManifest_GetAllAssetBundles(GetWrapper());
}

ScriptRef<MonoArray> AssetBundleManifestRef::GetAllAssetBundlesWithVariant() const
{
    return AssetBundleManifest_GetAllAssetBundlesWithVariant(GetWrapper());
}

Hash128 AssetBundleManifestRef::GetAssetBundleHash(const std::string& assetBundleName) const
{
    Hash128 value;
    // The local is the out parameter of the internal call, filled before it is returned.
    AssetBundleManifest_INTERNAL_CALL_GetAssetBundleHash(GetWrapper(), NewScriptString(assetBundleName).Get(), &value);
    return value;
}

ScriptRef<MonoArray> AssetBundleManifestRef::GetDirectDependencies(const std::string& assetBundleName) const
{
    return AssetBundleManifest_GetDirectDependencies(GetWrapper(), NewScriptString(assetBundleName).Get());
}

ScriptRef<MonoArray> AssetBundleManifestRef::GetAllDependencies(const std::string& assetBundleName) const
{
    return AssetBundleManifest_GetAllDependencies(GetWrapper(), NewScriptString(assetBundleName).Get());
}

void AssetBundleRef::Register()
{
    // Fetched first because both classes below name it as their parent.
    MonoClass* object = EngineClass("Object");
    // CppType links the script class to the C++ wrapper struct; AssetBundle and
    // AssetBundleManifest are separate structs so that each can be linked to its own class.
    EngineClassBuilder("OrvaneEngine", "AssetBundle").Parent(object).Sealed().CppType<AssetBundle>();
    EngineClassBuilder("OrvaneEngine", "AssetBundleManifest").Parent(object).Sealed().CppType<AssetBundleManifest>();
    // The strings are the method names on the script side, so renaming a C++ function leaves
    // scripts alone while changing a string does not. The four loads are static and take no self;
    // the instance calls receive it as their first parameter. One function is bound twice, as
    // GetAllAssetNames and as AllAssetNames.
    InternalCallBinder<OrvaneEngine::Object*>("OrvaneEngine.AssetBundle")
        .Static<&AssetBundle_LoadFromFile>("LoadFromFile")
        .Static<&AssetBundle_LoadFromFileAsync>("LoadFromFileAsync")
        .Static<&AssetBundle_LoadFromMemory>("LoadFromMemory")
        .Static<&AssetBundle_LoadFromMemoryAsync>("LoadFromMemoryAsync")
        .Instance<&AssetBundle_get_mainAsset>("get_mainAsset")
        .Instance<&AssetBundle_Contains>("Contains")
        .Instance<&AssetBundle_LoadAsset_Internal>("LoadAsset_Internal")
        .Instance<&AssetBundle_LoadAssetAsync_Internal>("LoadAssetAsync_Internal")
        .Instance<&AssetBundle_LoadAssetWithSubAssets_Internal>("LoadAssetWithSubAssets_Internal")
        .Instance<&AssetBundle_LoadAssetWithSubAssetsAsync_Internal>("LoadAssetWithSubAssetsAsync_Internal")
        .Instance<&AssetBundle_GetAllAssetNames>("GetAllAssetNames")
        .Instance<&AssetBundle_GetAllAssetNames>("AllAssetNames")
        .Instance<&AssetBundle_GetAllScenePaths>("GetAllScenePaths")
        .Instance<&AssetBundle_Unload>("Unload");
    // The hash call is bound under its INTERNAL_CALL_ name, the form with the extra out parameter.
    InternalCallBinder<OrvaneEngine::Object*>("OrvaneEngine.AssetBundleManifest")
        .Instance<&AssetBundleManifest_GetAllAssetBundles>("GetAllAssetBundles")
        .Instance<&AssetBundleManifest_GetAllAssetBundlesWithVariant>("GetAllAssetBundlesWithVariant")
        .Instance<&AssetBundleManifest_INTERNAL_CALL_GetAssetBundleHash>("INTERNAL_CALL_GetAssetBundleHash")
        .Instance<&AssetBundleManifest_GetDirectDependencies>("GetDirectDependencies")
        .Instance<&AssetBundleManifest_GetAllDependencies>("GetAllDependencies");
}
} // namespace OrvaneEngine
