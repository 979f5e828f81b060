#pragma once
// ScriptingManager: the global manager (context slot 5) that maps engine class IDs to the
// managed classes that represent them and back, keeps the registry of shared script caches
// and embeds the common managed classes. The script manager derives from it and fills it
// when the assemblies are loaded.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoScriptManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class MonoScriptCache;

class ScriptingManager : public GlobalGameManager
{
public:
    ScriptingManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    // Rebuilds the class-ID table and its reverse map from the loaded engine library.
    virtual void RebuildClassIDToScriptingClass();
    virtual bool IsTrustedToken(const std::string&) { return false; }

    // Adds (klass, classID) to the reverse map only; ignored for null. Sorted at the end of a
    // rebuild.
    void AddOutOfHierarchyClassIDToScriptingClass(int classID, ScriptingClassPtr klass);
    // The class-ID table entry; the class ID must be a valid engine class ID.
    ScriptingClassPtr ClassIDToScriptingClass(int classID) const { return m_ClassIDToMonoClass[classID]; }
    int GetClassIDTableSize() const { return static_cast<int>(m_ClassIDToMonoClass.size()); }
    // -1 when the class is not in the reverse map.
    int ClassIDForScriptingClass(ScriptingClassPtr klass) const;
    // A new object of the class without its constructor run; null for null.
    ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass);

    MonoScriptCache* GetMonoScriptCache(uint32_t key) const;
    // Keeps the first cache registered for a key.
    void RegisterScriptCache(MonoScriptCache* cache);
    void NotifyScriptCacheRelease(uint32_t key) { NotifyScriptCacheRelease(key, nullptr); }
    // Drops the entry of the key when only the registry's reference is left; with a released
    // cache given, only when that cache is the one registered (it is compared, never read).
    void NotifyScriptCacheRelease(uint32_t key, const MonoScriptCache* released);
    // Under the registry's lock: the cache registered for the key, else create(key) registered
    // with its initial reference as the registry's. Threads asking for one key get one cache.
    MonoScriptCache* FindOrRegisterScriptCache(uint32_t key, const std::function<MonoScriptCache*()>& create);
    // The same, with a reference taken for the caller under the same lock: a cache whose last
    // owner releases it meanwhile is either kept alive by that reference or already dropped
    // and built anew, never handed out while it is being freed.
    MonoScriptCache* AcquireScriptCache(uint32_t key, const std::function<MonoScriptCache*()>& create);

    CommonScriptingClasses& GetCommonClasses() { return m_CommonScriptingClasses; }
    MonoScriptManager& GetMonoScriptManager() { return m_MonoScriptManager; }

    // Takes a class registered after the table was built into it: when it is the engine
    // library's class named as an engine type, that type and the types below it that answered
    // with an ancestor's class answer with it from now on. Wrappers made before stay as made.
    void TakeInLateScriptingClass(ScriptingClassPtr klass);

private:
    static void TakeInLateScriptingClassHook(ScriptingClassPtr klass);
    // Sets the table entry of the class ID (its own class or its nearest ancestor's) and adds
    // its own to the reverse map, unsorted.
    void ResolveClassID(ClassIDType classID, ScriptingClassPtr root);
    void SortReverseMap();

    CommonScriptingClasses m_CommonScriptingClasses{};
    std::vector<ScriptingClassPtr> m_ClassIDToMonoClass;
    std::map<uint32_t, MonoScriptCache*> m_ScriptCaches;
    mutable std::recursive_mutex m_ScriptCacheMutex;
    std::vector<std::pair<ScriptingClassPtr, int>> m_ScriptingClassToClassID;

protected:
    // Empties the class-ID table and its reverse map (the published table pointer too).
    void ClearClassIDToScriptingClass();

    MonoScriptManager m_MonoScriptManager;
};

// The first element of the class-ID table, published by every rebuild (null before).
extern ScriptingClassPtr const* gClassIDToScriptingClass;

ScriptingManager& GetScriptingManager();
ScriptingManager* GetScriptingManagerPtr();

namespace Scripting
{
ScriptingClassPtr ClassIDToScriptingType(int classID);
} // namespace Scripting

// The class of that name in "OrvaneEngine.dll", searched in the namespaces "OrvaneEngine",
// "OrvaneEngine.Audio" and "OrvaneEngine.Experimental.Director".
ScriptingClassPtr FindScriptingClassForClassName(const char* name);
// The class named like the class ID, when it derives from objectClass.
ScriptingClassPtr FindScriptingClassForClassID(int classID, ScriptingClassPtr objectClass);
