#include "Runtime/Misc/ResourceManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>

ORVANE_IMPLEMENT_OBJECT(ResourceManager, false)

namespace
{
constexpr ClassIDType kMonoScriptClassID = 115;

bool DependencyLess(const ResourceManager::Dependency& a, const ResourceManager::Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}

// The class of a referenced object without loading it: the live object's, else the one its
// stored file records for it.
ClassIDType ClassOfReference(int instanceID)
{
    if (Object* object = Object::IDToPointer(instanceID))
        return object->GetClassID();
    PersistentManager* manager = GetPersistentManagerIfExists();
    return manager != nullptr ? manager->GetSerializedClassID(instanceID) : -1;
}
} // namespace

void ResourceManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SortDependencies();
}

void ResourceManager::SortDependencies()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), DependencyLess);
}

void ResourceManager::SetDependentAssets(std::vector<Dependency> dependencies)
{
    m_DependentAssets = std::move(dependencies);
    SortDependencies();
}

ResourceManager::range ResourceManager::GetPathRange(const std::string& path) const
{
    return m_Container.equal_range(ToLower(path));
}

const ResourceManager::Dependency* ResourceManager::FindDependencyEntry(int instanceID) const
{
    Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    auto it = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, DependencyLess);
    if (it == m_DependentAssets.end() || it->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*it;
}

void ResourceManager::FindDependencies(int instanceID, dynamic_array<int>& out) const
{
    if (std::find(out.begin(), out.end(), instanceID) != out.end())
        return;
    out.push_back(instanceID);
    const Dependency* entry = FindDependencyEntry(instanceID);
    if (entry == nullptr)
        return;
    for (const PPtr<Object>& dependency : entry->m_Dependencies)
        FindDependencies(dependency.GetInstanceID(), out);
}

void ResourceManager::PreloadDependenciesWalk(int instanceID, bool scriptsOnly, std::vector<int>& visited)
{
    if (std::find(visited.begin(), visited.end(), instanceID) != visited.end())
        return;
    const Dependency* entry = FindDependencyEntry(instanceID);
    if (entry == nullptr)
        return;
    visited.push_back(instanceID);
    // A copy: loading may run code that reads the container, never changes it, but the walk
    // must not depend on that.
    const std::vector<PPtr<Object>> dependencies = entry->m_Dependencies;
    for (const PPtr<Object>& dependency : dependencies)
    {
        const int id = dependency.GetInstanceID();
        if (!scriptsOnly || ClassOfReference(id) == kMonoScriptClassID)
            (void)InstanceIDToObject(id);
        PreloadDependenciesWalk(id, scriptsOnly, visited);
    }
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    // Scripts first: the other assets' script components need their classes when they load.
    std::vector<int> visited;
    PreloadDependenciesWalk(instanceID, true, visited);
    visited.clear();
    PreloadDependenciesWalk(instanceID, false, visited);
}

ResourceManager& GetResourceManager()
{
    return static_cast<ResourceManager&>(GetManagerFromContext(ManagerContext::kResourceManager));
}

ResourceManager* GetResourceManagerPtr()
{
    return dynamic_object_cast<ResourceManager>(GetManagerPtrFromContext(ManagerContext::kResourceManager));
}

void RegisterClass_ResourceManager()
{
    RegisterInitializeClassCallback(ResourceManager::kClassID, &ResourceManager::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void ResourceManager::Dependency::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Object);
    TRANSFER(m_Dependencies);
}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Container);
    TRANSFER(m_DependentAssets);
    // Lookups search the list by instance ID, whatever order the stream stored it in.
    if constexpr (TransferFunction::IsReading())
        SortDependencies();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)
