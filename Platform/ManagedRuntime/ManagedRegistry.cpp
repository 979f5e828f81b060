/*
 * Keeps the process-wide tables behind image, class, C++ type and internal call lookups, and fills
 * them through a chained class builder. Images own their classes and classes own their methods and
 * fields through unique pointers, so raw pointers handed out stay valid while the vectors grow.
 * The builder writes straight into the live class, so each step is visible to lookups at once and
 * later steps can overwrite earlier ones. Internal calls and the boxed booleans have locks;
 * images, classes and the type map have none and count on registration being over before other
 * threads read them. A test reset empties the tables but parks the images instead of freeing them.
 */
#include "Platform/ManagedRuntime/ManagedRegistry.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedRuntimeInternal.h"
#include "Platform/ManagedRuntime/UnhandledException.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace
{
struct ManagedRegistryState
{
    // Searched from front to back, so registration order decides which image answers first.
    std::vector<std::unique_ptr<MonoImage>> images;
    // Images of earlier test runs: kept so that a stale handle still points at memory.
    std::vector<std::unique_ptr<MonoImage>> retiredImages;
    // Several C++ types may lead to one class, but a type leads to one class: the first mapping
    // made for it stays.
    std::unordered_map<std::type_index, MonoClass*> classesByCppType;
    MonoDefaults defaults;
    // Both boxes are made on first use under the lazy creation mutex, not the mutex below, and
    // each holds one reference owned by the registry.
    MonoObject* boxedFalse = nullptr;
    MonoObject* boxedTrue = nullptr;

    // Guards the internal call table and nothing else in this struct.
    std::mutex internalCallMutex;
    struct InternalCall
    {
        const void* function = nullptr;
        // The mangled type of the bound function when registered through the typed binder;
        // null for an untyped registration.
        const char* signature = nullptr;
    };
    // The key is a copy of the name, while the function and signature pointers are borrowed and
    // must outlive the entry.
    std::unordered_map<std::string, InternalCall> internalCalls;
};

// Moves on whenever the map from C++ types loses entries, so per-thread caches of it drop theirs.
std::atomic<uint32_t> gCppTypeGeneration{1};

// Never destroyed: objects and handles may outlive static destruction at exit.
ManagedRegistryState& ManagedRegistry()
{
    // Made on first call, so registrations running during static initialization find it whatever
    // the order of the source files.
    static ManagedRegistryState* s_State = new ManagedRegistryState();
    return *s_State;
}

// Cuts a trailing ".dll", matched by exact case: "OrvaneEngine.dll" (16 characters) becomes
// "OrvaneEngine" (12). A name that is just ".dll" is kept, since cutting it would leave nothing.
std::string ImageNameOf(const char* fileName)
{
    std::string name(fileName);
    const size_t length = name.size();
    if (length > 4 && name.compare(length - 4, 4, ".dll") == 0)
        name.resize(length - 4);
    return name;
}
} // namespace

// ---- Images and C++ types ----

MonoImage* mono_orvane_register_image(const char* fileName)
{
    // The lookup takes either form of the name, so "OrvaneEngine" finds an image registered as
    // "OrvaneEngine.dll" and no second one is made. The file name must not be null: the lookup
    // accepts that, the string assignments below do not.
    if (MonoImage* existing = mono_orvane_image_loaded(fileName))
        return existing;
    auto image = std::make_unique<MonoImage>();
    image->fileName = fileName;
    image->name = ImageNameOf(fileName);
    // Taken before the move, which empties the local pointer but leaves the image at its address.
    MonoImage* result = image.get();
    ManagedRegistry().images.push_back(std::move(image));
    return result;
}

MonoImage* mono_orvane_image_loaded(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const std::unique_ptr<MonoImage>& image : ManagedRegistry().images)
        if (image->fileName == name || image->name == name)
            return image.get();
    return nullptr;
}

