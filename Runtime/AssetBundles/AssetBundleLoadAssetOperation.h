#pragma once
// AssetBundleLoadAssetOperation: loads assets of a loaded bundle in the background: the asset
// named by a path or name (optionally with its sub-assets), all assets, or the main asset.
// Its preload list is the union of the wanted assets' preload ranges plus what their
// dependencies require; once done, the results are the range's objects of the requested type.
// The range's assets are remembered as references, not as iterators into the bundle: a script
// may keep the request and read it after the bundle is unloaded.
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <atomic>
#include <string>
#include <vector>

class AssetBundleLoadAssetOperation : public LoadOperation
{
public:
    // Queued when there is something to read, else done at once; one reference for the
    // caller.
    static AssetBundleLoadAssetOperation* LoadAsset(AssetBundle& bundle, const std::string& name,
                                                    ScriptingClassPtr type, bool loadAll);
    AssetBundleLoadAssetOperation(AssetBundle& bundle, const std::string& name, ScriptingClassPtr type, bool loadAll);
    ~AssetBundleLoadAssetOperation() override;

    // The main asset's instance ID (0, with an error, when the bundle has none); its preload
    // range is appended unless the main asset is in memory already.
    static int PrepareMainAssetPreloadList(AssetBundle& bundle, dynamic_array<int>& list);
    static void AddAssetsToPreload(const AssetBundle& bundle, int index, int count, dynamic_array<int>& list);
    void PreparePreloadAssets(bool loadAll);

    void Perform() override;
    void IntegrateMainThread() override;

    // True while any queued asset load has not completed. The loading thread may read the
    // operation's bundle until then, so unloading a bundle completes them first.
    static bool AnyPending();

    Object* GetLoadedAsset();
    void GetAllLoadedAssets(dynamic_array<Object*>& out);
    void GetLoadedAssets(dynamic_array<Object*>& out, bool firstOnly);

private:
    AssetBundle* m_Bundle;
    std::string m_AssetName;
    ScriptingClassPtr m_Type;
    // The assets of the matched range, in range order (the main asset alone in main asset
    // mode).
    std::vector<PPtr<Object>> m_Assets;
    bool m_MainAssetMode;
    // Counted in the pending loads from queueing until completion or destruction.
    bool m_Pending = false;
    static std::atomic<int> s_Pending;
};
