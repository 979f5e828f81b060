/*
 * Resolves engine class IDs to managed classes and back, and shares one script cache per key
 * through a reference-counted registry. A rebuild fills a table indexed by class ID, where a type
 * without a managed class borrows its nearest ancestor's, and a reverse list that holds only a
 * type's own class. That list is searched by bisection, so it has to be sorted after additions and
 * before lookups. Classes registered after the rebuild arrive through a runtime hook and go
 * through the same resolve and sort steps. Registry lookups and changes after construction take a
 * recursive mutex, since they call one another.
 */
#include "Runtime/Scripting/ScriptingManager.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <functional>

// Points into the vector of one manager, so it has to be set again when that vector is resized and
// reset before it is emptied.
ScriptingClassPtr const* gClassIDToScriptingClass = nullptr;

namespace
{
constexpr const char* kEngineAssemblyFile = "OrvaneEngine.dll";
constexpr const char* kEngineClassNamespaces[] = {"OrvaneEngine", "OrvaneEngine.Audio",
                                                  "OrvaneEngine.Experimental.Director"};

// Looks at the class alone, so two entries for one class count as equal and a stable sort leaves
// them in the order they were added. std::less gives a total order even for unrelated pointers,
// which the plain operator does not promise.
bool ScriptingClassPointerLess(const std::pair<ScriptingClassPtr, int>& a, const std::pair<ScriptingClassPtr, int>& b)
{
    return std::less<ScriptingClassPtr>()(a.first, b.first);
}
} // namespace

// The context's slot is filled by whoever installs the manager (the global-manager loader), not
// here: a tool or a read that makes a second manager must not take over, and on deleting it
// empty, the slot of the one in use.
ScriptingManager::ScriptingManager(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
}

ScriptingManager::~ScriptingManager()
{
    // Both checks matter when a second manager exists: deleting it must leave the slot and the
    // published table of the other one alone.
    if (GetManagerPtrFromContext(ManagerContext::kScriptingManager) == this)
        SetManagerPtrInContext(ManagerContext::kScriptingManager, nullptr);
    if (gClassIDToScriptingClass == m_ClassIDToMonoClass.data())
        gClassIDToScriptingClass = nullptr;
    // The registry is emptied before the first Release, so a lookup made while the caches go finds
    // no entry instead of one already released.
    std::map<uint32_t, MonoScriptCache*> caches;
    caches.swap(m_ScriptCaches);
    for (auto& entry : caches)
        entry.second->Release();
}

void ScriptingManager::RebuildClassIDToScriptingClass()
{
    dynamic_array<ClassIDType> classIDs(kMemTempAlloc);
    Object::FindAllDerivedClasses(kClassObject, classIDs, false);
    // One more than the highest ID, as the table is indexed by ID: IDs 0, 4 and 29 give 30
    // entries, and those for unused IDs stay null. Starting at 1 keeps the table from being empty.
    int tableSize = 1;
    for (ClassIDType classID : classIDs)
        tableSize = std::max(tableSize, classID + 1);

    m_ClassIDToMonoClass.clear();
    m_ClassIDToMonoClass.resize(static_cast<size_t>(tableSize), nullptr);
    // Published only after the resize, which may move the storage.
    gClassIDToScriptingClass = m_ClassIDToMonoClass.data();
    m_ScriptingClassToClassID.clear();

    ScriptingClassPtr root = scripting_class_from_fullname(kEngineAssemblyFile, "OrvaneEngine", "Object");
    for (ClassIDType classID : classIDs)
        ResolveClassID(classID, root);

    // These IDs enter the reverse list only, so they don't enlarge the table. They come after the
    // engine types, so a class already listed for an engine type keeps that type's ID when
    // SortReverseMap drops duplicates.
    AddOutOfHierarchyClassIDToScriptingClass(100004, FindScriptingClassForClassName("Collision"));
    AddOutOfHierarchyClassIDToScriptingClass(100007, FindScriptingClassForClassName("Collision2D"));
    AddOutOfHierarchyClassIDToScriptingClass(100001, m_CommonScriptingClasses.boolean);
    AddOutOfHierarchyClassIDToScriptingClass(100000, m_CommonScriptingClasses.int32);
    AddOutOfHierarchyClassIDToScriptingClass(100002, m_CommonScriptingClasses.floatSingle);
    SortReverseMap();
    // A class of an engine type registered from now on is taken in as it comes.
    mono_orvane_set_class_parented_hook(&TakeInLateScriptingClassHook);
}