MonoClass* mono_orvane_class_for_cpp_type(const std::type_info& type)
{
    // Typed queries ask for the same few types over and over; a small cache per thread, by the
    // type's descriptor address, spares hashing the type's name each time. A mapping, once
    // made, stays until a test reset, which moves the generation on; misses are not kept.
    struct CachedType
    {
        // Null in an unused slot, which never equals the address of a real descriptor.
        const std::type_info* type = nullptr;
        MonoClass* klass = nullptr;
        // The global counter starts at 1, so a fresh slot with 0 is stale from the start.
        uint32_t generation = 0;
    };
    constexpr size_t kCachedTypes = 16;
    thread_local CachedType t_Cached[kCachedTypes];
    // Read before the map is searched and stored with the result, so an entry found before a reset
    // carries the older number and no longer matches afterwards.
    const uint32_t generation = gCppTypeGeneration.load(std::memory_order_acquire);
    // Each address has exactly one slot. Dividing by the alignment drops low bits that are the
    // same for every descriptor: with an alignment of 8, 0x1000 and 0x1008 fall into slots 0 and
    // 1, while 0x1080 falls into slot 0 again and evicts the first.
    CachedType& cached = t_Cached[(reinterpret_cast<uintptr_t>(&type) / alignof(std::type_info)) % kCachedTypes];
    if (cached.type == &type && cached.generation == generation)
        return cached.klass;
    const auto& map = ManagedRegistry().classesByCppType;
    // Compares types rather than addresses, so a second descriptor of the same type, as shared
    // libraries can have, misses the cache but is still found here.
    auto found = map.find(std::type_index(type));
    if (found == map.end())
        return nullptr;
    cached = CachedType{&type, found->second, generation};
    return found->second;
}

// The class count is read anew each round, so classes added by a visit are visited in the same
// pass.
void mono_orvane_for_each_class(MonoImage* image, void (*visit)(MonoClass* klass, void* context), void* context)
{
    if (image == nullptr || visit == nullptr)
        return;
    // By index: a visit may register more classes in the image.
    for (size_t i = 0; i < image->classes.size(); ++i)
        visit(image->classes[i].get(), context);
}

MonoDefaults& mono_orvane_defaults()
{
    // A mutable reference into the registry, through which the defaults are filled in. A reset
    // assigns over the same object, so the reference stays valid but its members become null.
    return ManagedRegistry().defaults;
}

MonoObject* mono_orvane_box_boolean(bool value)
{
    ManagedRegistryState& state = ManagedRegistry();
    std::lock_guard<std::mutex> lock(ManagedRuntimeInternal::LazyCreationMutex());
    // A reference to the slot, so the assignment below stores the new box in the registry. Until
    // the boolean class is registered the slot stays empty and the caller gets null.
    MonoObject*& box = value ? state.boxedTrue : state.boxedFalse;
    if (box == nullptr && state.defaults.booleanClass != nullptr)
    {
        box = ManagedRuntimeInternal::MakeBoxedValue(state.defaults.booleanClass);
        // Relaxed order is enough here: other threads reach the box through the slot, under the
        // mutex held now.
        box->m_Class.store(state.defaults.booleanClass, std::memory_order_relaxed);
        *static_cast<bool*>(mono_object_unbox(box)) = value;
        // The registry's own reference, given back by the test reset. It keeps the shared box
        // alive however often callers retain and release it.
        box->Retain();
    }
    return box;
}

void mono_orvane_raise_invalid_target(MonoMethod* method, MonoObject* self)
{
    // Null is told apart first, so the cast error below is about an object that exists. The method
    // may be null or have no class; the message then shows "?".
    if (self == nullptr)
        throw System::NullReferenceException("Object reference not set to an instance of an object");
    throw System::InvalidCastException(std::string("Specified cast is not valid: the object is no ") +
                                       (method != nullptr && method->klass != nullptr ? method->klass->name : "?"));
}

// ---- Internal calls ----

