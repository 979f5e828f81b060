/*
 * Keeps the class table and the table of live objects by instance ID, and creates, finds and
 * destroys objects through them. RegisterClass enters class records first; InitializeAllClasses
 * then flattens their base chains into a bit matrix that the type queries read. Produce calls a
 * class's factory, gives the object an ID, caches its class ID and, in most modes, enters it into
 * the ID table. Lookups try that table first, and some fall back to the persistent manager. The
 * locking paths share gCreateObjectMutex, while functions named NoLock leave the locking to their
 * caller.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/InstanceIDTable.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/CStringLess.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace
{
// One class's hooks, stored at the index of its class ID. A null member means no hook for that
// pass, and a slot with four nulls counts as free.
struct RegisterClassCallbackStruct
{
    // Run by InitializeAllClasses before it builds the bit matrix, so classes entered by this hook
    // are part of it.
    RegisterClassCallback registerClass = nullptr;
    RegisterClassCallback initializeClass = nullptr;
    RegisterClassCallback postInitializeClass = nullptr;
    // Run by CleanupAllClasses just before the hook list itself is deleted.
    RegisterClassCallback cleanupClass = nullptr;
};

// Owns the class records. Each record's base pointer leads to another node of this map, so walking
// up the bases needs no further lookups.
std::map<ClassIDType, Object::RTTI>* gRTTI = nullptr;
// The records of gRTTI by class ID for the IDs below kRTTIIndexLimit: every production and
// many class queries look a class up, and the ordered map's walk is a chain of dependent
// loads. The map's nodes never move, so the pointers hold until the registry goes.
constexpr ClassIDType kRTTIIndexLimit = 4096;
std::vector<Object::RTTI*>* gRTTIByClassID = nullptr;
// The keys are the name pointers given to RegisterClass, not copies: the strings must outlive this
// map.
std::map<const char*, ClassIDType, CStringLess>* gStringToClassID = nullptr;
// One bit per class ID below ms_MaxClassID, set where a record existed when InitializeAllClasses
// last ran.
std::vector<uint32_t>* gRegisteredClassIDs = nullptr;
// A square matrix with one row per class and one column per possible base.
// Object::ms_IsDerivedFromBitMap points at its storage, so resizing this vector means setting that
// pointer again.
std::vector<uint32_t>* gIsDerivedFromBitMap = nullptr;
// Made by the first RegisterInitializeClassCallback, which therefore works before StaticInitialize
// has run.
std::vector<RegisterClassCallbackStruct>* gRegisterClassCallbacks = nullptr;

// Created and destroyed on the main thread at start-up and clean-up; found through by every
// thread without a lock.
std::atomic<InstanceIDTable*> gIDToPointer{nullptr};

// Held while an object gets its ID and its table entry. DestroySingleObject and UnloadObject hold
// it for the whole destruction, so event callbacks and MainThreadCleanup run under it.
Mutex gCreateObjectMutex;
// Counts the runs of InitializeAllClasses, so that a holder of data derived from the class table
// can notice a rebuild.
uint32_t gClassTableGeneration = 0;
constexpr int kInitialLowestInstanceID = -10;
// The lowest generated ID so far. Generated IDs go down from here by 2, so they are negative and
// even.
std::atomic<int> gLowestInstanceID{kInitialLowestInstanceID};
bool gDisableImmediateDestruction = false;
EventManager* gEventManager = nullptr;

// A null vector or an index past its end reads as false. Index 70, for instance, is bit 6 of word
// 2.
bool TestBit(const std::vector<uint32_t>* bits, size_t index)
{
    return bits != nullptr && index / 32 < bits->size() && (((*bits)[index / 32] >> (index % 32)) & 1u) != 0;
}

// Unlike TestBit this does not check the range: the vector must already hold word index / 32.
void WriteBit(std::vector<uint32_t>& bits, size_t index, bool value)
{
    if (value)
        bits[index / 32] |= 1u << (index % 32);
    else
        bits[index / 32] &= ~(1u << (index % 32));
}

// The acquire load pairs with the release store in StaticInitialize: a thread that sees the
// pointer also sees the finished table. The result is null before start-up and after clean-up, so
// callers test it.
InstanceIDTable* IDTable()
{
    return gIDToPointer.load(std::memory_order_acquire);
}

void InsertIntoTable(Object* object)
{
    if (InstanceIDTable* table = IDTable())
        table->Insert(object->GetInstanceID(), object);
}

// Only the entry of this very object goes: an object that never made it into the table
// (a duplicate ID) must not take another object's entry with it.
void EraseFromTable(int instanceID, const Object* object)
{
    if (InstanceIDTable* table = IDTable())
        table->Erase(instanceID, object);
}

// Hands collect each object whose class is classID or derives from it. The test reads the bit
// matrix, so nothing matches until InitializeAllClasses has run.
template<class Collect>
void WalkTable(ClassIDType classID, Collect&& collect)
{
    InstanceIDTable* table = IDTable();
    if (table == nullptr)
        return;
    table->ForEach(
        [&](Object* object)
        {
            // True means go on with the next entry, so objects that do not match are skipped;
            // collect may return false to end the walk.
            if (object == nullptr || !Object::IsDerivedFromClassID(object->GetClassID(), classID))
                return true;
            return collect(object);
        });
}
} // namespace

// Null until InitializeAllClasses has built the matrix, and IsDerivedFromClassID answers false as
// long as it is.
const uint32_t* Object::ms_IsDerivedFromBitMap = nullptr;

// ---- Object ----

Object::Object(MemLabelIdentifier label, ObjectCreationMode)
    : m_InstanceID(0), m_Bits(static_cast<uint32_t>(label) & 0xFFFu), m_EventIndex(nullptr), m_ScriptHandle(0),
      m_CachedScriptingObject(nullptr)
{
}

Object::~Object() = default;

// m_Bits packs the memory label into bits 0-11, the hide flags into 14-19, the persistent flag
// into 20 and the class ID into 21-31. The mask cuts flags above 0x3F, which would otherwise spill
// into the persistent bit.
void Object::SetHideFlags(int flags)
{
    m_Bits = (m_Bits & ~(0x3Fu << 14)) | ((static_cast<uint32_t>(flags) & 0x3Fu) << 14);
}

void Object::SetIsPersistent(bool persistent)
{
    m_Bits = persistent ? (m_Bits | (1u << 20)) : (m_Bits & ~(1u << 20));
}

// Must run on a finished object, since a virtual called during the base constructor would answer
// for the base class. It also comes before entry into the table, whose walkers read the class ID.
void Object::CalculateCachedClassID(Object* object)
{
    const ClassIDType declared = object->GetClassIDVirtualInternal();
    // The flags word keeps 11 bits of class ID: a larger one would be read back as another
    // class, which only a class declared with an unusable ID can cause.
    if (declared < 0 || declared > 0x7FF)
        ErrorString(Format("Class '%s' has class ID %d, which an object cannot hold (0-2047)",
                           ClassIDToString(declared), int(declared))
                        .c_str());
    // Only the low 11 bits survive, so a declared ID of 2049 would be stored as 1 after the error
    // above.
    const uint32_t classID = static_cast<uint32_t>(declared) & 0x7FFu;
    // 0x1FFFFF keeps bits 0-20, so the label, hide flags and persistent flag stay as they were.
    object->m_Bits = (object->m_Bits & 0x1FFFFFu) | (classID << 21);
}

// An object is linked by a GC handle with its raw pointer kept beside it. Null undoes the link,
// and does nothing when there is none.
void Object::SetCachedScriptingObject(ScriptingObjectPtr object)
{
    if (object != nullptr)
    {
        m_ScriptHandle = scripting_gchandle_new(object);
        m_CachedScriptingObject = object;
        return;
    }
    if (m_CachedScriptingObject == nullptr)
        return;
    // The wrapper's pointer back to this object is cleared while the handle still holds the
    // wrapper; once the handle is freed, the collector may take it.
    Scripting::SetCachedPtrOnScriptingWrapper(m_CachedScriptingObject, nullptr);
    scripting_gchandle_free(m_ScriptHandle);
    m_ScriptHandle = 0;
    m_CachedScriptingObject = nullptr;
}

// ---- Events ----

EventManager::EventManager()
    : m_Pool(ORVANE_NEW(MemoryPool, kMemPoolAlloc)(false, "EventManager", sizeof(EventEntry), 4096, kMemPoolAlloc, 16))
{
}

EventManager::~EventManager()
{
    ORVANE_DELETE(m_Pool, kMemPoolAlloc);
}

// Puts the new entry in front of next and returns the new head. When the pool has no memory it
// returns next, so the caller's list stays whole and only the new callback is missing.
EventEntry* EventManager::AddEvent(ObjectEventCallback callback, void* userData, EventEntry* next)
{
    auto* entry = static_cast<EventEntry*>(m_Pool->Allocate());
    if (entry == nullptr)
        return next;
    entry->userData = userData;
    entry->next = next;
    entry->callback = callback;
    return entry;
}

// Frees the whole chain from list onwards, and null is an empty chain. The caller still holds the
// old head and must drop it, as delete_object_internal_step1 does.
void EventManager::RemoveEvent(EventEntry* list)
{
    while (list != nullptr)
    {
        // Read before Deallocate, because the entry's memory is no longer ours afterwards.
        EventEntry* next = list->next;
        m_Pool->Deallocate(list);
        list = next;
    }
}

void EventManager::FreeEntry(EventEntry* entry)
{
    m_Pool->Deallocate(entry);
}

// StaticInitialize calls this so that the manager exists from start-up on; an earlier call creates
// it on the spot.
EventManager& GetEventManager()
{
    if (gEventManager == nullptr)
        gEventManager = ORVANE_NEW(EventManager, kMemManager)();
    return *gEventManager;
}

// New entries become the head, so InvokeEvent calls the latest addition first. A pair added twice
// is stored twice and needs two removals.
void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    m_EventIndex = GetEventManager().AddEvent(callback, userData, m_EventIndex);
}

// link is the address of the pointer leading to the current entry, either m_EventIndex or the
// previous entry's next, so removing the head needs no case of its own. The first match goes;
// without a match the list is unchanged.
void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    EventEntry** link = &m_EventIndex;
    while (*link != nullptr)
    {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            GetEventManager().FreeEntry(entry);
            return;
        }
        link = &entry->next;
    }
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    for (const EventEntry* entry = m_EventIndex; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

// Entries added by a callback land at the head, behind the walk, and are not called in this pass.
// The entry after the running one must stay in the list until the callback returns, since its
// address is already held.
void Object::InvokeEvent(int eventCode)
{
    EventEntry* entry = m_EventIndex;
    while (entry != nullptr)
    {
        // The callback may remove its own entry, so the successor is read first.
        EventEntry* next = entry->next;
        entry->callback(entry->userData, this, eventCode);
        entry = next;
    }
}

// ---- Class registry ----

void BaseObjectManager::StaticInitialize()
{
    // gRTTI stands for all the tables made below, so a repeated call returns at once.
    // RegisterClass and InitializeAllClasses rely on that when they call this on demand.
    if (gRTTI != nullptr)
        return;
    gRTTI = new std::map<ClassIDType, Object::RTTI>();
    gRTTIByClassID = new std::vector<Object::RTTI*>();
    gStringToClassID = new std::map<const char*, ClassIDType, CStringLess>();
    gRegisteredClassIDs = new std::vector<uint32_t>();
    gIsDerivedFromBitMap = new std::vector<uint32_t>();
    // Sized for a full scene up front.
    gIDToPointer.store(new InstanceIDTable(0x20000), std::memory_order_release);
    GetEventManager();
}

void BaseObjectManager::StaticDestroy()
{
    // The pointer is swapped for null before the delete, so later lookups find no table. Threads
    // that loaded it earlier must be finished with it by now.
    delete gIDToPointer.exchange(nullptr, std::memory_order_acq_rel);
    delete gStringToClassID;
    gStringToClassID = nullptr;
    // Its pointers lead into gRTTI's nodes, so the index goes before the map.
    delete gRTTIByClassID;
    gRTTIByClassID = nullptr;
    delete gRTTI;
    gRTTI = nullptr;
    delete gRegisteredClassIDs;
    gRegisteredClassIDs = nullptr;
    delete gIsDerivedFromBitMap;
    gIsDerivedFromBitMap = nullptr;
    // Pointed into the vector just deleted; null turns later IsDerivedFromClassID calls into
    // false.
    Object::ms_IsDerivedFromBitMap = nullptr;
    delete gRegisterClassCallbacks;
    gRegisterClassCallbacks = nullptr;
    if (gEventManager != nullptr)
        ORVANE_DELETE(gEventManager, kMemManager);
    // Generated IDs start again at -12. gClassTableGeneration is not reset, so data cached before
    // clean-up does not look current after a new InitializeAllClasses.
    gLowestInstanceID.store(kInitialLowestInstanceID);
    gDisableImmediateDestruction = false;
}

// Stores the hooks at index classID and grows the list to fit: ID 114 in an empty list makes 115
// slots, 114 of them free. Growing may move the slots, so no reference to one may be kept across a
// call. Negative IDs are ignored.
void RegisterInitializeClassCallback(ClassIDType classID, RegisterClassCallback registerClass,
                                     RegisterClassCallback initializeClass, RegisterClassCallback postInitializeClass,
                                     RegisterClassCallback cleanupClass)
{
    if (classID < 0)
        return;
    if (gRegisterClassCallbacks == nullptr)
        gRegisterClassCallbacks = new std::vector<RegisterClassCallbackStruct>();
    if (gRegisterClassCallbacks->size() <= static_cast<size_t>(classID))
        gRegisterClassCallbacks->resize(static_cast<size_t>(classID) + 1);
    RegisterClassCallbackStruct& slot = (*gRegisterClassCallbacks)[static_cast<size_t>(classID)];
    // A taken slot is reported, and the new hooks then replace the old ones.
    if (slot.registerClass != nullptr || slot.initializeClass != nullptr || slot.postInitializeClass != nullptr ||
        slot.cleanupClass != nullptr)
    {
        DebugStringToFile(Format("ClassID: %d is already registered. ClassID's have to be unique", classID).c_str(), 0,
                          "", __LINE__, 0x8011);
    }
    slot.registerClass = registerClass;
    slot.initializeClass = initializeClass;
    slot.postInitializeClass = postInitializeClass;
    slot.cleanupClass = cleanupClass;
}

// The root of the hierarchy. The base ID -1 finds no record, so its base pointer is null, which
// ends every walk up from a derived class. With no factory, Produce returns null for it.
void Object::RegisterClass()
{
    RegisterClass(kClassObject, -1, "Object", sizeof(Object), nullptr, true, false);
}

// The first registration of an ID stays; repeats are ignored, so hooks may call this for a class
// that is already there.
void Object::RegisterClass(ClassIDType classID, ClassIDType baseClassID, const char* name, int size,
                           ObjectProduceFunction factory, bool isAbstract, bool isSealed)
{
    if (gRTTI == nullptr)
        BaseObjectManager::StaticInitialize();
    if (gRTTI->count(classID) != 0)
        return;
    RTTI& rtti = (*gRTTI)[classID];
    // Looked up once, here, so the base must be registered before the class. An unknown base
    // leaves null, and the class then counts as derived from itself alone.
    rtti.base = ClassIDToRTTI(baseClassID);
    rtti.factory = factory;
    rtti.classID = classID;
    rtti.className = name;
    rtti.size = size;
    rtti.isAbstract = isAbstract;
    rtti.isSealed = isSealed;
    rtti.isDeprecated = false;
    // IDs outside this range are still found, through the map in ClassIDToRTTI.
    if (classID >= 0 && classID < kRTTIIndexLimit)
    {
        if (gRTTIByClassID->size() <= size_t(classID))
            gRTTIByClassID->resize(size_t(classID) + 1, nullptr);
        (*gRTTIByClassID)[size_t(classID)] = &rtti;
    }
    // insert keeps an existing key, so of two classes with equal names StringToClassID returns the
    // one registered first.
    gStringToClassID->insert(std::make_pair(name, classID));
}

void Object::InitializeAllClasses()
{
    if (gRegisterClassCallbacks != nullptr)
    {
        // Hooks run by ascending class ID, whatever the inheritance. One whose base has a higher
        // ID must register that base itself first, because RegisterClass links the base at once.
        for (size_t i = 0; i < gRegisterClassCallbacks->size(); ++i)
        {
            if ((*gRegisterClassCallbacks)[i].registerClass != nullptr)
                (*gRegisterClassCallbacks)[i].registerClass();
        }
    }
    if (gRTTI == nullptr)
        BaseObjectManager::StaticInitialize();

    const size_t max = static_cast<size_t>(ms_MaxClassID);
    // Rounded up to whole words: if max were 100, the 10000 bits would take 313 words, or 10016
    // bits. assign also clears the bits of an earlier run.
    gIsDerivedFromBitMap->assign((max * max + 31) / 32, 0u);
    gRegisteredClassIDs->assign((max + 31) / 32, 0u);
    for (size_t i = 0; i < max; ++i)
    {
        RTTI* classRTTI = ClassIDToRTTI(static_cast<ClassIDType>(i));
        WriteBit(*gRegisteredClassIDs, i, classRTTI != nullptr);
        if (classRTTI == nullptr)
            continue;
        for (size_t j = 0; j < max; ++j)
        {
            RTTI* baseRTTI = ClassIDToRTTI(static_cast<ClassIDType>(j));
            if (baseRTTI == nullptr)
                continue;
            bool derives = false;
            // The walk starts at the class itself, so every registered class counts as derived
            // from itself.
            for (RTTI* walk = classRTTI; walk != nullptr; walk = walk->base)
            {
                if (walk == baseRTTI)
                {
                    derives = true;
                    break;
                }
            }
            // Row i, column j: the same layout that IsDerivedFromClassID computes, so the two
            // formulas must change together.
            WriteBit(*gIsDerivedFromBitMap, j + i * max, derives);
        }
    }
    // Taken again on each run, because assign may have moved the storage.
    ms_IsDerivedFromBitMap = gIsDerivedFromBitMap->data();
    ++gClassTableGeneration;
}

uint32_t Object::GetClassTableGeneration()
{
    return gClassTableGeneration;
}

namespace
{
// Hooks may register further classes, so the bounds are read again after every call.
template<class Member>
void CallHookPass(Member member)
{
    for (size_t i = 0; gRegisterClassCallbacks != nullptr && i < gRegisterClassCallbacks->size(); ++i)
    {
        // Copied out before the call: a hook that registers another class may resize the vector
        // and move the slot.
        RegisterClassCallback callback = (*gRegisterClassCallbacks)[i].*member;
        if (callback != nullptr)
            callback();
    }
}
} // namespace

void Object::CallInitializeClass()
{
    CallHookPass(&RegisterClassCallbackStruct::initializeClass);
}

void Object::CallPostInitializeClass()
{
    CallHookPass(&RegisterClassCallbackStruct::postInitializeClass);
}

// The class records remain, but the register hooks go too: a later InitializeAllClasses runs none
// until they are registered again.
void Object::CleanupAllClasses()
{
    CallHookPass(&RegisterClassCallbackStruct::cleanupClass);
    delete gRegisterClassCallbacks;
    gRegisterClassCallbacks = nullptr;
}

Object::RTTI* Object::ClassIDToRTTI(ClassIDType classID)
{
    if (gRTTI == nullptr)
        return nullptr;
    // RegisterClass enters every ID of this range into the index, so a gap there is a final
    // answer. The index reaches only to the highest ID registered so far, hence the size check.
    if (classID >= 0 && classID < kRTTIIndexLimit)
        return size_t(classID) < gRTTIByClassID->size() ? (*gRTTIByClassID)[size_t(classID)] : nullptr;
    auto it = gRTTI->find(classID);
    return it == gRTTI->end() ? nullptr : &it->second;
}

// An unknown class gives an empty string rather than null, so the result can go straight into
// Format, as in CalculateCachedClassID.
const char* Object::ClassIDToString(ClassIDType classID)
{
    RTTI* rtti = ClassIDToRTTI(classID);
    return rtti != nullptr ? rtti->className : "";
}

// -1 stands for a null name, an unknown name, and a call before StaticInitialize.
ClassIDType Object::StringToClassID(const char* name)
{
    if (gStringToClassID == nullptr || name == nullptr)
        return -1;
    auto it = gStringToClassID->find(name);
    return it == gStringToClassID->end() ? -1 : it->second;
}

// 0 is the answer both for an unknown class and for one without a base.
ClassIDType Object::GetSuperClassID(ClassIDType classID)
{
    RTTI* rtti = ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->base != nullptr ? rtti->base->classID : 0;
}

bool Object::IsClassIDSealed(ClassIDType classID)
{
    RTTI* rtti = ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->isSealed;
}

void Object::MarkDeprecated(ClassIDType classID)
{
    if (RTTI* rtti = ClassIDToRTTI(classID))
        rtti->isDeprecated = true;
}

// One bit test instead of a walk up the bases. If ms_MaxClassID were 1000, class 2 against base 1
// would be bit 2001, which is bit 17 of word 62. IDs out of range give false, even when both are
// the same.
bool Object::IsDerivedFromClassID(ClassIDType classID, ClassIDType base)
{
    if (classID < 0 || base < 0 || classID >= ms_MaxClassID || base >= ms_MaxClassID)
        return false;
    const size_t bit = static_cast<size_t>(base) + static_cast<size_t>(classID) * ms_MaxClassID;
    return ms_IsDerivedFromBitMap != nullptr && ((ms_IsDerivedFromBitMap[bit / 32] >> (bit % 32)) & 1u) != 0;
}

// Appends in ascending ID order without clearing out, and base itself is included. Classes
// registered after the last InitializeAllClasses are not reported.
void Object::FindAllDerivedClasses(ClassIDType base, dynamic_array<ClassIDType>& out, bool onlyNonAbstract)
{
    for (ClassIDType classID = 0; classID < ms_MaxClassID; ++classID)
    {
        if (!TestBit(gRegisteredClassIDs, static_cast<size_t>(classID)) || !IsDerivedFromClassID(classID, base))
            continue;
        // The registered bit tested above vouches for a record, so the result needs no null check.
        if (onlyNonAbstract && ClassIDToRTTI(classID)->isAbstract)
            continue;
        out.push_back(classID);
    }
}

// ---- Production and instance IDs ----

int AllocateNextLowestInstanceID()
{
    // fetch_sub returns the value before the subtraction, hence the second -2: from -10 it stores
    // -12 and returns -12. Being one atomic step, it gives two threads different IDs.
    return gLowestInstanceID.fetch_sub(2) - 2;
}

// Hands out the same IDs again from -12, so objects with generated IDs should be gone: a duplicate
// would not get into the table.
void ResetLowestInstanceIDForTests()
{
    gLowestInstanceID.store(kInitialLowestInstanceID);
}

// For callers that enter many objects under one hold with the NoLock functions, as
// AwakeFromLoadQueue::RegisterObjectInstanceIDs does. Each call needs its UnlockObjectCreation.
void LockObjectCreation()
{
    gCreateObjectMutex.Lock();
}

void UnlockObjectCreation()
{
    gCreateObjectMutex.Unlock();
}

// The ID and the class ID are set before the insertion, because lookups take no lock and may find
// the object as soon as it is in the table.
void Object::AllocateAndAssignInstanceID(Object* object)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    object->m_InstanceID = AllocateNextLowestInstanceID();
    CalculateCachedClassID(object);
    InsertObjectInMap(object);
}

void Object::RegisterInstanceID(Object* object)
{
    Mutex::AutoLock lock(gCreateObjectMutex);
    RegisterInstanceIDNoLock(object);
}

void Object::RegisterInstanceIDNoLock(Object* object)
{
    CalculateCachedClassID(object);
    InsertObjectInMap(object);
}

// Returns true only when every object got its entry; one duplicate ID is enough for false. changes
// receives the table's change count from the same call, which AwakeFromLoadQueue compares later to
// decide whether its pointers still hold.
bool Object::RegisterInstanceIDsNoLock(Object* const* objects, size_t count, uint32_t* changes)
{
    InstanceIDTable* table = IDTable();
    if (table == nullptr)
    {
        // The objects still get their class IDs, which type tests need even without a table.
        // changes is left untouched.
        for (size_t i = 0; i < count; ++i)
            CalculateCachedClassID(objects[i]);
        return false;
    }
    // The object two strides ahead is fetched, then its ID's slot one stride ahead.
    constexpr size_t kAhead = kInstanceIDPrefetchDistance;
    const InstanceIDTable::InsertEachResult result =
        table->InsertEach(count,
                          [&](size_t i)
                          {
                              // Reading the ID touches the object, so the object has to be fetched
                              // a stride earlier. If the stride were 8, round 0 would fetch object
                              // 16, round 8 read its ID and fetch its slot, and round 16 enter it.
                              if (i + 2 * kAhead < count)
                                  __builtin_prefetch(objects[i + 2 * kAhead]);
                              if (i + kAhead < count)
                                  table->Prefetch(objects[i + kAhead]->GetInstanceID());
                              CalculateCachedClassID(objects[i]);
                              return std::pair<int, Object*>(objects[i]->GetInstanceID(), objects[i]);
                          });
    if (changes != nullptr)
        *changes = result.changes;
    return result.entered == count;
}

void Object::InsertObjectInMap(Object* object)
{
    // insert() keeps an existing entry, as the table must.
    InsertIntoTable(object);
}

// Returns null for an unknown class, a class without a factory, or a factory that fails. A given
// ID is entered only in the two default modes; in other modes the object stays out of the table
// until it is registered. With ID 0 one is generated and the object is entered in every mode.
Object* Object::Produce(ClassIDType classID, int instanceID, MemLabelIdentifier label, ObjectCreationMode mode)
{
    RTTI* rtti = ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return nullptr;
    Object* object = rtti->factory(label, mode);
    if (object == nullptr)
        return nullptr;
    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        CalculateCachedClassID(object);
        if (mode == kCreateObjectDefault)
        {
            Mutex::AutoLock lock(gCreateObjectMutex);
            InsertObjectInMap(object);
        }
        else if (mode == kCreateObjectDefaultNoLock)
        {
            InsertObjectInMap(object);
        }
        return object;
    }
    // The caller already holds the creation lock here, so AllocateAndAssignInstanceID, which takes
    // it, is bypassed and its steps repeated.
    if (mode == kCreateObjectDefaultNoLock)
    {
        object->m_InstanceID = AllocateNextLowestInstanceID();
        CalculateCachedClassID(object);
        InsertObjectInMap(object);
    }
    else
    {
        AllocateAndAssignInstanceID(object);
    }
    return object;
}

// Moves the counter to -10000, so the next generated ID is -10002 even if only a few were used. A
// counter already at or below -10000 stays. A failed exchange reloads current, so the loop also
// ends once another thread has moved it far enough.
void Object::DoneLoadingManagers()
{
    int current = gLowestInstanceID.load();
    while (current >= -9999 && !gLowestInstanceID.compare_exchange_weak(current, -10000))
    {
    }
}

// Looks in the table only and never loads; InstanceIDToObject is the variant that may read the
// object in.
Object* Object::IDToPointer(int instanceID)
{
    InstanceIDTable* table = IDTable();
    return table != nullptr ? table->Find(instanceID) : nullptr;
}

void Object::PrefetchInstanceID(int instanceID)
{
    if (InstanceIDTable* table = IDTable())
        table->Prefetch(instanceID);
}

// A caller that kept object pointers compares this with its saved count: while they are equal it
// can skip the lookup, as AwakeFromLoadQueue::CurrentObjectOf does.
uint32_t Object::GetInstanceIDTableChanges()
{
    InstanceIDTable* table = IDTable();
    return table != nullptr ? table->Changes() : 1;
}

size_t Object::GetLoadedObjectCount()
{
    InstanceIDTable* table = IDTable();
    return table != nullptr ? table->Size() : 0;
}

// Zeroes in place the IDs whose objects are loaded, so the nonzero ones are still to be loaded: 5,
// 8, 12 with only 8 loaded becomes 5, 0, 12. Without a table the array stays as it is.
void Object::CheckInstanceIDsLoaded(int* instanceIDs, int count)
{
    InstanceIDTable* table = IDTable();
    if (table == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        if (i + kInstanceIDPrefetchDistance < count)
            table->Prefetch(instanceIDs[i + kInstanceIDPrefetchDistance]);
        if (table->Find(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
    }
}

void Object::FindInstanceIDsOfType(ClassIDType classID, dynamic_array<int>& out, bool sorted)
{
    // Results are appended, and only the part from here on is sorted, so what the caller had in
    // out keeps its place.
    const size_t first = out.size();
    WalkTable(classID,
              [&](Object* object)
              {
                  out.push_back(object->GetInstanceID());
                  return true;
              });
    if (sorted)
        std::sort(out.begin() + first, out.end());
}

void Object::FindObjectsOfType(ClassIDType classID, dynamic_array<Object*>& out, bool sorted)
{
    const size_t first = out.size();
    WalkTable(classID,
              [&](Object* object)
              {
                  out.push_back(object);
                  return true;
              });
    if (sorted)
    {
        std::sort(out.begin() + first, out.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    }
}

bool Object::FindAnyObjectOfType(ClassIDType classID)
{
    bool found = false;
    WalkTable(classID,
              [&](Object*)
              {
                  // One match is enough, and false ends the walk.
                  found = true;
                  return false;
              });
    return found;
}

// ---- Finding objects ----

Object* ReadObjectFromPersistentManager(int instanceID)
{
    // 0 names no object and generated IDs are negative, so only positive IDs are worth asking the
    // manager for.
    if (instanceID < 1)
        return nullptr;
    IPersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->ReadObject(instanceID) : nullptr;
}

Object* InstanceIDToObject(int instanceID)
{
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

// threaded decides what happens when the table has no entry: without it the manager's ReadObject
// is used, with it PreallocateObjectThreaded.
Object* PreallocateObjectFromPersistentManager(int instanceID, bool threaded)
{
    if (instanceID == 0)
        return nullptr;
    if (!threaded)
        return InstanceIDToObject(instanceID);
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    IPersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->PreallocateObjectThreaded(instanceID) : nullptr;
}

// Without lock this is InstanceIDToObject, which may read the object in. With lock, ReadObject is
// not called: the table, the manager's partially loaded objects and the table again are searched
// in turn.
Object* InstanceIDToObjectPartiallyLoadedThreadSafe(int instanceID, bool lock)
{
    if (!lock)
        return InstanceIDToObject(instanceID);
    {
        Mutex::AutoLock creationLock(gCreateObjectMutex);
        if (Object* object = Object::IDToPointer(instanceID))
            return object;
    }
    // The manager takes its integration lock, which comes before the creation lock: asked with
    // the creation lock held, it could deadlock against an integration. An object integrated
    // between the two looks is in the registry afterwards.
    IPersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
        return nullptr;
    if (Object* object = manager->GetPartiallyLoadedObject(instanceID))
        return object;
    Mutex::AutoLock creationLock(gCreateObjectMutex);
    return Object::IDToPointer(instanceID);
}

// Does not call ReadObject: an object missing from the table is available if the manager says so.
bool IsObjectAvailable(int instanceID)
{
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    IPersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->IsObjectAvailable(instanceID);
}

// Without a manager both fields are set to 0, so the caller gets defined values either way.
void InstanceIDToLocalSerializedObjectIdentifier(int instanceID, LocalSerializedObjectIdentifier& identifier)
{
    if (IPersistentManager* manager = GetPersistentManagerPtr())
    {
        manager->InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
        return;
    }
    identifier.localSerializedFileIndex = 0;
    identifier.localIdentifierInFile = 0;
}

void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& identifier, int& instanceID)
{
    if (IPersistentManager* manager = GetPersistentManagerPtr())
    {
        manager->LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
        return;
    }
    instanceID = 0;
}

namespace
{
IPersistentManager* gPersistentManager = nullptr;
}

IPersistentManager* GetPersistentManagerPtr()
{
    return gPersistentManager;
}

// Ownership stays with the caller: the previous manager is not deleted. With null, the functions
// here work from the table alone.
void SetPersistentManager(IPersistentManager* manager)
{
    gPersistentManager = manager;
}

// ---- Destruction ----

void delete_object_internal_step1(Object* object)
{
    // Callbacks come first, while the object still has its ID and its table entry and can be
    // looked up.
    if (object->m_EventIndex != nullptr)
    {
        object->InvokeEvent(kWillDestroyEvent);
        // m_EventIndex is read again here, as a callback may have changed the head of the list.
        GetEventManager().RemoveEvent(object->m_EventIndex);
        object->m_EventIndex = nullptr;
    }
    // Needs the ID, so it comes before the ID is zeroed. From here on lookups miss the object,
    // while MainThreadCleanup can still read its ID.
    EraseFromTable(object->m_InstanceID, object);
    object->MainThreadCleanup();
    object->m_InstanceID = 0;
    if (object->m_CachedScriptingObject != nullptr)
    {
        // Must precede the next call, which clears m_CachedScriptingObject and frees the handle.
        Scripting::SetInstanceIDOnScriptingWrapper(object->m_CachedScriptingObject, 0);
        object->SetCachedScriptingObject(nullptr);
    }
}

void delete_object_internal_step2(Object* object)
{
    // The label is part of m_Bits, so it is read before the destructor ends the object's life.
    const MemLabelIdentifier label = object->GetMemoryLabel();
    object->~Object();
    free_alloc_internal(object, label);
}

void delete_object_internal(Object* object)
{
    if (object == nullptr)
        return;
    delete_object_internal_step1(object);
    delete_object_internal_step2(object);
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    // The manager is called before the creation lock is taken, in keeping with the lock order
    // described in InstanceIDToObjectPartiallyLoadedThreadSafe.
    if (object->IsPersistent())
    {
        if (IPersistentManager* manager = GetPersistentManagerPtr())
            manager->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    }
    Mutex::AutoLock lock(gCreateObjectMutex);
    delete_object_internal(object);
}

// Destroys the object in memory without telling the manager, even when it is persistent.
void UnloadObject(Object* object)
{
    if (object == nullptr)
        return;
    Mutex::AutoLock lock(gCreateObjectMutex);
    delete_object_internal(object);
}

// Looks in the table only, so an object that is not loaded is not read in just to be destroyed;
// UnloadObject accepts the null that results. The manager is told in both cases.
void DestroyWithoutLoadingButDontDestroyFromFile(int instanceID)
{
    if (IPersistentManager* manager = GetPersistentManagerPtr())
        manager->MakeObjectUnpersistent(instanceID, 0);
    UnloadObject(Object::IDToPointer(instanceID));
}

void SetDisableImmediateDestruction(bool disable)
{
    gDisableImmediateDestruction = disable;
}

bool GetDisableImmediateDestruction()
{
    return gDisableImmediateDestruction;
}
