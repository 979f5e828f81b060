#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedRuntimeInternal.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

struct MonoDomain
{
};

namespace
{
MonoDomain s_RootDomain;

// Objects made for engine code, each holding the collector's reference until the next
// collection. Registering is on every new string's path (an internal call's text result is a
// new string each call), so each thread writes into a chunk of its own without a lock: it
// stores the object into the next slot and publishes the slot by a release store of the
// chunk's count. The collector, under the list's mutex, takes every slot published since it
// last looked (up to the count it reads) from each thread's chunk, so a collection drops the
// reference of every object registered before it on any thread, as one shared list did. The
// owner takes the mutex only to start, swap or give up its chunk: once per chunk's worth of
// objects between two collections, and at its end.
struct NewObjectChunk
{
    static constexpr uint32_t kSlots = 256;

    // Slots below it are published; the owner writes it, the collector reads it.
    std::atomic<uint32_t> count{0};
    // Slots below it were taken by a collection; under the mutex.
    uint32_t taken = 0;
    NewObjectChunk* next = nullptr; // in the handed-over list or the pool; under the mutex
    MonoObject* slots[kSlots];
};

struct NewObjectList
{
    std::mutex mutex;
    // The chunk each running thread writes into.
    std::vector<NewObjectChunk*> current;
    // Chunks no thread writes into any more: filled before a collection took them, or given up
    // by a thread that ended. Each holds its untaken slots for the next collection.
    NewObjectChunk* handedOver = nullptr;
    // Emptied chunks, for the next thread that needs one.
    NewObjectChunk* pool = nullptr;
    uint32_t pooled = 0;
    // Objects registered by a thread whose list was already given up (in its last
    // destructors).
    std::vector<MonoObject*> late;
    // The last collection's emptied list, kept so that it refills without growing from
    // nothing after every collection.
    std::vector<MonoObject*> spare;
};
NewObjectList& NewObjects()
{
    static NewObjectList* s_List = new NewObjectList();
    return *s_List;
}

// What this thread writes into: plain thread-local data, so the registering path needs no
// guard or wrapper call.
struct ThreadNewObjects
{
    NewObjectChunk* chunk;
    bool closed; // the chunk was given up at the thread's end: register under the mutex
};
constinit thread_local ThreadNewObjects t_NewObjects{};

constexpr uint32_t kMostPooledChunks = 16;

// Under the list's mutex.
NewObjectChunk* TakeChunk(NewObjectList& list)
{
    NewObjectChunk* chunk = list.pool;
    if (chunk == nullptr)
        return new NewObjectChunk();
    list.pool = chunk->next;
    --list.pooled;
    chunk->next = nullptr;
    chunk->count.store(0, std::memory_order_relaxed);
    chunk->taken = 0;
    return chunk;
}

// Under the list's mutex; the chunk is no thread's.
void GiveUpChunk(NewObjectList& list, NewObjectChunk* chunk)
{
    if (chunk->taken != chunk->count.load(std::memory_order_relaxed))
    {
        chunk->next = list.handedOver;
        list.handedOver = chunk;
    }
    else if (list.pooled < kMostPooledChunks)
    {
        chunk->next = list.pool;
        list.pool = chunk;
        ++list.pooled;
    }
    else
        delete chunk;
}

// Hands the thread's chunk over when the thread ends; its objects wait for the next
// collection like any other, since another thread may still be using one it was handed.
struct NewObjectsAtThreadEnd
{
    ~NewObjectsAtThreadEnd()
    {
        ThreadNewObjects& mine = t_NewObjects;
        NewObjectList& list = NewObjects();
        std::lock_guard<std::mutex> lock(list.mutex);
        mine.closed = true;
        if (NewObjectChunk* chunk = std::exchange(mine.chunk, nullptr))
        {
            list.current.erase(std::find(list.current.begin(), list.current.end(), chunk));
            GiveUpChunk(list, chunk);
        }
    }
};

// The thread has no chunk yet or its chunk is full. Kept out of line so that the usual path
// saves no registers.
[[gnu::noinline]] void RegisterNewSlowly(MonoObject* object)
{
    ThreadNewObjects& mine = t_NewObjects;
    NewObjectList& list = NewObjects();
    std::lock_guard<std::mutex> lock(list.mutex);
    if (mine.closed)
    {
        list.late.push_back(object);
        return;
    }
    NewObjectChunk* chunk = mine.chunk;
    if (chunk == nullptr)
    {
        static thread_local NewObjectsAtThreadEnd t_AtThreadEnd;
        (void)t_AtThreadEnd;
        chunk = TakeChunk(list);
        list.current.push_back(chunk);
    }
    else if (chunk->taken == NewObjectChunk::kSlots)
    {
        // A collection took every slot: start it over.
        chunk->taken = 0;
    }
    else
    {
        NewObjectChunk* fresh = TakeChunk(list);
        *std::find(list.current.begin(), list.current.end(), chunk) = fresh;
        GiveUpChunk(list, chunk);
        chunk = fresh;
    }
    chunk->slots[0] = object;
    chunk->count.store(1, std::memory_order_release);
    mine.chunk = chunk;
}

struct HandleTable
{
    std::mutex mutex;
    std::vector<MonoObject*> slots; // handle h is slots[h - 1]
    std::vector<uint32_t> freeSlots;
};
HandleTable& Handles()
{
    static HandleTable* s_Table = new HandleTable();
    return *s_Table;
}

void StoreCountedReference(MonoObject** slot, MonoObject* value)
{
    if (value != nullptr)
        value->Retain();
    MonoObject* old = *slot;
    *slot = value;
    if (old != nullptr)
        old->Release();
}
} // namespace

