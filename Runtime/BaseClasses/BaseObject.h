#pragma once
// Object: the root of every engine class. It carries the instance ID by which it is found,
// a flags word (memory label, hide flags, persistent bit, cached class ID), its event
// callbacks and its script wrapper. This header also holds the class registry (class IDs,
// names, bases, factories, per-class hooks, the derived-from bit matrix), production by
// class ID and the instance-ID table.
//
// The instance-ID counter and the instance-ID table are safe to use from the loading
// thread and the main thread at once: the counter is atomic and every access to the table
// holds the table's own lock (the creation lock still orders whole creations).
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>

using ClassIDType = int;

// The transfer kinds an object's virtual transfer slots take (the transfer protocol).
template<bool kSwap>
class StreamedBinaryRead;
template<bool kSwap>
class StreamedBinaryWrite;
class RemapPPtrTransfer;
class ProxyTransfer;
class SafeBinaryRead;

enum ObjectCreationMode : int
{
    kCreateObjectDefault = 0,           // main thread: entered into the table under the creation lock
    kCreateObjectFromNonMainThread = 1, // loading thread: a given ID is registered later
    kCreateObjectDefaultNoLock = 2,     // the caller holds the creation lock already
};

enum AwakeFromLoadMode : int
{
    kDefaultAwakeFromLoad = 0,
    kDidLoadFromDisk = 1 << 0,
    kDidLoadThreaded = 1 << 1, // read on the loading thread (the persistent manager passes both: 3)
    kInstantiateOrCreateFromCodeAwakeFromLoad = 1 << 2, // created from code, added or cloned
    kActivateAwakeFromLoad = 1 << 3,
    kAnimationAwakeFromLoad = 1 << 4, // changed by animation
    kDefaultAwakeFromLoadInvalid = -1,
};

// Class IDs the object model itself refers to.
enum : ClassIDType
{
    kClassObject = 0,
    kClassGameObject = 1,
    kClassComponent = 2,
    kClassLevelGameManager = 3,
    kClassTransform = 4,
    kClassGlobalGameManager = 6,
    kClassBehaviour = 8,
    kClassGameManager = 9,
    kClassEditorExtension = 18,
    kClassTexture = 27,
    kClassTexture2D = 28,
    kClassTextAsset = 49,
    kClassTagManager = 78,
    kClassMonoBehaviour = 114,
    kClassMonoScript = 115,
    kClassNamedObject = 130,
    kClassPreloadData = 150,
    kClassSpriteRenderer = 212,
    kClassRectTransform = 224,
};

class Object;
using ObjectProduceFunction = Object* (*)(MemLabelIdentifier label, ObjectCreationMode mode);
using ObjectEventCallback = void (*)(void* userData, void* sender, int eventCode);

enum ObjectEventCode : int
{
    kBecameVisibleEvent = 0,
    kBecameInvisibleEvent = 1,
    kWillDestroyEvent = 2,
    kAnimatorClearEvent = 3,
};

struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
};

class Object
{
public:
    struct RTTI
    {
        RTTI* base;
        ObjectProduceFunction factory;
        ClassIDType classID;
        const char* className;
        int size;
        bool isAbstract;
        bool isSealed;
        bool isDeprecated;
    };

    static constexpr ClassIDType kClassID = kClassObject;
    static const char* GetClassStringStatic() { return "Object"; }

