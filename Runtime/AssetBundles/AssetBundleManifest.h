#pragma once
// AssetBundleManifest: the description of a whole set of bundles: their names by index, which
// of them have variants, and per bundle a content hash and the indices it depends on directly.
// Scripts ask it which bundles to fetch and in which order. Names are stored lower case with
// forward slashes; queries are normalised the same way before an exact match.
#include "Runtime/AssetBundles/VectorMap.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/OrvaneStr.h"

#include <set>
#include <vector>

class AssetBundleManifest : public NamedObject
{
    ORVANE_DECLARE_OBJECT(AssetBundleManifest, NamedObject, 290, "AssetBundleManifest")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    struct AssetBundleInfo
    {
        static const char* GetTypeString() { return "AssetBundleInfo"; }
        static constexpr bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(hash, "AssetBundleHash");
            transfer.Transfer(dependencies, "AssetBundleDependencies");
        }
        Hash128 hash;
        vector_set<int> dependencies;
    };

    AssetBundleManifest(MemLabelIdentifier label, ObjectCreationMode mode);

    void GetAllAssetBundles(std::vector<OrvaneStr>& out) const;
    void GetAllAssetBundlesWithVariant(std::vector<OrvaneStr>& out) const;
    // -1 when no stored name equals the lowered, slash-normalised name.
    int GetAssetBundleIndex(const OrvaneStr& name) const;
    // Zero, with a warning, for an unknown name.
    Hash128 GetAssetBundleHash(const OrvaneStr& name) const;
    void CollectDirectDependencies(const OrvaneStr& name, std::vector<OrvaneStr>& out) const;
    void CollectAllDependencies(const OrvaneStr& name, std::vector<OrvaneStr>& out) const;
    void CollectAllDependenciesRecursively(int index, std::set<int>& found) const;

    // Building (tools and tests): keeps key order.
    void AddAssetBundle(int index, const char* name, const Hash128& hash, const std::vector<int>& dependencies,
                        bool hasVariant);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void NamesOfIndices(const std::set<int>& indices, std::vector<OrvaneStr>& out) const;

    vector_map<int, ConstantString> m_AssetBundleNames;
    vector_set<int> m_AssetBundlesWithVariant;
    vector_map<int, AssetBundleInfo> m_AssetBundleInfos;
};
void RegisterClass_AssetBundleManifest();