// Climbs from the type towards the root until a type has a managed class. If type 7 has none but
// its parent 3 does, entry 7 gets the class of 3 and nothing is added to the reverse list, so that
// class still maps back to 3. The ID must lie inside the table; both callers see to that.
void ScriptingManager::ResolveClassID(ClassIDType classID, ScriptingClassPtr root)
{
    ScriptingClassPtr klass = nullptr;
    ClassIDType current = classID;
    for (;;)
    {
        klass = FindScriptingClassForClassID(current, root);
        if (klass != nullptr || current == kClassObject)
            break;
        current = Object::GetSuperClassID(current);
    }
    m_ClassIDToMonoClass[static_cast<size_t>(classID)] = klass;
    if (klass != nullptr && current == classID)
    {
        m_ScriptingClassToClassID.emplace_back(klass, classID);
        // Done only for a type's own class; marking a borrowed one would overwrite the ancestor's
        // ID with that of the derived type.
        scripting_class_set_orvaneclassinformation(klass, classID, Object::IsClassIDSealed(classID));
    }
}

// Resolving a type again adds a pair that is already listed. The stable sort puts equal classes
// side by side, oldest first, and unique keeps that oldest pair.
void ScriptingManager::SortReverseMap()
{
    std::stable_sort(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), &ScriptingClassPointerLess);
    m_ScriptingClassToClassID.erase(std::unique(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                                    m_ScriptingClassToClassID.end());
}

// The hook is a plain function pointer with no manager attached, so the manager is looked up on
// each call; with none installed, the class is ignored.
void ScriptingManager::TakeInLateScriptingClassHook(ScriptingClassPtr klass)
{
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->TakeInLateScriptingClass(klass);
}

// Without this a class registered after the table was built (an engine type's script class
// registered late) would stay unknown: its type's objects would get wrappers of the nearest
// ancestor's class, whose fields are not the class's own.
void ScriptingManager::TakeInLateScriptingClass(ScriptingClassPtr klass)
{
    if (m_ClassIDToMonoClass.empty() || klass == nullptr)
        return; // no table yet: its rebuild finds the class
    const ClassIDType classID = Object::StringToClassID(scripting_class_get_name(klass));
    // Leaves out names that are no engine type, IDs beyond the table built earlier, and a class
    // that is already in place.
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToMonoClass.size() ||
        m_ClassIDToMonoClass[static_cast<size_t>(classID)] == klass)
        return;
    ScriptingClassPtr root = scripting_class_from_fullname(kEngineAssemblyFile, "OrvaneEngine", "Object");
    // Only the engine library's class of the type's name that derives from its Object.
    if (FindScriptingClassForClassID(classID, root) != klass)
        return;
    // The type and every type below it that answered with an ancestor's class.
    dynamic_array<ClassIDType> derived(kMemTempAlloc);
    // Types below may have borrowed from an ancestor further up, so they are resolved again too;
    // those with a class of their own get the same answer as before.
    Object::FindAllDerivedClasses(classID, derived, false);
    for (ClassIDType id : derived)
        if (static_cast<size_t>(id) < m_ClassIDToMonoClass.size())
            ResolveClassID(id, root);
    SortReverseMap();
}

void ScriptingManager::ClearClassIDToScriptingClass()
{
    if (gClassIDToScriptingClass == m_ClassIDToMonoClass.data())
        gClassIDToScriptingClass = nullptr;
    m_ClassIDToMonoClass.clear();
    m_ScriptingClassToClassID.clear();
}

// Appends without sorting, so SortReverseMap has to run before the next lookup.
void ScriptingManager::AddOutOfHierarchyClassIDToScriptingClass(int classID, ScriptingClassPtr klass)
{
    if (klass != nullptr)
        m_ScriptingClassToClassID.emplace_back(klass, classID);
}