    Object(MemLabelIdentifier label, ObjectCreationMode mode);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // ---- Virtual operations (defaults do nothing) ----
    virtual void MainThreadCleanup() {}
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) {}
    virtual void AwakeFromLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void SmartReset() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) {}
    virtual bool ShouldIgnoreInGarbageDependencyTracking() { return false; }
    virtual void SetHideFlags(int flags);
    virtual size_t GetRuntimeMemorySize() const { return 0; }
    virtual ClassIDType GetClassIDVirtualInternal() const { return kClassObject; }
    virtual void SetCachedScriptingObject(ScriptingObjectPtr object);
    virtual bool GetNeedsPerObjectTypeTree() const { return false; }
    // One slot per transfer kind; Object itself serialises no fields.
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) {}
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) {}
    virtual void VirtualRedirectTransfer(ProxyTransfer& transfer) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) {}
    virtual void VirtualRedirectTransfer(SafeBinaryRead& transfer) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) {}

    template<class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }

    // ---- Fields ----
    int GetInstanceID() const { return m_InstanceID; }
    ClassIDType GetClassID() const { return static_cast<ClassIDType>(m_Bits >> 21); }
    const char* GetClassName() const { return ClassIDToString(GetClassID()); }
    MemLabelIdentifier GetMemoryLabel() const { return static_cast<MemLabelIdentifier>(m_Bits & 0xFFF); }
    int GetHideFlags() const { return static_cast<int>((m_Bits >> 14) & 0x3F); }
    bool IsPersistent() const { return (m_Bits >> 20) & 1; }
    void SetIsPersistent(bool persistent);
    // Two bits (12 and 13 of the flags word) that a pass over many objects may use as marks; the
    // pass that sets them clears them first.
    int GetTemporaryFlags() const { return static_cast<int>((m_Bits >> 12) & 0x3); }
    void SetTemporaryFlags(int flags)
    {
        m_Bits = (m_Bits & ~(0x3u << 12)) | ((static_cast<uint32_t>(flags) & 0x3u) << 12);
    }
    uint32_t GetFlagsWordForTests() const { return m_Bits; }
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_CachedScriptingObject; }
    uint32_t GetScriptingGCHandle() const { return m_ScriptHandle; }
    bool IsDerivedFrom(ClassIDType base) const { return IsDerivedFromClassID(GetClassID(), base); }

    // Stores the virtual class-ID answer in the flags word.
    static void CalculateCachedClassID(Object* object);

    // ---- Events ----
    void AddEvent(ObjectEventCallback callback, void* userData);
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    void InvokeEvent(int eventCode);

    // ---- Class registry ----
    static void RegisterClass(); // class 0 "Object"
    static void RegisterClass(ClassIDType classID, ClassIDType baseClassID, const char* name, int size,
                              ObjectProduceFunction factory, bool isAbstract, bool isSealed = false);
    static void InitializeAllClasses();
    static void CallInitializeClass();
    static void CallPostInitializeClass();
    static void CleanupAllClasses();

    static RTTI* ClassIDToRTTI(ClassIDType classID);
    static const char* ClassIDToString(ClassIDType classID);
    static ClassIDType StringToClassID(const char* name);
    static ClassIDType StringToClassID(const std::string& name) { return StringToClassID(name.c_str()); }
    static ClassIDType GetSuperClassID(ClassIDType classID);
    static bool IsClassIDSealed(ClassIDType classID);
    static void MarkDeprecated(ClassIDType classID);
    static bool IsDerivedFromClassID(ClassIDType classID, ClassIDType base);
    static void FindAllDerivedClasses(ClassIDType base, dynamic_array<ClassIDType>& out, bool onlyNonAbstract);

    // Counts the builds of the derived-from tables: tables derived from the class hierarchy
    // are built again when it changes.
    static uint32_t GetClassTableGeneration();

    static constexpr ClassIDType ms_MaxClassID = 327;
    static const uint32_t* ms_IsDerivedFromBitMap;

    // ---- Production and instance IDs ----
    static Object* Produce(ClassIDType classID, int instanceID, MemLabelIdentifier label, ObjectCreationMode mode);
    static void AllocateAndAssignInstanceID(Object* object);
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDNoLock(Object* object);
    // RegisterInstanceIDNoLock of each, in order, holding the table once for all of them.
    // True when every one was entered; changes then receives the table's change count as
    // the last one was (see GetInstanceIDTableChanges).
    static bool RegisterInstanceIDsNoLock(Object* const* objects, size_t count, uint32_t* changes = nullptr);
    static void InsertObjectInMap(Object* object);
    static void DoneLoadingManagers();

    // Table lookup only: null when the ID is not in the table.
    static Object* IDToPointer(int instanceID);
    // A hint for walks over many IDs: starts fetching the table slot a later lookup or
    // registration of the ID reads; changes nothing.
    static void PrefetchInstanceID(int instanceID);
    // A count that moves with every entry or removal of the table (odd while one is under
    // way): while it equals a count taken when IDs were entered, they still name the objects
    // they were entered with.
    static uint32_t GetInstanceIDTableChanges();
    // How many IDs ahead such walks ask: enough to overlap the misses, few enough to stay cached.
    static constexpr int kInstanceIDPrefetchDistance = 8;
    static size_t GetLoadedObjectCount();
    static void CheckInstanceIDsLoaded(int* instanceIDs, int count);
    static void FindInstanceIDsOfType(ClassIDType classID, dynamic_array<int>& out, bool sorted);
    static void FindObjectsOfType(ClassIDType classID, dynamic_array<Object*>& out, bool sorted);
    static bool FindAnyObjectOfType(ClassIDType classID);

    // Loader and test helper: gives an object an instance ID without entering it.
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

private:
    friend void delete_object_internal_step1(Object* object);
    friend void delete_object_internal_step2(Object* object);

    int m_InstanceID;
    uint32_t m_Bits;
    EventEntry* m_EventIndex;
    uint32_t m_ScriptHandle;
    ScriptingObjectPtr m_CachedScriptingObject;
};