void mono_add_internal_call(const char* name, const void* function)
{
    // A null signature marks the call as untyped, and also replaces a signature that an earlier
    // typed registration left under this name.
    mono_orvane_add_typed_internal_call(name, function, nullptr);
}

void mono_orvane_add_typed_internal_call(const char* name, const void* function, const char* signature)
{
    if (name == nullptr)
        return;
    ManagedRegistryState& state = ManagedRegistry();
    std::lock_guard<std::mutex> lock(state.internalCallMutex);
    // The last registration of a name wins, replacing function and signature together.
    state.internalCalls[name] = {function, signature};
}

const char* mono_orvane_internal_call_signature(const char* name)
{
    if (name == nullptr)
        return nullptr;
    ManagedRegistryState& state = ManagedRegistry();
    std::lock_guard<std::mutex> lock(state.internalCallMutex);
    auto found = state.internalCalls.find(name);
    // Null has two meanings here: the name is unknown, or it was registered without a signature.
    // Looking up the function tells the two apart if that is not null.
    return found != state.internalCalls.end() ? found->second.signature : nullptr;
}

void mono_orvane_for_each_internal_call(void (*visit)(const char* name, const char* signature, void* userData),
                                        void* userData)
{
    ManagedRegistryState& state = ManagedRegistry();
    std::vector<std::pair<std::string, const char*>> calls;
    {
        // Names are copied as strings because a reset or another thread may change the table once
        // the lock is gone. The visitor may use the name pointer only during its call, and the
        // order of visits is unspecified.
        std::lock_guard<std::mutex> lock(state.internalCallMutex);
        for (const auto& [name, call] : state.internalCalls)
            calls.emplace_back(name, call.signature);
    }
    // Visited outside the lock: a visitor may look names up.
    for (const auto& [name, signature] : calls)
        visit(name.c_str(), signature, userData);
}

const void* mono_orvane_lookup_internal_call(const char* name)
{
    if (name == nullptr)
        return nullptr;
    ManagedRegistryState& state = ManagedRegistry();
    std::lock_guard<std::mutex> lock(state.internalCallMutex);
    auto found = state.internalCalls.find(name);
    return found != state.internalCalls.end() ? found->second.function : nullptr;
}

void ManagedRuntimeInternal::ForEachImage(void (*visit)(MonoImage* image, void* userData), void* userData)
{
    // Walks the vector by iterator, unlike the class walk, so a visit must not register an image:
    // growth would invalidate the loop. Retired images are not visited.
    for (const std::unique_ptr<MonoImage>& image : ManagedRegistry().images)
        visit(image.get(), userData);
}

// ---- Test reset ----

void ResetManagedRuntimeForTests()
{
    ManagedRegistryState& state = ManagedRegistry();
    // Handles, objects and threads are reset while the images, classes and defaults are still in
    // place.
    ManagedRuntimeInternal::ResetHandlesForTests();
    ManagedRuntimeInternal::ResetObjectsForTests();
    ManagedRuntimeInternal::ResetThreadsForTests();
    mono_orvane_reset_unhandled_exception_handlers_for_tests();
    {
        // The same lock under which the boxes are made. Emptying both slots makes the next request
        // box anew with the boolean class registered by then.
        std::lock_guard<std::mutex> lock(ManagedRuntimeInternal::LazyCreationMutex());
        if (state.boxedFalse != nullptr)
            state.boxedFalse->Release();
        if (state.boxedTrue != nullptr)
            state.boxedTrue->Release();
        state.boxedFalse = state.boxedTrue = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(state.internalCallMutex);
        state.internalCalls.clear();
    }
    // Moving the owners leaves the images at their addresses and null pointers in this vector,
    // hence the clear that follows. Lookups must not run in between, as they dereference each
    // entry.
    for (std::unique_ptr<MonoImage>& image : state.images)
        state.retiredImages.push_back(std::move(image));
    state.images.clear();
    state.classesByCppType.clear();
    // Comes after the map is emptied, so a cache entry stamped with the new number cannot stem
    // from the old map.
    gCppTypeGeneration.fetch_add(1, std::memory_order_acq_rel);
    state.defaults = MonoDefaults();
}