int ScriptingManager::ClassIDForScriptingClass(ScriptingClassPtr klass) const
{
    // The 0 is a filler, as the comparison ignores the ID. lower_bound stops at the first class
    // not less than klass, which may be a different one, hence the equality test below.
    auto found = std::lower_bound(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                                  std::make_pair(klass, 0), &ScriptingClassPointerLess);
    if (found == m_ScriptingClassToClassID.end() || found->first != klass)
        return -1;
    return found->second;
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass)
{
    return klass != nullptr ? scripting_object_new(klass) : nullptr;
}

// Takes no reference for the caller; AcquireScriptCache is the call that does.
MonoScriptCache* ScriptingManager::GetMonoScriptCache(uint32_t key) const
{
    std::lock_guard<std::recursive_mutex> lock(m_ScriptCacheMutex);
    auto found = m_ScriptCaches.find(key);
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

MonoScriptCache* ScriptingManager::FindOrRegisterScriptCache(uint32_t key,
                                                             const std::function<MonoScriptCache*()>& create)
{
    std::lock_guard<std::recursive_mutex> lock(m_ScriptCacheMutex);
    auto found = m_ScriptCaches.find(key);
    if (found != m_ScriptCaches.end())
        return found->second;
    // Runs under the lock, so a second thread asking for the key waits and then finds this cache.
    // No Retain follows, unlike in RegisterScriptCache, because the registry takes over the
    // reference the new cache starts with.
    MonoScriptCache* cache = create();
    m_ScriptCaches.emplace(key, cache);
    return cache;
}

MonoScriptCache* ScriptingManager::AcquireScriptCache(uint32_t key, const std::function<MonoScriptCache*()>& create)
{
    // Locked again inside FindOrRegisterScriptCache, which works only because the mutex is
    // recursive. Holding it until after Retain keeps NotifyScriptCacheRelease from dropping the
    // cache in between: a count of 1 has become 2 by the time that call can look.
    std::lock_guard<std::recursive_mutex> lock(m_ScriptCacheMutex);
    MonoScriptCache* cache = FindOrRegisterScriptCache(key, create);
    cache->Retain();
    return cache;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_ScriptCacheMutex);
    // When the key is already taken, emplace changes nothing and no reference is added, so the
    // cache passed in stays entirely the caller's.
    if (m_ScriptCaches.emplace(cache->GetScriptKey(), cache).second)
        cache->Retain(); // the registry's reference, the last one to go
}

void ScriptingManager::NotifyScriptCacheRelease(uint32_t key, const MonoScriptCache* released)
{
    std::lock_guard<std::recursive_mutex> lock(m_ScriptCacheMutex);
    auto found = m_ScriptCaches.find(key);
    if (found == m_ScriptCaches.end() || (released != nullptr && found->second != released) ||
        found->second->GetRefCount() > 1)
        return;
    // Erased before the Release that may free the cache, so the registry never holds a dangling
    // pointer.
    MonoScriptCache* cache = found->second;
    m_ScriptCaches.erase(found);
    cache->Release();
}

ScriptingManager& GetScriptingManager()
{
    return static_cast<ScriptingManager&>(GetManagerFromContext(ManagerContext::kScriptingManager));
}

ScriptingManager* GetScriptingManagerPtr()
{
    return static_cast<ScriptingManager*>(GetManagerPtrFromContext(ManagerContext::kScriptingManager));
}

namespace Scripting
{
// The table is indexed without a range check, so the ID must be from 0 to GetClassIDTableSize() -
// 1.
ScriptingClassPtr ClassIDToScriptingType(int classID)
{
    return GetScriptingManager().ClassIDToScriptingClass(classID);
}
} // namespace Scripting

// Namespaces are tried in the order listed and the first match wins, so a name present in both the
// main and the audio namespace gives the main one.
ScriptingClassPtr FindScriptingClassForClassName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const char* nameSpace : kEngineClassNamespaces)
        if (ScriptingClassPtr klass = scripting_class_from_fullname(kEngineAssemblyFile, nameSpace, name))
            return klass;
    return nullptr;
}

ScriptingClassPtr FindScriptingClassForClassID(int classID, ScriptingClassPtr objectClass)
{
    ScriptingClassPtr klass = FindScriptingClassForClassName(Object::ClassIDToString(classID));
    // A managed class may share an engine type's name without representing it; the ancestry test
    // turns such a class away.
    if (klass != nullptr && scripting_class_is_subclass_of(klass, objectClass))
        return klass;
    return nullptr;
}