// ---- Registry tables (run-time initialisation and clean-up) ----
namespace BaseObjectManager
{
void StaticInitialize();
void StaticDestroy();
} // namespace BaseObjectManager

using RegisterClassCallback = void (*)();
void RegisterInitializeClassCallback(ClassIDType classID, RegisterClassCallback registerClass,
                                     RegisterClassCallback initializeClass, RegisterClassCallback postInitializeClass,
                                     RegisterClassCallback cleanupClass);

// ---- Instance IDs ----
int AllocateNextLowestInstanceID();
// Tests only: the run-time counter back to its start value (-10).
void ResetLowestInstanceIDForTests();
void LockObjectCreation();
void UnlockObjectCreation();

// ---- Finding objects ----
Object* ReadObjectFromPersistentManager(int instanceID);
Object* PreallocateObjectFromPersistentManager(int instanceID, bool threaded);
// The table, else the persistent manager (which may load the object).
Object* InstanceIDToObject(int instanceID);
Object* InstanceIDToObjectPartiallyLoadedThreadSafe(int instanceID, bool lock);
bool IsObjectAvailable(int instanceID);
struct LocalSerializedObjectIdentifier;
void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& identifier);
void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& instanceID);

// ---- Destruction ----
void delete_object_internal_step1(Object* object);
void delete_object_internal_step2(Object* object);
void delete_object_internal(Object* object);
void DestroySingleObject(Object* object);
void UnloadObject(Object* object);
void DestroyWithoutLoadingButDontDestroyFromFile(int instanceID);
void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();
inline bool IsWorldPlaying()
{
    return true;
}

// ---- Event manager ----
class MemoryPool;
class EventManager
{
public:
    EventManager();
    ~EventManager();
    EventEntry* AddEvent(ObjectEventCallback callback, void* userData, EventEntry* next);
    // Returns a whole list to the pool.
    void RemoveEvent(EventEntry* list);
    void FreeEntry(EventEntry* entry);

private:
    MemoryPool* m_Pool;
};
EventManager& GetEventManager();

template<class T>
inline T* dynamic_object_cast(Object* object)
{
    return object != nullptr && object->IsDerivedFrom(T::kClassID) ? static_cast<T*>(object) : nullptr;
}

// Class declaration boilerplate: the class's ID, its base, its registration and factory.
#define ORVANE_DECLARE_OBJECT(TYPE, PARENT, CLASSID, NAME)                                                             \
public:                                                                                                                \
    using Super = PARENT;                                                                                              \
    static constexpr ClassIDType kClassID = CLASSID;                                                                   \
    static const char* GetClassStringStatic()                                                                          \
    {                                                                                                                  \
        return NAME;                                                                                                   \
    }                                                                                                                  \
    ClassIDType GetClassIDVirtualInternal() const override                                                             \
    {                                                                                                                  \
        return CLASSID;                                                                                                \
    }                                                                                                                  \
    static void RegisterClass();                                                                                       \
    static Object* PRODUCE(MemLabelIdentifier label, ObjectCreationMode mode);

#define ORVANE_IMPLEMENT_OBJECT_REGISTRATION(TYPE, ABSTRACT, SEALED)                                                   \
    void TYPE::RegisterClass()                                                                                         \
    {                                                                                                                  \
        if (Object::ClassIDToRTTI(Super::kClassID) == nullptr)                                                         \
            Super::RegisterClass();                                                                                    \
        Object::RegisterClass(kClassID, Super::kClassID, GetClassStringStatic(), sizeof(TYPE), &TYPE::PRODUCE,         \
                              ABSTRACT, SEALED);                                                                       \
    }

#define ORVANE_IMPLEMENT_OBJECT(TYPE, SEALED)                                                                          \
    ORVANE_IMPLEMENT_OBJECT_REGISTRATION(TYPE, false, SEALED)                                                          \
    Object* TYPE::PRODUCE(MemLabelIdentifier label, ObjectCreationMode mode)                                           \
    {                                                                                                                  \
        return ORVANE_NEW_ALIGNED(TYPE, label, 16)(label, mode);                                                       \
    }

// Abstract classes register a factory that returns null.
#define ORVANE_IMPLEMENT_ABSTRACT_OBJECT(TYPE)                                                                         \
    ORVANE_IMPLEMENT_OBJECT_REGISTRATION(TYPE, true, false)                                                            \
    Object* TYPE::PRODUCE(MemLabelIdentifier, ObjectCreationMode)                                                      \
    {                                                                                                                  \
        return nullptr;                                                                                                \
    }