// ---- Shared with the other runtime files ----

namespace ManagedRuntimeInternal
{
std::mutex& LazyCreationMutex()
{
    static std::mutex* s_Mutex = new std::mutex();
    return *s_Mutex;
}

MonoObject* MakeBoxedValue(MonoClass* klass) noexcept
{
    auto* box = new (std::nothrow) BoxedValue();
    if (box == nullptr)
        return nullptr;
    const size_t size = klass != nullptr && klass->instanceSize > 0 ? static_cast<size_t>(klass->instanceSize) : 1;
    box->data.reset(new (std::nothrow) unsigned char[size]());
    if (box->data == nullptr)
    {
        delete box;
        return nullptr;
    }
    return box;
}

void ResetObjectsForTests()
{
    mono_gc_collect(0);
}

void ResetHandlesForTests()
{
    HandleTable& table = Handles();
    std::vector<MonoObject*> targets;
    {
        std::lock_guard<std::mutex> lock(table.mutex);
        targets.swap(table.slots);
        table.freeSlots.clear();
    }
    for (MonoObject* target : targets)
        if (target != nullptr)
            target->Release();
}
} // namespace ManagedRuntimeInternal

// ---- Domain and memory ----

MonoDomain* mono_domain_get()
{
    return &s_RootDomain;
}

void mono_free(void* memory)
{
    std::free(memory);
}

// ---- Objects ----

namespace
{
// Puts an object that holds the collector's reference into this thread's chunk.
inline void PublishNewObject(MonoObject* object)
{
    if (NewObjectChunk* chunk = t_NewObjects.chunk)
    {
        // Only this thread writes the count.
        const uint32_t used = chunk->count.load(std::memory_order_relaxed);
        if (used < NewObjectChunk::kSlots)
        {
            chunk->slots[used] = object;
            chunk->count.store(used + 1, std::memory_order_release);
            return;
        }
    }
    RegisterNewSlowly(object);
}
} // namespace

MonoObject* mono_orvane_object_register_new(MonoObject* object)
{
    if (object == nullptr)
        return nullptr;
    object->Retain();
    PublishNewObject(object);
    return object;
}

void ManagedRuntimeInternal::RegisterUnsharedNewObject(MonoObject* object)
{
    object->RetainFirst();
    PublishNewObject(object);
}

