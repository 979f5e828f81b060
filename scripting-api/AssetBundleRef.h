#pragma once
// AssetBundleRef: a script's handle of a loaded asset bundle (the script class "AssetBundle"),
// and AssetBundleManifestRef, of a bundle set's manifest. Loads that fail for missing or bad
// data log the engine's error and give null, never an exception: the game tests each result
// for null itself. Bad arguments raise: a null name or type "NullReferenceException", an empty
// name "ArgumentException". Members on a dead handle follow the internal-call rule.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "scripting-api/AsyncOperation.h"
#include "scripting-api/Hash128.h"
#include "scripting-api/ObjectRef.h"

#include <cstdint>
#include <string>
#include <typeinfo>

namespace OrvaneEngine
{
// The wrappers, distinct C++ types so that the generic loads find their classes.
struct AssetBundle : Object
{
};
struct AssetBundleManifest : Object
{
};

class AssetBundleRef : public ObjectRef<AssetBundle>
{
public:
    using ObjectRef<AssetBundle>::ObjectRef;
    AssetBundleRef(const ObjectRef<AssetBundle>& other) : ObjectRef<AssetBundle>(other) {}

    // ---- Loading (crc 0 skips the CRC test; offset is where the bundle starts in the file) ----
    static AssetBundleRef LoadFromFile(const std::string& path, uint32_t crc = 0, uint64_t offset = 0);
    static ScriptRef<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path, uint32_t crc = 0,
                                                                 uint64_t offset = 0);
    // A null array gives null (and no request).
    static AssetBundleRef LoadFromMemory(MonoArray* binary, uint32_t crc = 0);
    static ScriptRef<AssetBundleCreateRequest> LoadFromMemoryAsync(MonoArray* binary, uint32_t crc = 0);

    // ---- Contents; names match a full path, else a file name with or without extension ----
    ObjectRef<> get_mainAsset() const;
    bool Contains(const std::string& name) const;
    ObjectRef<> LoadAsset(const char* name) const { return LoadAsset(name, ObjectType()); }
    ObjectRef<> LoadAsset(const char* name, MonoObject* type) const;
    template<class T>
    ObjectRef<T> LoadAsset(const char* name) const
    {
        return ObjectRef<T>(static_cast<T*>(LoadAsset(name, TypeOf(typeid(T))).GetWrapper()));
    }
    ScriptRef<AssetBundleRequest> LoadAssetAsync(const char* name) const { return LoadAssetAsync(name, ObjectType()); }
    ScriptRef<AssetBundleRequest> LoadAssetAsync(const char* name, MonoObject* type) const;
    ScriptRef<MonoArray> LoadAssetWithSubAssets(const char* name) const
    {
        return LoadAssetWithSubAssets(name, ObjectType());
    }
    ScriptRef<MonoArray> LoadAssetWithSubAssets(const char* name, MonoObject* type) const;
    ScriptRef<AssetBundleRequest> LoadAssetWithSubAssetsAsync(const char* name) const
    {
        return LoadAssetWithSubAssetsAsync(name, ObjectType());
    }
    ScriptRef<AssetBundleRequest> LoadAssetWithSubAssetsAsync(const char* name, MonoObject* type) const;
    ScriptRef<MonoArray> LoadAllAssets() const { return LoadAllAssets(ObjectType()); }
    ScriptRef<MonoArray> LoadAllAssets(MonoObject* type) const;
    ScriptRef<AssetBundleRequest> LoadAllAssetsAsync() const { return LoadAllAssetsAsync(ObjectType()); }
    ScriptRef<AssetBundleRequest> LoadAllAssetsAsync(MonoObject* type) const;

    // The older API answers nothing at all.
    ObjectRef<> Load(const char*) const { return ObjectRef<>(); }
    ObjectRef<> Load(const char*, MonoObject*) const { return ObjectRef<>(); }
    ScriptRef<AssetBundleRequest> LoadAsync(const char*, MonoObject*) const { return nullptr; }
    ScriptRef<MonoArray> LoadAll() const { return nullptr; }
    ScriptRef<MonoArray> LoadAll(MonoObject*) const { return nullptr; }

    // Container paths in container order, each once; empty for a scene bundle.
    ScriptRef<MonoArray> GetAllAssetNames() const;
    ScriptRef<MonoArray> AllAssetNames() const { return GetAllAssetNames(); }
    ScriptRef<MonoArray> GetAllScenePaths() const;
    // true also destroys what was loaded from the bundle; false leaves it alive and unlinked.
    void Unload(bool unloadAllLoadedObjects) const;

    static MonoObject* ObjectType();
    static MonoObject* TypeOf(const std::type_info& type);
    static void Register();
};

class AssetBundleManifestRef : public ObjectRef<AssetBundleManifest>
{
public:
    using ObjectRef<AssetBundleManifest>::ObjectRef;
    AssetBundleManifestRef(const ObjectRef<AssetBundleManifest>& other) : ObjectRef<AssetBundleManifest>(other) {}

    ScriptRef<MonoArray> GetAllAssetBundles() const;
    ScriptRef<MonoArray> GetAllAssetBundlesWithVariant() const;
    // All zero for an unknown name.
    Hash128 GetAssetBundleHash(const std::string& assetBundleName) const;
    ScriptRef<MonoArray> GetDirectDependencies(const std::string& assetBundleName) const;
    // Indirect dependencies included.
    ScriptRef<MonoArray> GetAllDependencies(const std::string& assetBundleName) const;
};
} // namespace OrvaneEngine