// ---- Class builder ----

namespace
{
// A generic instance shares its definition's name, and only the definition is found by it.
MonoClass* DeclareClass(MonoImage* image, const char* nameSpace, const char* name, bool findByName)
{
    auto klass = std::make_unique<MonoClass>();
    klass->image = image;
    klass->nameSpace = nameSpace != nullptr ? nameSpace : "";
    klass->name = name != nullptr ? name : "";
    klass->byvalType.type = MONO_TYPE_CLASS;
    // The class's own type points back at it. Signatures store the address of this member, so it
    // also serves as the identity of a parameter type.
    klass->byvalType.klass = klass.get();
    // The size of a bare object, until a factory, a C++ type or a value type size replaces it.
    klass->instanceSize = static_cast<int>(sizeof(MonoObject));
    MonoClass* declared = klass.get();
    image->classes.push_back(std::move(klass));
    if (findByName)
        image->classesByName.emplace(ClassNameKey(declared->nameSpace, declared->name), declared);
    return declared;
}
} // namespace

ManagedClassBuilder::ManagedClassBuilder(MonoImage* image, const char* nameSpace, const char* name)
{
    // A class found here keeps its flags, parent and members until a builder call replaces them,
    // so a description can be spread over several registrations.
    MonoClass* existing = mono_class_from_name(image, nameSpace, name);
    m_Class = existing != nullptr ? existing : DeclareClass(image, nameSpace, name, true);
}

ManagedClassBuilder& ManagedClassBuilder::LivenessVisit(MonoLivenessVisit visit)
{
    m_Class->livenessVisit = visit;
    return *this;
}

namespace
{
// Lives outside the registry state, so a test reset leaves it set.
MonoClassParentedHook s_ParentedHook = nullptr;
} // namespace

void mono_orvane_set_class_parented_hook(MonoClassParentedHook hook)
{
    s_ParentedHook = hook;
}

ManagedClassBuilder& ManagedClassBuilder::Parent(MonoClass* parent)
{
    m_Class->parent = parent;
    // Runs after the parent is stored, so the hook can walk up from the class. It fires in
    // mid-chain: flags, methods or fields described later are not there yet.
    if (parent != nullptr && s_ParentedHook != nullptr)
        s_ParentedHook(m_Class);
    return *this;
}

ManagedClassBuilder& ManagedClassBuilder::Flags(uint32_t flags)
{
    // Replaces the whole set, while the calls below add single bits. It must therefore come first
    // in a chain: after Sealed() it would drop the sealed bit.
    m_Class->flags = flags;
    return *this;
}

ManagedClassBuilder& ManagedClassBuilder::Abstract()
{
    m_Class->flags |= TYPE_ATTRIBUTE_ABSTRACT;
    return *this;
}

ManagedClassBuilder& ManagedClassBuilder::Interface()
{
    // An interface is marked abstract too, so a test of the abstract bit alone also covers
    // interfaces.
    m_Class->flags |= TYPE_ATTRIBUTE_INTERFACE | TYPE_ATTRIBUTE_ABSTRACT;
    return *this;
}

ManagedClassBuilder& ManagedClassBuilder::Sealed()
{
    m_Class->flags |= TYPE_ATTRIBUTE_SEALED;
    return *this;
}

ManagedClassBuilder& ManagedClassBuilder::Serializable()
{
    m_Class->flags |= TYPE_ATTRIBUTE_SERIALIZABLE;
    return *this;
}

ManagedClassBuilder& ManagedClassBuilder::TypeCode(int typeCode)
{
    // ValueType and NewGenericInstance write this same code, so a special code has to be set after
    // them.
    m_Class->byvalType.type = typeCode;
    return *this;
}

