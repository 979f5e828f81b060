/*
 * Answers questions about a set of bundles from three tables keyed by one shared integer index:
 * names, variant membership, and hash with direct dependencies. A query by name first becomes an
 * index through GetAssetBundleIndex, and dependency results stay indices until NamesOfIndices
 * turns them back into sorted names. AddAssetBundle and Transfer fill the tables; the queries only
 * read them.
 */
#include "Runtime/AssetBundles/AssetBundleManifest.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <vector>

ORVANE_IMPLEMENT_OBJECT(AssetBundleManifest, false)

namespace
{
// Plain byte order, so "ui10" comes before "ui2". The lists therefore come out by name, not by
// index or dependency, and can't be read as a load order.
void SortNames(std::vector<OrvaneStr>& names)
{
    std::sort(names.begin(), names.end(),
              [](const OrvaneStr& a, const OrvaneStr& b) { return std::strcmp(a.c_str(), b.c_str()) < 0; });
}
} // namespace

AssetBundleManifest::AssetBundleManifest(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    Object::SetHideFlags(61);
}

// The same index must reach all the tables, or later queries drop the name or miss the hash. The
// name is stored as given, so it must already be lowered and use forward slashes: a stored
// "UI/Icons" would never equal a normalised query.
void AssetBundleManifest::AddAssetBundle(int index, const char* name, const Hash128& hash,
                                         const std::vector<int>& dependencies, bool hasVariant)
{
    m_AssetBundleNames.insert_sorted(index, ConstantString(name, kMemString));
    AssetBundleInfo info;
    info.hash = hash;
    for (int dependency : dependencies)
        info.dependencies.insert_sorted(dependency);
    m_AssetBundleInfos.insert_sorted(index, info);
    if (hasVariant)
        m_AssetBundlesWithVariant.insert_sorted(index);
}

void AssetBundleManifest::GetAllAssetBundles(std::vector<OrvaneStr>& out) const
{
    out.clear();
    for (const auto& entry : m_AssetBundleNames)
        out.emplace_back(entry.second.c_str());
    SortNames(out);
}

void AssetBundleManifest::GetAllAssetBundlesWithVariant(std::vector<OrvaneStr>& out) const
{
    out.clear();
    for (int index : m_AssetBundlesWithVariant)
    {
        auto it = m_AssetBundleNames.find(index);
        if (it != m_AssetBundleNames.end())
            out.emplace_back(it->second.c_str());
    }
    SortNames(out);
}

// The table is ordered by index, not name, so this is a linear scan. A query of "UI\Icons" is
// compared as "ui/icons", and the lowest index wins if two names are equal.
int AssetBundleManifest::GetAssetBundleIndex(const OrvaneStr& name) const
{
    const std::string wanted = NormalizeAssetBundlePath(std::string(name.data(), name.size()));
    for (const auto& entry : m_AssetBundleNames)
    {
        if (std::strcmp(entry.second.c_str(), wanted.c_str()) == 0)
            return entry.first;
    }
    return -1;
}

Hash128 AssetBundleManifest::GetAssetBundleHash(const OrvaneStr& name) const
{
    const int index = GetAssetBundleIndex(name);
    auto it = m_AssetBundleInfos.find(index);
    // Tests -1 on its own, so an unknown name is refused whatever keys the info table holds.
    if (index == -1 || it == m_AssetBundleInfos.end())
    {
        WarningString(
            Format("AssetBundle with name \"%s\" doesn't exist in the AssetBundleManifest.", name.c_str()).c_str());
        return Hash128();
    }
    return it->second.hash;
}

// Appends without clearing, so callers clear first; the sort then covers the whole of out. An
// index that has no name is dropped silently.
void AssetBundleManifest::NamesOfIndices(const std::set<int>& indices, std::vector<OrvaneStr>& out) const
{
    for (int index : indices)
    {
        auto it = m_AssetBundleNames.find(index);
        if (it != m_AssetBundleNames.end())
            out.emplace_back(it->second.c_str());
    }
    SortNames(out);
}

void AssetBundleManifest::CollectDirectDependencies(const OrvaneStr& name, std::vector<OrvaneStr>& out) const
{
    out.clear();
    auto it = m_AssetBundleInfos.find(GetAssetBundleIndex(name));
    if (it == m_AssetBundleInfos.end())
        return;
    const std::set<int> direct(it->second.dependencies.begin(), it->second.dependencies.end());
    NamesOfIndices(direct, out);
}

void AssetBundleManifest::CollectAllDependencies(const OrvaneStr& name, std::vector<OrvaneStr>& out) const
{
    out.clear();
    const int index = GetAssetBundleIndex(name);
    if (index == -1)
        return;
    std::set<int> found;
    // The starting index isn't put into found, so a bundle appears among its own dependencies only
    // when a cycle leads back to it. With 0 -> {1, 2} and 2 -> {0}, asking for 0 finds {0, 1, 2};
    // without the link from 2 it finds {1, 2}.
    CollectAllDependenciesRecursively(index, found);
    NamesOfIndices(found, out);
}

void AssetBundleManifest::CollectAllDependenciesRecursively(int index, std::set<int>& found) const
{
    // Walked with a list of its own rather than the call stack: a crafted manifest's chain of
    // tens of thousands of links must not overflow it. Each index is followed once, so
    // cycles end.
    std::vector<int> pending{index};
    while (!pending.empty())
    {
        const int at = pending.back();
        pending.pop_back();
        auto it = m_AssetBundleInfos.find(at);
        if (it == m_AssetBundleInfos.end())
            continue;
        for (int dependency : it->second.dependencies)
        {
            if (found.insert(dependency).second)
                pending.push_back(dependency);
        }
    }
}

void RegisterClass_AssetBundleManifest()
{
    RegisterInitializeClassCallback(AssetBundleManifest::kClassID, &AssetBundleManifest::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Names, indices and hashes hold no object references, so a pass that remaps references has
    // nothing to do here.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        transfer.Transfer(m_AssetBundleNames, "AssetBundleNames");
        transfer.Transfer(m_AssetBundlesWithVariant, "AssetBundlesWithVariant");
        transfer.Transfer(m_AssetBundleInfos, "AssetBundleInfos");
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AssetBundleManifest)