int mono_orvane_new_object_count()
{
    NewObjectList& list = NewObjects();
    std::lock_guard<std::mutex> lock(list.mutex);
    size_t count = list.late.size();
    for (const NewObjectChunk* chunk = list.handedOver; chunk != nullptr; chunk = chunk->next)
        count += chunk->count.load(std::memory_order_relaxed) - chunk->taken;
    for (const NewObjectChunk* chunk : list.current)
        count += chunk->count.load(std::memory_order_acquire) - chunk->taken;
    return static_cast<int>(count);
}

MonoObject* mono_object_new(MonoDomain*, MonoClass* klass)
{
    if (klass == nullptr || klass->factory == nullptr || klass->isGenericDefinition ||
        (klass->flags & (TYPE_ATTRIBUTE_ABSTRACT | TYPE_ATTRIBUTE_INTERFACE)) != 0)
        return nullptr;
    MonoObject* object = klass->factory(klass);
    if (object == nullptr)
        return nullptr;
    object->m_Class.store(klass, std::memory_order_relaxed);
    return mono_orvane_object_register_new(object);
}

MonoClass* mono_object_get_class(MonoObject* object)
{
    if (object == nullptr)
        return nullptr;
    MonoClass* klass = object->m_Class.load(std::memory_order_relaxed);
    if (klass != nullptr)
        return klass;
    klass = mono_orvane_class_for_cpp_type(typeid(*object));
    object->m_Class.store(klass, std::memory_order_relaxed);
    return klass;
}

namespace
{
bool SameParameters(const MonoMethod& a, const MonoMethod& b)
{
    const auto& pa = a.signature.params;
    const auto& pb = b.signature.params;
    if (pa.size() != pb.size())
        return false;
    for (size_t i = 0; i < pa.size(); ++i)
    {
        if ((pa[i] == nullptr) != (pb[i] == nullptr))
            return false;
        if (pa[i] != nullptr && (pa[i]->type != pb[i]->type || pa[i]->klass != pb[i]->klass))
            return false;
    }
    return true;
}
} // namespace

MonoMethod* mono_object_get_virtual_method(MonoObject* object, MonoMethod* method)
{
    if (object == nullptr || method == nullptr || (method->flags & METHOD_ATTRIBUTE_STATIC) != 0)
        return method;
    for (MonoClass* klass = mono_object_get_class(object); klass != nullptr && klass != method->klass;
         klass = klass->parent)
    {
        for (const std::unique_ptr<MonoMethod>& candidate : klass->methods)
            if ((candidate->flags & METHOD_ATTRIBUTE_STATIC) == 0 && candidate->name == method->name &&
                SameParameters(*candidate, *method))
                return candidate.get();
    }
    return method;
}

MonoObject* mono_value_box(MonoDomain*, MonoClass* klass, const void* data)
{
    if (klass == nullptr || !klass->isValueType || data == nullptr)
        return nullptr;
    MonoObject* box = ManagedRuntimeInternal::MakeBoxedValue(klass);
    if (box == nullptr)
        return nullptr;
    box->m_Class.store(klass, std::memory_order_relaxed);
    std::memcpy(mono_object_unbox(box), data, static_cast<size_t>(klass->instanceSize));
    ManagedRuntimeInternal::RegisterUnsharedNewObject(box);
    return box;
}

void* mono_object_unbox(MonoObject* object)
{
    // Every value argument of a script call comes through here. The box type is final, so its
    // exact type is the whole test: a comparison of type identities, where a dynamic_cast walked
    // the hierarchy's records on every call. Anything else is no box and has no value to give.
    if (object == nullptr || typeid(*object) != typeid(ManagedRuntimeInternal::BoxedValue))
        return nullptr;
    return static_cast<ManagedRuntimeInternal::BoxedValue*>(object)->data.get();
}

void mono_runtime_object_init(MonoObject* object)
{
    MonoClass* klass = mono_object_get_class(object);
    if (klass == nullptr)
        return;
    for (const std::unique_ptr<MonoMethod>& method : klass->methods)
        if (method->name == ".ctor" && method->signature.params.empty())
        {
            mono_runtime_invoke(method.get(), object, nullptr, nullptr);
            return;
        }
}

// ---- Collector ----

