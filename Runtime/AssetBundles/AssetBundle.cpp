/*
 * Keeps a bundle's path table together with two indexes derived from it: a multimap by file name
 * without extension, and a hash table from instance ID to container entry. Transfer fills the
 * stored fields from the older or current layout and ends by rebuilding both indexes, because the
 * hash table points into the container. Name queries try the path table first and the name index
 * last. Preload queries go from an ID to its entry and then to a slice of the preload table. The
 * object also holds one counted reference on its archive reader.
 */
#include "Runtime/AssetBundles/AssetBundle.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"

#include <sparsehash/dense_hash_map>

ORVANE_IMPLEMENT_OBJECT(AssetBundle, false)

// Asset instance ID to the first container entry (in path order) that holds the asset.
struct AssetBundle::Lookup
{
    // dense_hash_map needs an empty key before the first insert and a deleted key for erasing.
    // Neither key can be stored, so the code that fills or searches the table filters out 0 and -1
    // first.
    Lookup()
    {
        table.set_empty_key(0);
        table.set_deleted_key(-1);
    }
    google::dense_hash_map<int, const AssetInfo*> table;
};

namespace
{
std::string LastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithoutExtension(const std::string& name)
{
    // Cuts at the last dot only: "tree.lod.fbx" becomes "tree.lod".
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
} // namespace

AssetBundle::AssetBundle(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_PreloadTable(label), m_Lookup(std::make_unique<Lookup>())
{
    Object::SetHideFlags(61);
}

AssetBundle::~AssetBundle()
{
    SetArchiveStorage(nullptr);
    m_AssetBundleName.cleanup();
}

void AssetBundle::SetArchiveStorage(ArchiveStorageReader* reader)
{
    // Setting the held reader again must change nothing: releasing it first could destroy it
    // before the AddRef below.
    if (reader == m_ArchiveStorage)
        return;
    if (m_ArchiveStorage != nullptr)
        m_ArchiveStorage->Release(kMemFile);
    m_ArchiveStorage = reader;
    if (reader != nullptr)
        reader->AddRef();
}

ArchiveStorageReader* AssetBundle::DetachArchiveStorage()
{
    // No Release here: the count moves to the caller, and the cleared pointer keeps the destructor
    // from releasing it a second time.
    ArchiveStorageReader* reader = m_ArchiveStorage;
    m_ArchiveStorage = nullptr;
    return reader;
}

void AssetBundle::BuildLookupAndNameContainerFromPathContainer()
{
    // The table's pointers address nodes of m_Container. They survive insertions into the multimap
    // but not the removal of their entry, so this must run again whenever the container is
    // refilled.
    m_NameContainer.clear();
    m_Lookup->table.clear();
    for (const auto& entry : m_Container)
    {
        const std::string path(entry.first.data(), entry.first.size());
        // The end position is only a hint, as names need not sort like paths. Equal names keep
        // path order: "a/tree.prefab" and "b/tree.png" both become "tree", in that order.
        m_NameContainer.emplace_hint(m_NameContainer.end(), OrvaneStr(WithoutExtension(LastComponent(path))),
                                     entry.second);
        const int id = entry.second.asset.GetInstanceID();
        // insert leaves an existing key alone, so an asset listed under two paths keeps the
        // preload range of the first.
        if (id != 0 && id != -1)
            m_Lookup->table.insert({id, &entry.second});
    }
}

AssetBundle::range AssetBundle::GetPathRange(const std::string& path) const
{
    const std::string key = NormalizeAssetBundlePath(path);
    range found = m_Container.equal_range(OrvaneStr(key));
    if (found.first != found.second)
        return found;
    // A key with a slash is taken as a full path, so a miss above is final.
    if (key.find('/') != std::string::npos)
        return {m_Container.end(), m_Container.end()};
    if (key.find('.') != std::string::npos)
    {
        // A linear scan, since no index holds names with extensions. Only the first matching
        // path's entries are returned: with "a/hero.png" and "b/hero.png" stored, "hero.png"
        // yields those of "a/hero.png".
        for (const auto& entry : m_Container)
        {
            const std::string entryPath(entry.first.data(), entry.first.size());
            if (LastComponent(entryPath) == key)
                return m_Container.equal_range(entry.first);
        }
        return {m_Container.end(), m_Container.end()};
    }
    // This range walks m_NameContainer, not m_Container, and may span several folders and
    // extensions. Callers must compare its two ends with each other, never with the container's
    // end.
    return m_NameContainer.equal_range(OrvaneStr(key));
}

void AssetBundle::AppendPreloadRange(int index, int count, dynamic_array<int>& out) const
{
    if (count <= 0 || index < 0)
        return;
    const size_t size = m_PreloadTable.size();
    // Clamps stored ranges that run past the table. With 10 entries, index 8 and count 5 give end
    // 10, so entries 8 and 9 are appended; index 12 also gives end 10 and the loop does not run.
    const size_t end = std::min(size, size_t(index) + size_t(count));
    for (size_t i = size_t(index); i < end; ++i)
        out.push_back(m_PreloadTable[i].GetInstanceID());
}

bool AssetBundle::GetPreloadData(int instanceID, dynamic_array<int>& out) const
{
    if (instanceID == 0 || instanceID == -1)
        return false;
    auto it = m_Lookup->table.find(instanceID);
    if (it == m_Lookup->table.end())
        return false;
    // An asset with an empty preload range still returns true; it just appends nothing.
    AppendPreloadRange(it->second->preloadIndex, it->second->preloadSize, out);
    return true;
}

void RegisterClass_AssetBundle()
{
    RegisterInitializeClassCallback(AssetBundle::kClassID, &AssetBundle::RegisterClass, nullptr, nullptr, nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

namespace
{
// The container of version-1 data: paths straight to assets, without preload ranges.
struct AssetBundleV1Entry
{
    using Map = std::multimap<OrvaneStr, PPtr<Object>>;
};

// The fields that the layouts after version 1 share, in stored order. Both branches of Transfer
// use it, so a change here affects old and current data alike.
template<class TransferFunction>
void TransferAssetBundleFields(TransferFunction& transfer, AssetBundle& bundle)
{
    transfer.Transfer(bundle.m_PreloadTable, "m_PreloadTable");
    transfer.Transfer(bundle.m_Container, "m_Container");
    transfer.Transfer(bundle.m_MainAsset, "m_MainAsset");
}
} // namespace

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // The member starts at 1, so data stored without this field would otherwise appear to
        // carry that value.
        m_RuntimeCompatibility = 0;
        if (transfer.IsOldVersion(1))
        {
            AssetBundleV1Entry::Map container;
            PPtr<Object> mainAsset;
            transfer.Transfer(container, "m_Container");
            transfer.Transfer(mainAsset, "m_MainAsset");
            m_Container.clear();
            for (const auto& entry : container)
            {
                // The preload range stays 0, 0, so AppendPreloadRange adds nothing for these
                // assets. Both maps sort by the same key, which makes the end hint exact.
                AssetInfo info;
                info.asset = entry.second;
                m_Container.emplace_hint(m_Container.end(), entry.first, info);
            }
            m_MainAsset = AssetInfo();
            m_MainAsset.asset = mainAsset;
        }
        else
        {
            const bool version2 = transfer.IsOldVersion(2);
            TransferAssetBundleFields(transfer, *this);
            // Version 2 has no such field and keeps the 0 set above.
            if (!version2)
                transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
            transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
            transfer.Transfer(m_Dependencies, "m_Dependencies");
            transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
            transfer.Align();
        }
    }
    else
    {
        if constexpr (TransferFunction::IsReading())
            m_RuntimeCompatibility = 0;
        TransferAssetBundleFields(transfer, *this);
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
        transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
        transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
        transfer.Align();
    }
    // Must come last: reading replaces the container's entries and would leave the lookup pointing
    // at freed ones.
    BuildLookupAndNameContainerFromPathContainer();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AssetBundle)
