/*
 * Turns a request for bundle assets into a list of objects to load, and later reads the results
 * back. The constructor picks the matching assets, gathers their preload ranges and queues the
 * operation only if that list is not empty. Perform widens the list with what the bundle's
 * dependencies need before the base class loads it, and IntegrateMainThread completes it. A shared
 * atomic count covers each queued operation until it completes or is destroyed, so AnyPending can
 * tell whether a bundle may still be in use.
 */
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <utility>

std::atomic<int> AssetBundleLoadAssetOperation::s_Pending{0};

AssetBundleLoadAssetOperation* AssetBundleLoadAssetOperation::LoadAsset(AssetBundle& bundle, const std::string& name,
                                                                        ScriptingClassPtr type, bool loadAll)
{
    return new AssetBundleLoadAssetOperation(bundle, name, type, loadAll);
}

// An empty name means the main asset, unless loadAll is set, in which case it means the whole
// container.
AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(AssetBundle& bundle, const std::string& name,
                                                             ScriptingClassPtr type, bool loadAll)
    : m_Bundle(&bundle), m_AssetName(name), m_Type(type), m_MainAssetMode(name.empty() && !loadAll)
{
    PreparePreloadAssets(loadAll);
    if (!m_PreloadList.empty())
    {
        // Counted before queueing: once queued, the operation may run, and AnyPending must not
        // miss it.
        m_Pending = true;
        s_Pending.fetch_add(1, std::memory_order_acq_rel);
        GetPreloadManager().AddToQueue(this);
    }
    else
        SetNoWorkToDo();
}

AssetBundleLoadAssetOperation::~AssetBundleLoadAssetOperation()
{
    // One never started is dropped by the preload manager's stop without completing.
    if (m_Pending)
        s_Pending.fetch_sub(1, std::memory_order_acq_rel);
}

bool AssetBundleLoadAssetOperation::AnyPending()
{
    return s_Pending.load(std::memory_order_acquire) > 0;
}

void AssetBundleLoadAssetOperation::IntegrateMainThread()
{
    // The base finishes first, so the operation stays counted while it completes. Exchanging the
    // flag keeps the destructor from counting down again.
    LoadOperation::IntegrateMainThread();
    if (std::exchange(m_Pending, false))
        s_Pending.fetch_sub(1, std::memory_order_acq_rel);
}

void AssetBundleLoadAssetOperation::AddAssetsToPreload(const AssetBundle& bundle, int index, int count,
                                                       dynamic_array<int>& list)
{
    bundle.AppendPreloadRange(index, count, list);
}

int AssetBundleLoadAssetOperation::PrepareMainAssetPreloadList(AssetBundle& bundle, dynamic_array<int>& list)
{
    const AssetBundle::AssetInfo& main = bundle.m_MainAsset;
    const int id = main.asset.GetInstanceID();
    // A main asset already in memory adds nothing, and the constructor then finishes the operation
    // without queueing it.
    if (Object::IDToPointer(id) == nullptr && main.preloadSize != 0)
        AddAssetsToPreload(bundle, main.preloadIndex, main.preloadSize, list);
    if (id == 0)
        ErrorString(Format("AssetBundle %s doesn't have main asset!", bundle.m_AssetBundleName.c_str()).c_str());
    return id;
}

void AssetBundleLoadAssetOperation::PreparePreloadAssets(bool loadAll)
{
    dynamic_array<int> list(kMemTempAlloc);
    if (m_MainAssetMode)
    {
        PrepareMainAssetPreloadList(*m_Bundle, list);
        // Stored even when the bundle has no main asset, so GetLoadedAssets can rely on one
        // element being there.
        m_Assets.assign(1, m_Bundle->m_MainAsset.asset);
    }
    else
    {
        const AssetBundle::range range = m_AssetName.empty() ? m_Bundle->GetAll() : m_Bundle->GetPathRange(m_AssetName);
        // The whole range is remembered even if only its first entry is preloaded below, because
        // the requested type may match a later one.
        m_Assets.clear();
        for (auto it = range.first; it != range.second; ++it)
            m_Assets.push_back(it->second.asset);
        for (auto it = range.first; it != range.second; ++it)
        {
            if (Object::IDToPointer(it->second.asset.GetInstanceID()) == nullptr)
                AddAssetsToPreload(*m_Bundle, it->second.preloadIndex, it->second.preloadSize, list);
            if (!loadAll)
                break;
        }
        // Ranges of different assets can overlap: 7, 9, 7 becomes 7, 9. Sorting is what lets
        // unique see the duplicates, at the cost of the table's order.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    m_PreloadList.assign(list.begin(), list.end());
}

void AssetBundleLoadAssetOperation::Perform()
{
    dynamic_array<int> list(kMemTempAlloc);
    list.assign(m_PreloadList.begin(), m_PreloadList.end());
    // Reads the bundle through m_Bundle, so the bundle must outlive this call; the pending count
    // exists for that.
    GetAssetBundleManager().CollectPreloadDataDependencies(m_Bundle, m_Bundle->m_Dependencies, false, list);
    m_PreloadList.assign(list.begin(), list.end());
    LoadOperation::Perform();
}

void AssetBundleLoadAssetOperation::GetLoadedAssets(dynamic_array<Object*>& out, bool firstOnly)
{
    out.clear();
    // An unfinished operation gives the same empty result as one without matches.
    if (!IsDone())
        return;
    if (m_MainAssetMode)
    {
        // The main asset is returned without a check against m_Type.
        out.push_back(ForceLoadPtr(m_Assets.front()));
        return;
    }
    for (const PPtr<Object>& asset : m_Assets)
    {
        Object* object = ForceLoadPtr(asset);
        // Entries of another type are skipped, not treated as a failure: if a path holds a texture
        // and then a sprite, asking for the sprite type passes over the texture and returns the
        // sprite.
        if (!IsObjectOfScriptingClass(object, m_Type))
            continue;
        out.push_back(object);
        if (firstOnly)
            return;
    }
}

Object* AssetBundleLoadAssetOperation::GetLoadedAsset()
{
    dynamic_array<Object*> out(kMemTempAlloc);
    GetLoadedAssets(out, true);
    return out.empty() ? nullptr : out.front();
}

void AssetBundleLoadAssetOperation::GetAllLoadedAssets(dynamic_array<Object*>& out)
{
    GetLoadedAssets(out, false);
}