uint32_t mono_gchandle_new(MonoObject* object, bool)
{
    if (object == nullptr)
        return 0;
    object->Retain();
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (!table.freeSlots.empty())
    {
        const uint32_t handle = table.freeSlots.back();
        table.freeSlots.pop_back();
        table.slots[handle - 1] = object;
        return handle;
    }
    table.slots.push_back(object);
    return static_cast<uint32_t>(table.slots.size());
}

void mono_gchandle_free(uint32_t handle)
{
    MonoObject* target = nullptr;
    {
        HandleTable& table = Handles();
        std::lock_guard<std::mutex> lock(table.mutex);
        if (handle == 0 || handle > table.slots.size() || table.slots[handle - 1] == nullptr)
            return;
        target = table.slots[handle - 1];
        table.slots[handle - 1] = nullptr;
        table.freeSlots.push_back(handle);
    }
    target->Release();
}

MonoObject* mono_gchandle_get_target(uint32_t handle)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (handle == 0 || handle > table.slots.size())
        return nullptr;
    return table.slots[handle - 1];
}

int mono_gc_max_generation()
{
    return 0;
}

void mono_gc_collect(int)
{
    NewObjectList& list = NewObjects();
    std::vector<MonoObject*> objects;
    {
        std::lock_guard<std::mutex> lock(list.mutex);
        objects.swap(list.spare);
        objects.insert(objects.end(), list.late.begin(), list.late.end());
        list.late.clear();
        while (NewObjectChunk* chunk = list.handedOver)
        {
            list.handedOver = chunk->next;
            objects.insert(objects.end(), chunk->slots + chunk->taken,
                           chunk->slots + chunk->count.load(std::memory_order_relaxed));
            chunk->taken = chunk->count.load(std::memory_order_relaxed);
            GiveUpChunk(list, chunk);
        }
        // A running thread's chunk: every slot published so far. Slots the owner fills
        // meanwhile lie past the count read here and wait for the next collection.
        for (NewObjectChunk* chunk : list.current)
        {
            const uint32_t published = chunk->count.load(std::memory_order_acquire);
            objects.insert(objects.end(), chunk->slots + chunk->taken, chunk->slots + published);
            chunk->taken = published;
        }
    }
    // Freeing an object may release others (fields, array slots); none of them re-enters
    // the list.
    for (MonoObject* object : objects)
        object->Release();
    objects.clear();
    std::lock_guard<std::mutex> lock(list.mutex);
    if (objects.capacity() > list.spare.capacity())
        list.spare.swap(objects);
}

void mono_gc_wbarrier_set_field(MonoObject*, void* fieldAddress, MonoObject* value)
{
    if (fieldAddress != nullptr)
        StoreCountedReference(static_cast<MonoObject**>(fieldAddress), value);
}

void mono_gc_wbarrier_set_arrayref(MonoArray*, void* slotAddress, MonoObject* value)
{
    if (slotAddress != nullptr)
        StoreCountedReference(static_cast<MonoObject**>(slotAddress), value);
}

// ---- Exceptions ----

MonoException* mono_exception_from_name_msg(MonoImage* image, const char* nameSpace, const char* name,
                                            const char* message)
{
    MonoException* exception = nullptr;
    MonoClass* klass = mono_class_from_name(image, nameSpace, name);
    if (klass != nullptr && klass->factory != nullptr)
    {
        MonoObject* object = klass->factory(klass);
        exception = dynamic_cast<MonoException*>(object);
        if (exception == nullptr)
            delete object;
        else
            exception->m_Class.store(klass, std::memory_order_relaxed);
    }
    // An unknown class still raises something the caller can catch.
    if (exception == nullptr)
        exception = new MonoException();
    exception->m_Message = message != nullptr ? message : "";
    mono_orvane_object_register_new(exception);
    return exception;
}

MonoException* mono_get_exception_argument_null(const char* parameterName)
{
    auto* exception = new System::ArgumentNullException(std::string("Value cannot be null.\nParameter name: ") +
                                                        (parameterName != nullptr ? parameterName : ""));
    mono_orvane_object_register_new(exception);
    return exception;
}

void mono_raise_exception(MonoException* exception)
{
    if (exception == nullptr)
        throw System::NullReferenceException();
    exception->Throw();
    std::abort(); // Throw never returns
}
