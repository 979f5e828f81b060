#pragma once
// AssetBundle: the table of contents of a loaded bundle: the assets it offers by path (lower
// case, forward slashes; an asset and its sub-assets may share a path), the preload table
// (each asset's range of objects to load before it), the main asset, the names of the
// bundles it depends on, and whether it carries scenes. At run time it also owns the open
// archive and knows the folder of its unpacked or cached data.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/OrvaneStr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ArchiveStorageReader;

class AssetBundle : public NamedObject
{
    ORVANE_DECLARE_OBJECT(AssetBundle, NamedObject, 142, "AssetBundle")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    struct AssetInfo
    {
        static const char* GetTypeString() { return "AssetInfo"; }
        static constexpr bool MightContainPPtr() { return true; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(preloadIndex, "preloadIndex");
            transfer.Transfer(preloadSize, "preloadSize");
            transfer.Transfer(asset, "asset");
        }
        int preloadIndex = 0;
        int preloadSize = 0;
        PPtr<Object> asset;
    };
    using AssetMap = std::multimap<OrvaneStr, AssetInfo>;
    using range = std::pair<AssetMap::const_iterator, AssetMap::const_iterator>;

    static constexpr const char* kAssetBundleRootPath = "archive:/";

    AssetBundle(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AssetBundle() override;

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // By exact path (lowered, backslashes as slashes), else for a bare name by its last path
    // component (with an extension) or by the name container (without one).
    range GetPathRange(const std::string& path) const;
    range GetAll() const { return {m_Container.begin(), m_Container.end()}; }
    // Appends the preload-table instance IDs of a container asset; false for any other ID.
    bool GetPreloadData(int instanceID, dynamic_array<int>& out) const;
    void BuildLookupAndNameContainerFromPathContainer();
    // The table's instance IDs from index for count entries, cut at the table's end; nothing
    // for a count that is not positive or an index outside the table.
    void AppendPreloadRange(int index, int count, dynamic_array<int>& out) const;

    // ---- Stored fields ----
    uint32_t m_RuntimeCompatibility = 1;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable;
    AssetMap m_Container;
    ConstantString m_AssetBundleName;
    std::vector<ConstantString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;

    // ---- Run-time state, handed over by the load ----
    ArchiveStorageReader* GetArchiveStorage() const { return m_ArchiveStorage; }
    // Takes one reference of the reader (null releases the held one).
    void SetArchiveStorage(ArchiveStorageReader* reader);
    // The held reference, for the caller to release.
    ArchiveStorageReader* DetachArchiveStorage();
    const std::string& GetDataFolder() const { return m_DataFolder; }
    bool IsDataFolderInCache() const { return m_DataFolderInCache; }
    void SetDataFolder(const std::string& folder, bool inCache)
    {
        m_DataFolder = folder;
        m_DataFolderInCache = inCache;
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    struct Lookup;

    AssetMap m_NameContainer;
    std::unique_ptr<Lookup> m_Lookup;
    ArchiveStorageReader* m_ArchiveStorage = nullptr;
    std::string m_DataFolder;
    bool m_DataFolderInCache = false;
};
void RegisterClass_AssetBundle();
