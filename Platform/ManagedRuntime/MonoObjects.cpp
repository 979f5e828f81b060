#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedRuntimeInternal.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

struct MonoDomain
{
};

namespace
{
MonoDomain s_RootDomain;

// Objects made for engine code, each holding the collector's reference until the next
// collection.
struct NewObjectList
{
    std::mutex mutex;
    std::vector<MonoObject*> objects;
    // The last collection's emptied list, kept so that the list refills without growing
    // from nothing after every collection.
    std::vector<MonoObject*> spare;
};
NewObjectList& NewObjects()
{
    static NewObjectList* s_List = new NewObjectList();
    return *s_List;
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

MonoObject* mono_orvane_object_register_new(MonoObject* object)
{
    if (object == nullptr)
        return nullptr;
    object->Retain();
    NewObjectList& list = NewObjects();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.objects.push_back(object);
    return object;
}

int mono_orvane_new_object_count()
{
    NewObjectList& list = NewObjects();
    std::lock_guard<std::mutex> lock(list.mutex);
    return static_cast<int>(list.objects.size());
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
    return mono_orvane_object_register_new(box);
}

void* mono_object_unbox(MonoObject* object)
{
    auto* box = dynamic_cast<ManagedRuntimeInternal::BoxedValue*>(object);
    return box != nullptr ? box->data.get() : nullptr;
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
        objects.swap(list.objects);
        list.objects.swap(list.spare);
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
