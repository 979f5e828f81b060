#pragma once
// ResourceManager: the global game manager (slot 12) holding the Resources container: every
// asset a build placed in a Resources folder, keyed by its lower-case path without extension,
// and for each such asset the assets it references directly. The script-facing loads look
// paths up here and load the dependencies before the asset. The container does not keep its
// assets alive: unused-asset collection never follows it.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class ResourceManager : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(ResourceManager, GlobalGameManager, 147, "ResourceManager")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    struct Dependency
    {
        DECLARE_SERIALIZE(ResourceManager_Dependency)
        PPtr<Object> m_Object;
        std::vector<PPtr<Object>> m_Dependencies;
    };
    using Container = std::multimap<std::string, PPtr<Object>>;
    using range = std::pair<Container::const_iterator, Container::const_iterator>;

    ResourceManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

    // Sorts the dependency list by the instance ID of its assets (binary search relies on it).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    range GetAll() const { return {m_Container.begin(), m_Container.end()}; }
    // The entries stored under the path, lower-cased (A-Z only); empty when none.
    range GetPathRange(const std::string& path) const;
    // Loads everything the asset depends on, scripts first; not the asset itself.
    void PreloadDependencies(int instanceID);
    // The asset followed by each of its dependencies once, depth first.
    void FindDependencies(int instanceID, dynamic_array<int>& out) const;

    // Building the container (tools and tests); the dependency list is sorted again.
    void AddResource(const std::string& path, PPtr<Object> asset) { m_Container.emplace(path, asset); }
    void SetDependentAssets(std::vector<Dependency> dependencies);
    const std::vector<Dependency>& GetDependentAssets() const { return m_DependentAssets; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void SortDependencies();
    const Dependency* FindDependencyEntry(int instanceID) const;
    void PreloadDependenciesWalk(int instanceID, bool scriptsOnly, std::vector<int>& visited);

    Container m_Container;
    std::vector<Dependency> m_DependentAssets;
};

ResourceManager& GetResourceManager();
ResourceManager* GetResourceManagerPtr();

void RegisterClass_ResourceManager();