ManagedClassBuilder& ManagedClassBuilder::ValueType(int size)
{
    m_Class->isValueType = true;
    // The size of the bare value, without the object header that reference classes count in.
    m_Class->instanceSize = size;
    m_Class->byvalType.type = MONO_TYPE_VALUETYPE;
    m_Class->factory = &ManagedRuntimeInternal::MakeBoxedValue;
    // A parent chosen earlier is kept. The core library's value type class must be registered by
    // now, or the parent stays null.
    if (m_Class->parent == nullptr)
        m_Class->parent = mono_orvane_defaults().valueTypeClass;
    return *this;
}

ManagedClassBuilder& ManagedClassBuilder::Enum(MonoClass* baseClass)
{
    // An enum is as large as its underlying class, so a base of size 1 gives 1; without a base it
    // takes 4 bytes.
    ValueType(baseClass != nullptr ? baseClass->instanceSize : 4);
    m_Class->isEnum = true;
    m_Class->enumBaseClass = baseClass;
    m_Class->flags |= TYPE_ATTRIBUTE_SEALED;
    // Overrides any earlier parent, including the value type class that the call above may just
    // have filled in.
    m_Class->parent = mono_orvane_defaults().enumClass;
    return *this;
}

ManagedClassBuilder& ManagedClassBuilder::GenericDefinition()
{
    m_Class->isGenericDefinition = true;
    return *this;
}

ManagedClassBuilder ManagedClassBuilder::NewGenericInstance(MonoImage* image, MonoClass* definition)
{
    // Takes over just the two names, so parent, flags and members have to be described on the
    // instance itself. The definition must not be null. Two calls for one definition give two
    // separate classes.
    MonoClass* instance = DeclareClass(image, definition->nameSpace.c_str(), definition->name.c_str(), false);
    instance->genericDefinition = definition;
    instance->byvalType.type = MONO_TYPE_GENERICINST;
    return ManagedClassBuilder(instance);
}

ManagedClassBuilder& ManagedClassBuilder::NestedIn(MonoClass* enclosing)
{
    m_Class->nestingType = enclosing;
    return *this;
}

ManagedClassBuilder& ManagedClassBuilder::Implements(MonoClass* interfaceClass)
{
    auto& interfaces = m_Class->interfaces;
    if (interfaceClass != nullptr &&
        std::find(interfaces.begin(), interfaces.end(), interfaceClass) == interfaces.end())
        interfaces.push_back(interfaceClass);
    return *this;
}

ManagedClassBuilder& ManagedClassBuilder::Attribute(MonoClass* attributeClass,
                                                    std::vector<MonoAttributeArgument> arguments)
{
    if (attributeClass != nullptr)
        m_Class->attributes.emplace_back(attributeClass, std::move(arguments));
    return *this;
}

ManagedClassBuilder& ManagedClassBuilder::Factory(MonoObjectFactory factory, int instanceSize)
{
    m_Class->factory = factory;
    // Unlike SetCppType this maps no C++ type, so a lookup by the type the factory makes still
    // leads to that type's own class.
    m_Class->instanceSize = instanceSize;
    return *this;
}

void ManagedClassBuilder::SetCppType(const std::type_info& type, MonoObjectFactory factory, int size)
{
    m_Class->cppType = &type;
    // A null factory, passed for types that are not managed objects, leaves the present one. A
    // boxing factory set by ValueType thus survives, while the size below is still replaced.
    if (factory != nullptr)
        m_Class->factory = factory;
    m_Class->instanceSize = size;
    MapCppType(type);
}

void ManagedClassBuilder::MapCppType(const std::type_info& type)
{
    // An existing mapping is left alone, so a second class claiming the same type does not take it
    // over. This is also why adding entries needs no new generation: what the threads have cached
    // stays right.
    ManagedRegistry().classesByCppType.emplace(std::type_index(type), m_Class);
}

