#pragma once
// The shared per-class script cache: the class, its kind and the method table in which each
// engine callback and engine message has a fixed slot, built once with every signature check
// done then. The scripting manager's registry holds the last reference.
#include "Runtime/Scripting/ScriptingTypes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class Object;
struct CachedSerializationData;

enum MonoScriptType : int32_t
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeClassNotDerivedFromMonoBehaviour = -2,
    kScriptTypeClassDoesNotExist = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeNothingAssigned = -7,
};

// The fixed method slots; engine message i has slot kFixedMethodSlotCount + i.
enum : int
{
    kMethodUpdate = 0,
    kMethodLateUpdate = 1,
    kMethodFixedUpdate = 2,
    kMethodAwake = 3,
    kMethodStart = 4,
    kMethodMain = 5,
    kMethodRenderObject = 6,
    kMethodAddToManager = 7,
    kMethodRemoveFromManager = 8,
    kMethodRemoveFromManagerInternal = 9,
    kMethodCoroutineStart = 10,
    kMethodCoroutineMain = 11,
    kMethodRenderImageFilter = 12,
    kMethodDrawGizmos = 13,
    kMethodGUI = 14,
    kMethodValidateProperties = 15,
    kMethodSerializeNetView = 16,
    kMethodNetworkInstantiate = 17,
    kMethodOnDestroy = 18,
    kMethodAudioFilterRead = 19,
    kMethodOnDidApplyAnimationProperties = 20,
    kFixedMethodSlotCount = 28,
    kMethodNameTableSize = 29,
};

// Receives (method, class, object for error attribution); answers the method or the null
// method when it rejects it.
using ValidateMethodCallback = ScriptingMethodMono (*)(ScriptingMethodMono method, ScriptingClassPtr klass,
                                                       Object* object);
using MonoRPCCallback = void (*)(const char* methodName);

class MonoScriptCache
{
public:
    explicit MonoScriptCache(uint32_t scriptKey, ScriptingClassPtr klass = nullptr)
        : m_ScriptKey(scriptKey), m_Class(klass)
    {
        m_Methods.reserve(4);
    }
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    // Registers the cache under its class hash unless one is registered there already.
    void Retain();
    // At zero the cache is destroyed; while still positive, the scripting manager is told so
    // that it can drop the cache once only its own reference is left.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    int RefCount() const { return GetRefCount(); }
    uint32_t GetScriptKey() const { return m_ScriptKey; }
    ScriptingClassPtr GetClass() const { return m_Class; }
    int GetScriptType() const { return m_ScriptType; }
    const std::vector<ScriptingMethodMono>& GetMethods() const { return m_Methods; }
    bool IsStateMachineBehaviour() const { return m_IsStateMachineBehaviour; }
    bool IsSharedBetweenAnimators() const { return m_IsSharedBetweenAnimators; }

    // The field-serialization queues of the class, built on first use; deleted with the cache.
    CachedSerializationData* GetSerializationCache() const
    {
        return m_SerializationCache.load(std::memory_order_acquire);
    }
    // Publishes built when none is yet; otherwise deletes built. Answers the published data.
    CachedSerializationData* PublishSerializationCache(CachedSerializationData* built);

private:
    friend MonoScriptCache* CreateMonoScriptCache(const std::string&, ScriptingClassPtr, Object*);
    ~MonoScriptCache();

    std::atomic<int> m_RefCount{1};
    uint32_t m_ScriptKey;
    ScriptingClassPtr m_Class;
    std::vector<ScriptingMethodMono> m_Methods;
    int m_ScriptType = kScriptTypeNotInitialized;
    bool m_IsStateMachineBehaviour = false;
    bool m_IsSharedBetweenAnimators = false;
    std::atomic<CachedSerializationData*> m_SerializationCache{nullptr};
};

uint32_t GenerateMonoScriptCacheHash(const std::string& identifier);
// "assembly:namespace:Outer+Inner"; "ClassNotFound" for null.
std::string BuildScriptClassId(ScriptingClassPtr klass);
void GetScriptClassIdComponents(ScriptingClassPtr klass, std::string& assembly, std::string& nameSpace,
                                std::string& name);
void AppendNestedClassName(ScriptingClassPtr klass, std::string& out);

// A new cache with its method table built; errors are attributed to the object.
MonoScriptCache* CreateMonoScriptCache(const std::string& identifier, ScriptingClassPtr klass, Object* object);
// The registered cache of the class, or a new one; not yet retained for the caller. Safe
// only while no other thread can release the class's last owner: owners use the next one.
MonoScriptCache* FindOrCreateMonoScriptCache(ScriptingClassPtr klass, Object* object);
// The same, retained for the caller in one step under the registry's lock (safe across
// threads); the caller releases it once.
MonoScriptCache* AcquireMonoScriptCache(ScriptingClassPtr klass, Object* object);

bool IsValidScriptType(int type);
std::string FormatScriptTypeError(int type, const std::string& className);

void RegisterValidateMethodCallback(int slot, ValidateMethodCallback validator, const char* methodName);
void RegisterMonoRPC(MonoRPCCallback callback);
const char* GetScriptMethodName(int slot);

bool CheckMethodParameters(ScriptingMethodMono method, ScriptingClassPtr klass, const ScriptingClassPtr* expected,
                           int count, Object* object, Object* manager);
bool Check2MethodParameters(ScriptingMethodMono method, ScriptingClassPtr klass, ScriptingClassPtr a,
                            ScriptingClassPtr b, Object* object, Object* manager);
bool Check3MethodParameters(ScriptingMethodMono method, ScriptingClassPtr klass, ScriptingClassPtr a,
                            ScriptingClassPtr b, ScriptingClassPtr c, Object* object, Object* manager);
bool Check4MethodParameters(ScriptingMethodMono method, ScriptingClassPtr klass, ScriptingClassPtr a,
                            ScriptingClassPtr b, ScriptingClassPtr c, ScriptingClassPtr d, Object* object,
                            Object* manager);