MonoMethod* ManagedClassBuilder::AddMethod(const MethodSpec& spec)
{
    // A class declares a name and parameter list once: declaring it again replaces the code
    // (a later library giving a stand-in's method its whole body), and a method with code
    // takes the place of a code-less one of the same name (a descriptor known by name only).
    for (std::unique_ptr<MonoMethod>& existing : m_Class->methods)
    {
        if (existing->name != spec.name)
            continue;
        // Differing counts make this false, and the loop then does not run, so it never reads past
        // the shorter list.
        bool same = existing->signature.params.size() == spec.params.size();
        // Types are compared by address, which works because each class has exactly one such
        // member. A null parameter class matches a stored null.
        for (size_t i = 0; same && i < spec.params.size(); ++i)
            same = existing->signature.params[i] == (spec.params[i] != nullptr ? &spec.params[i]->byvalType : nullptr);
        // With a code-less Foo() present, a bound Foo(int) takes its place. A bound Foo(string)
        // added next differs from it and meets a method with code, so it becomes a second
        // overload.
        if (!same && !(existing->invoker == nullptr && spec.invoker != nullptr))
            continue;
        // Rewritten in place, so method pointers taken earlier stay valid and the method keeps its
        // position in the class.
        existing->flags = spec.flags;
        // Derived from the static bit, so the signature cannot disagree with the flags about an
        // instance target.
        existing->signature.hasThis = (spec.flags & METHOD_ATTRIBUTE_STATIC) == 0;
        existing->signature.returnType = spec.returnClass != nullptr ? &spec.returnClass->byvalType : nullptr;
        existing->signature.params.clear();
        for (MonoClass* param : spec.params)
            existing->signature.params.push_back(param != nullptr ? &param->byvalType : nullptr);
        existing->invoker = spec.invoker;
        existing->userData = spec.userData;
        existing->callWithoutArguments = spec.callWithoutArguments;
        return existing.get();
    }
    auto method = std::make_unique<MonoMethod>();
    method->name = spec.name;
    method->klass = m_Class;
    method->flags = spec.flags;
    method->signature.hasThis = (spec.flags & METHOD_ATTRIBUTE_STATIC) == 0;
    method->signature.returnType = spec.returnClass != nullptr ? &spec.returnClass->byvalType : nullptr;
    for (MonoClass* param : spec.params)
        method->signature.params.push_back(param != nullptr ? &param->byvalType : nullptr);
    method->hasSignature = spec.hasSignature;
    method->isGenericDefinition = spec.isGenericDefinition;
    method->isInflated = spec.isInflated;
    method->attributes = spec.attributes;
    method->invoker = spec.invoker;
    method->userData = spec.userData;
    method->callWithoutArguments = spec.callWithoutArguments;
    MonoMethod* result = method.get();
    m_Class->methods.push_back(std::move(method));
    return result;
}

MonoClassField* ManagedClassBuilder::AddField(const FieldSpec& spec)
{
    // A field of the same name as one the class has takes its place.
    auto& fields = m_Class->fields;
    // Matched by name alone, so a field declared again may change its type or offset.
    auto same = std::find_if(fields.begin(), fields.end(), [&](const auto& field) { return field->name == spec.name; });
    auto field = std::make_unique<MonoClassField>();
    field->name = spec.name;
    field->parent = m_Class;
    field->type.type = spec.typeCode;
    field->type.klass = spec.klass;
    // A given rank wins, so 2 stays 2. Without one, a single-dimension array gets 1 and everything
    // else 0.
    field->type.rank = spec.rank != 0 ? spec.rank : (spec.typeCode == MONO_TYPE_SZARRAY ? 1 : 0);
    field->offset = spec.offset;
    field->flags = spec.flags;
    field->staticData = spec.staticData;
    field->attributes = spec.attributes;
    // Valid just for the append path: when an old field is overwritten, this new object is freed
    // on return, so the old field's address is returned instead.
    MonoClassField* result = field.get();
    if (same == fields.end())
    {
        fields.push_back(std::move(field));
        return result;
    }
    // In place, so a field pointer taken earlier stays valid.
    **same = std::move(*field);
    return same->get();
}
