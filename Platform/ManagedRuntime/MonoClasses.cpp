/*
 * Answers queries about images, classes, methods, fields, types and attributes by reading the
 * descriptors that registration filled in. Handles, names and types come back as pointers into
 * those descriptors, whereas attribute lists and type names are fresh allocations that the caller
 * must free. Where a query needs a managed object (an attribute, a type object, an exception), it
 * is built here; type objects are cached on their class, the others are new on each call. A failed
 * signature load leaves its text in a thread-local, which mono_loader_error_prepare_exception on
 * the same thread turns into an exception and clears.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedRuntimeInternal.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A private copy of a declared attribute list, owned by whoever asked for it until
// mono_custom_attrs_free. The class pointers inside are still borrowed.
struct MonoCustomAttrInfo
{
    std::vector<MonoCustomAttribute> attributes;
};

namespace
{
// Interfaces extend interfaces; registration cannot make a cycle, but a bound keeps a bad
// registration from recursing without end.
constexpr int kMaxInterfaceDepth = 32;

// Depth-first search through the interfaces an interface extends. The outer call passes depth 0;
// an interface at depth 32 is still compared with the wanted one, but its own bases are no longer
// visited.
bool InterfaceMatches(MonoClass* interfaceClass, MonoClass* wanted, int depth)
{
    if (interfaceClass == wanted)
        return true;
    if (depth >= kMaxInterfaceDepth)
        return false;
    for (MonoClass* base : interfaceClass->interfaces)
        if (InterfaceMatches(base, wanted, depth + 1))
            return true;
    return false;
}

// Null stands for "no attributes", so an info that exists has at least one entry. The constructing
// and testing functions below accept that null.
MonoCustomAttrInfo* AttributesOf(const std::vector<MonoCustomAttribute>& attributes)
{
    if (attributes.empty())
        return nullptr;
    return new MonoCustomAttrInfo{attributes};
}

// The match is exact, with no conversions: an int32 argument does not fit a float or an enum
// parameter. A null type argument has kind kType and so fits only a System.Type parameter.
bool ArgumentFits(const MonoAttributeArgument& argument, const MonoType* parameter)
{
    if (parameter == nullptr)
        return false;
    switch (argument.kind)
    {
    case MonoAttributeArgument::Kind::kType:
        return parameter->klass == mono_orvane_defaults().typeClass;
    case MonoAttributeArgument::Kind::kInt32:
        return parameter->klass == mono_orvane_class_for_cpp_type(typeid(int32_t));
    case MonoAttributeArgument::Kind::kString:
        return parameter->klass == mono_orvane_defaults().stringClass;
    case MonoAttributeArgument::Kind::kSingle:
        return parameter->klass == mono_orvane_class_for_cpp_type(typeid(float));
    case MonoAttributeArgument::Kind::kBoolean:
        return parameter->klass == mono_orvane_class_for_cpp_type(typeid(bool));
    }
    return false;
}

// The constructor the declared arguments select: the one whose parameters take them in order.
MonoMethod* AttributeConstructor(const MonoCustomAttribute& attribute)
{
    // Looks only at methods the attribute class itself declares, in their declared order; the
    // first fit wins.
    for (const std::unique_ptr<MonoMethod>& method : attribute.klass->methods)
    {
        const std::vector<MonoType*>& params = method->signature.params;
        if (method->name != ".ctor" || (method->flags & METHOD_ATTRIBUTE_STATIC) != 0 ||
            params.size() != attribute.arguments.size())
            continue;
        bool fits = true;
        // Stops at the first argument that does not fit. With no arguments the loop never runs, so
        // a parameterless constructor fits at once.
        for (size_t i = 0; fits && i < params.size(); ++i)
            fits = ArgumentFits(attribute.arguments[i], params[i]);
        if (fits)
            return method.get();
    }
    return nullptr;
}

// An attribute as a new object. Without arguments an attribute class that declares no
// constructor is made as its factory makes it; with arguments the constructor must exist,
// as a managed read of the attribute would fail without it.
MonoObject* ConstructAttribute(const MonoCustomAttribute& attribute)
{
    // The new object is held only by the collector's list, so the raw pointer is good until the
    // next mono_gc_collect unless something else takes a reference.
    MonoObject* object = mono_object_new(mono_domain_get(), attribute.klass);
    if (object == nullptr)
        throw System::MissingMethodException("Cannot create an instance of the attribute " + attribute.klass->name);
    MonoMethod* constructor = AttributeConstructor(attribute);
    if (constructor == nullptr)
    {
        if (!attribute.arguments.empty())
            throw System::MissingMethodException("No constructor of " + attribute.klass->name +
                                                 " takes the attribute's arguments");
        return object;
    }
    // The values live until the call returns: scalars by address, references as themselves.
    std::vector<int32_t> integers(attribute.arguments.size());
    std::vector<float> singles(attribute.arguments.size());
    // A plain array, because std::vector<bool> packs its bits and cannot give the address of a
    // single bool.
    std::unique_ptr<bool[]> booleans(new bool[attribute.arguments.size()]());
    // All these buffers are sized up front and never grow, so the element addresses stored in
    // params stay valid through the call. Argument i uses slot i in the buffer of its own kind;
    // the same slot in the others stays unused.
    std::vector<void*> params(attribute.arguments.size());
    for (size_t i = 0; i < attribute.arguments.size(); ++i)
    {
        const MonoAttributeArgument& argument = attribute.arguments[i];
        switch (argument.kind)
        {
        case MonoAttributeArgument::Kind::kType:
            // A type argument reaches the constructor as a System.Type object, and an empty type
            // slot as a null reference.
            params[i] =
                argument.type != nullptr ? mono_type_get_object(mono_domain_get(), &argument.type->byvalType) : nullptr;
            break;
        case MonoAttributeArgument::Kind::kInt32:
            integers[i] = argument.int32;
            params[i] = &integers[i];
            break;
        case MonoAttributeArgument::Kind::kString:
            params[i] = mono_string_new_len(mono_domain_get(), argument.text.data(), argument.text.size());
            break;
        case MonoAttributeArgument::Kind::kSingle:
            singles[i] = argument.single;
            params[i] = &singles[i];
            break;
        case MonoAttributeArgument::Kind::kBoolean:
            booleans[i] = argument.boolean;
            params[i] = &booleans[i];
            break;
        }
    }
    // The invoke catches whatever the constructor throws and reports it only through this slot;
    // without it a failed constructor would look like a finished one.
    MonoException* exception = nullptr;
    mono_runtime_invoke(constructor, object, params.data(), &exception);
    // Throw is virtual, so a class that overrides it leaves here as its own C++ type instead of
    // being sliced to MonoException.
    if (exception != nullptr)
        exception->Throw();
    return object;
}

// Copies the text with its terminator into a malloc block, which must not be released with delete.
// Null when the allocation fails.
char* CopyText(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// One comma fewer than the rank: rank 1 gives "[]", rank 3 gives "[,,]".
std::string ArraySuffix(int rank)
{
    std::string suffix = "[";
    for (int i = 1; i < rank; ++i)
        suffix += ',';
    return suffix + "]";
}

// Empty means no pending error. A later failure on the same thread overwrites the text, and other
// threads never see it.
thread_local std::string t_LoaderError;
} // namespace

// ---- Images and classes ----

MonoImage* mono_get_corlib()
{
    return mono_orvane_defaults().corlib;
}

const char* mono_image_get_name(MonoImage* image)
{
    return image != nullptr ? image->name.c_str() : nullptr;
}

// Finds a class through the image's hash index. Both strings are required: a null namespace fails
// and is not taken as an empty one.
MonoClass* mono_class_from_name(MonoImage* image, const char* nameSpace, const char* name)
{
    if (image == nullptr || nameSpace == nullptr || name == nullptr)
        return nullptr;
    const std::string_view ns(nameSpace), n(name);
    const auto range = image->classesByName.equal_range(ClassNameKey(ns, n));
    // The key is only a hash, so different names can share it; both strings must be compared
    // before a candidate counts.
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->name == n && it->second->nameSpace == ns)
            return it->second;
    return nullptr;
}

namespace
{
// Walks a list with the index of the next item stored in the caller's void pointer, which must be
// null before the first call. With two items, successive calls see 0, 1 and 2 and return the
// first, the second and null; the iterator then stays at 2, so further calls keep returning null.
template<class T>
T* NextOf(const std::vector<std::unique_ptr<T>>& items, void** iterator)
{
    if (iterator == nullptr)
        return nullptr;
    const uintptr_t next = reinterpret_cast<uintptr_t>(*iterator);
    if (next >= items.size())
        return nullptr;
    *iterator = reinterpret_cast<void*>(next + 1);
    return items[next].get();
}
} // namespace

// Yields only the methods this class declares. Inherited ones are reached by repeating the walk on
// mono_class_get_parent, and the same holds for fields.
MonoMethod* mono_class_get_methods(MonoClass* klass, void** iterator)
{
    return klass != nullptr ? NextOf(klass->methods, iterator) : nullptr;
}

MonoClassField* mono_class_get_fields(MonoClass* klass, void** iterator)
{
    return klass != nullptr ? NextOf(klass->fields, iterator) : nullptr;
}

// Does not search base classes; the caller must climb the parents itself to find an inherited
// field.
MonoClassField* mono_class_get_field_from_name(MonoClass* klass, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    for (const std::unique_ptr<MonoClassField>& field : klass->fields)
        if (field->name == name)
            return field.get();
    return nullptr;
}

MonoClass* mono_class_get_parent(MonoClass* klass)
{
    return klass != nullptr ? klass->parent : nullptr;
}

MonoClass* mono_class_get_nesting_type(MonoClass* klass)
{
    return klass != nullptr ? klass->nestingType : nullptr;
}

const char* mono_class_get_name(MonoClass* klass)
{
    return klass != nullptr ? klass->name.c_str() : nullptr;
}

const char* mono_class_get_namespace(MonoClass* klass)
{
    return klass != nullptr ? klass->nameSpace.c_str() : nullptr;
}

MonoImage* mono_class_get_image(MonoClass* klass)
{
    return klass != nullptr ? klass->image : nullptr;
}

MonoType* mono_class_get_type(MonoClass* klass)
{
    return klass != nullptr ? &klass->byvalType : nullptr;
}

uint32_t mono_class_get_flags(MonoClass* klass)
{
    return klass != nullptr ? klass->flags : 0;
}

// Null for a class that is not an enum, and also for an enum whose base class was not set.
MonoType* mono_class_enum_basetype(MonoClass* klass)
{
    return klass != nullptr && klass->isEnum && klass->enumBaseClass != nullptr ? &klass->enumBaseClass->byvalType
                                                                                : nullptr;
}

int32_t mono_class_instance_size(MonoClass* klass)
{
    return klass != nullptr ? klass->instanceSize : 0;
}

bool mono_class_is_valuetype(MonoClass* klass)
{
    return klass != nullptr && klass->isValueType;
}

bool mono_orvane_class_is_abstract(MonoClass* klass)
{
    return klass != nullptr && (klass->flags & TYPE_ATTRIBUTE_ABSTRACT) != 0;
}

bool mono_orvane_class_is_interface(MonoClass* klass)
{
    return klass != nullptr && (klass->flags & TYPE_ATTRIBUTE_INTERFACE) != 0;
}

bool mono_class_is_generic(MonoClass* klass)
{
    return klass != nullptr && klass->isGenericDefinition;
}

bool mono_class_is_inflated(MonoClass* klass)
{
    return klass != nullptr && klass->genericDefinition != nullptr;
}

bool mono_class_is_enum(MonoClass* klass)
{
    return klass != nullptr && klass->isEnum;
}

// A class counts as a subclass of itself. Interfaces implemented by a class or by any of its
// ancestors count only when checkInterfaces is set.
bool mono_class_is_subclass_of(MonoClass* klass, MonoClass* parent, bool checkInterfaces)
{
    if (klass == nullptr || parent == nullptr)
        return false;
    for (MonoClass* current = klass; current != nullptr; current = current->parent)
    {
        if (current == parent)
            return true;
        // Each ancestor's own list is searched, since a class's list need not repeat the
        // interfaces its base declares.
        if (checkInterfaces)
            for (MonoClass* interfaceClass : current->interfaces)
                if (InterfaceMatches(interfaceClass, parent, 0))
                    return true;
    }
    return false;
}

// For an array type klass is the element class, so the array class has to be looked up by element
// and rank. A rank of 0 is taken as 1, while a two-dimensional type asks for rank 2.
MonoClass* mono_class_from_mono_type(MonoType* type)
{
    if (type == nullptr)
        return nullptr;
    if (type->type == MONO_TYPE_SZARRAY || type->type == MONO_TYPE_ARRAY)
        return mono_array_class_get(type->klass, static_cast<uint32_t>(type->rank > 0 ? type->rank : 1));
    return type->klass;
}

// Takes the element class, not the array class. References occupy one pointer each, whatever the
// size of the object; value types are stored inline at their own size.
int32_t mono_class_array_element_size(MonoClass* klass)
{
    if (klass == nullptr)
        return 0;
    if (!klass->isValueType)
        return static_cast<int32_t>(sizeof(MonoObject*));
    return klass->instanceSize;
}

// The class keeps just the one pointer and does not own what it points to; a second call replaces
// the first.
void mono_class_set_userdata(MonoClass* klass, void* userData)
{
    if (klass != nullptr)
        klass->userData = userData;
}

void* mono_class_get_userdata(MonoClass* klass)
{
    return klass != nullptr ? klass->userData : nullptr;
}

// Returns one type object per class, so equal types can be compared by object identity. It is
// created on first use with double-checked locking.
MonoObject* mono_type_get_object(MonoDomain*, MonoType* type)
{
    MonoClass* klass = mono_class_from_mono_type(type);
    if (klass == nullptr)
        return nullptr;
    // The acquire pairs with the release store below: a thread that sees the pointer also sees the
    // object's m_Type and m_Class filled in.
    if (MonoObject* made = klass->typeObject.load(std::memory_order_acquire))
        return made;
    std::lock_guard<std::mutex> lock(ManagedRuntimeInternal::LazyCreationMutex());
    // Another thread may have created the object between the first check and taking the lock. The
    // mutex already orders the accesses, so a relaxed load is enough.
    if (klass->typeObject.load(std::memory_order_relaxed) == nullptr)
    {
        auto* typeObject = new System::Type();
        // Points at the class's own type rather than the one passed in, which the cached object
        // could outlive.
        typeObject->m_Type = &klass->byvalType;
        if (MonoClass* typeClass = mono_orvane_defaults().typeClass)
            typeObject->m_Class.store(typeClass, std::memory_order_relaxed);
        // Taken before the object is published; otherwise another thread could take and drop the
        // only reference and so delete the object while the class still points to it.
        typeObject->Retain(); // the class keeps its type object
        klass->typeObject.store(typeObject, std::memory_order_release);
    }
    return klass->typeObject.load(std::memory_order_relaxed);
}

// The reverse of mono_type_get_object. Null for a null object and for one that is not a
// System.Type.
MonoType* mono_orvane_type_object_get_type(MonoObject* typeObject)
{
    auto* type = dynamic_cast<System::Type*>(typeObject);
    return type != nullptr ? type->m_Type : nullptr;
}

// ---- Custom attributes ----

MonoCustomAttrInfo* mono_custom_attrs_from_method(MonoMethod* method)
{
    return method != nullptr ? AttributesOf(method->attributes) : nullptr;
}

MonoCustomAttrInfo* mono_custom_attrs_from_class(MonoClass* klass)
{
    return klass != nullptr ? AttributesOf(klass->attributes) : nullptr;
}

// The class argument is ignored, since the field carries its own attributes.
MonoCustomAttrInfo* mono_custom_attrs_from_field(MonoClass*, MonoClassField* field)
{
    return field != nullptr ? AttributesOf(field->attributes) : nullptr;
}

// An attribute derived from the wanted class also matches; interfaces are not considered.
bool mono_custom_attrs_has_attr(MonoCustomAttrInfo* info, MonoClass* attributeClass)
{
    if (info == nullptr || attributeClass == nullptr)
        return false;
    for (const MonoCustomAttribute& attribute : info->attributes)
        if (mono_class_is_subclass_of(attribute.klass, attributeClass, false))
            return true;
    return false;
}

MonoArray* mono_custom_attrs_construct(MonoCustomAttrInfo* info)
{
    return mono_orvane_custom_attrs_construct_of(info, nullptr);
}

// Builds the attributes that match the class, or all of them when it is null, in declared order. A
// null info gives an empty array, not null. If one attribute cannot be constructed, the exception
// leaves this function and no array is returned.
MonoArray* mono_orvane_custom_attrs_construct_of(MonoCustomAttrInfo* info, MonoClass* attributeClass)
{
    // Selection comes first because the array's length is fixed when it is made.
    std::vector<const MonoCustomAttribute*> chosen;
    if (info != nullptr)
        for (const MonoCustomAttribute& attribute : info->attributes)
            if (attributeClass == nullptr || mono_class_is_subclass_of(attribute.klass, attributeClass, false))
                chosen.push_back(&attribute);
    MonoArray* result =
        mono_array_new(mono_domain_get(), mono_orvane_class_for_cpp_type(typeid(System::Attribute)), chosen.size());
    for (size_t i = 0; i < chosen.size(); ++i)
    {
        MonoObject* attribute = ConstructAttribute(*chosen[i]);
        auto* slot = reinterpret_cast<MonoObject**>(mono_array_addr_with_size(result, sizeof(MonoObject*), i));
        // Until it is stored here the attribute is held only by the collector's list; the slot's
        // reference keeps it alive after the next collection.
        mono_gc_wbarrier_set_arrayref(result, slot, attribute);
    }
    return result;
}

void mono_custom_attrs_free(MonoCustomAttrInfo* info)
{
    delete info;
}

// ---- Methods ----

MonoMethodSignature* mono_method_signature(MonoMethod* method)
{
    if (method == nullptr)
        return nullptr;
    // The failure is recorded as well as returned, so a caller that gets null can ask the loader
    // for the reason. A null method returns earlier and leaves any recorded error alone.
    if (!method->hasSignature)
    {
        t_LoaderError = "Could not load the signature of " + ManagedRuntimeInternal::FrameText(method);
        return nullptr;
    }
    return &method->signature;
}

bool mono_signature_is_instance(MonoMethodSignature* signature)
{
    return signature != nullptr && signature->hasThis;
}

// Counts declared parameters only; the instance an instance method runs on is reported by
// mono_signature_is_instance instead.
uint32_t mono_signature_get_param_count(MonoMethodSignature* signature)
{
    return signature != nullptr ? static_cast<uint32_t>(signature->params.size()) : 0;
}

// Null means void as well as a null signature.
MonoType* mono_signature_get_return_type(MonoMethodSignature* signature)
{
    return signature != nullptr ? signature->returnType : nullptr;
}

// Uses the same iterator protocol as NextOf: start from null, stop at the first null result.
MonoType* mono_signature_get_params(MonoMethodSignature* signature, void** iterator)
{
    if (signature == nullptr || iterator == nullptr)
        return nullptr;
    const uintptr_t next = reinterpret_cast<uintptr_t>(*iterator);
    if (next >= signature->params.size())
        return nullptr;
    *iterator = reinterpret_cast<void*>(next + 1);
    return signature->params[next];
}

const char* mono_method_get_name(MonoMethod* method)
{
    return method != nullptr ? method->name.c_str() : nullptr;
}

MonoClass* mono_method_get_class(MonoMethod* method)
{
    return method != nullptr ? method->klass : nullptr;
}

uint32_t mono_method_get_flags(MonoMethod* method)
{
    return method != nullptr ? method->flags : 0;
}

bool orvane_mono_method_is_generic(MonoMethod* method)
{
    return method != nullptr && method->isGenericDefinition;
}

bool orvane_mono_method_is_inflated(MonoMethod* method)
{
    return method != nullptr && method->isInflated;
}

// The pointer refers to this thread's text and is good only until that text is replaced or
// cleared. Reading it does not clear the error.
const char* mono_loader_get_last_error()
{
    return t_LoaderError.empty() ? nullptr : t_LoaderError.c_str();
}

// Hands out a pending error once: a second call returns null until something fails again. The
// message argument is not used.
MonoException* mono_loader_error_prepare_exception(const char*)
{
    if (t_LoaderError.empty())
        return nullptr;
    auto* exception = new System::MissingMethodException(t_LoaderError);
    // Cleared only after the exception has been built from the text.
    t_LoaderError.clear();
    // Gives the exception the collector's reference, so the raw pointer survives until the next
    // collection.
    mono_orvane_object_register_new(exception);
    return exception;
}

// Returns the exception instead of throwing it, so that the invoke can place it in the caller's
// exception slot.
MonoException* mono_orvane_missing_code_exception(MonoMethod* method)
{
    auto* exception =
        new System::MissingMethodException("Method has no code: " + ManagedRuntimeInternal::FrameText(method));
    mono_orvane_object_register_new(exception);
    return exception;
}

// Turns the exception now being handled into a heap object that outlives the catch block. The
// method argument is not used; the trace comes from the script frames of the current thread.
MonoException* mono_orvane_capture_exception(MonoMethod* method)
{
    MonoException* caught = nullptr;
    try
    {
        // Rethrows the current exception so that the handlers below can sort it by type. With no
        // exception in flight this would end the process through std::terminate.
        throw;
    }
    catch (const MonoException& thrown)
    {
        // Clone is virtual and keeps the thrown C++ type, which a plain copy through this base
        // reference would lose. The copy also keeps the original's trace.
        caught = thrown.Clone();
    }
    catch (const std::exception& thrown)
    {
        caught = new System::Exception(thrown.what());
    }
    catch (...)
    {
        caught = new System::Exception("An unknown C++ exception was thrown");
    }
    // An exception made outside every invoke (or a C++ exception that is none) takes the
    // frames of the invoke that caught it.
    if (caught->m_StackTrace.empty())
        caught->m_StackTrace = ScriptFrames::RawStackTrace();
    // A clone starts with no references, whatever the original had, so it needs the collector's
    // reference as much as a newly made exception does.
    mono_orvane_object_register_new(caught);
    return caught;
}

// ---- Fields and types ----

uint32_t mono_field_get_offset(MonoClassField* field)
{
    return field != nullptr ? static_cast<uint32_t>(field->offset) : 0;
}

const char* mono_field_get_name(MonoClassField* field)
{
    return field != nullptr ? field->name.c_str() : nullptr;
}

MonoType* mono_field_get_type(MonoClassField* field)
{
    return field != nullptr ? &field->type : nullptr;
}

uint32_t mono_field_get_flags(MonoClassField* field)
{
    return field != nullptr ? field->flags : 0;
}

MonoClass* mono_field_get_parent(MonoClassField* field)
{
    return field != nullptr ? field->parent : nullptr;
}

int mono_type_get_type(MonoType* type)
{
    return type != nullptr ? type->type : 0;
}

// For an array type this is the element class; mono_class_from_mono_type gives the array class.
MonoClass* mono_type_get_class(MonoType* type)
{
    return type != nullptr ? type->klass : nullptr;
}

// The full name in a buffer the caller owns and frees, for example "System.Int32[,]" for a
// two-dimensional array of Int32. The class's nesting type is not part of the text.
char* mono_type_get_name(MonoType* type)
{
    if (type == nullptr || type->klass == nullptr)
        return nullptr;
    const MonoClass& klass = *type->klass;
    std::string name = klass.nameSpace.empty() ? klass.name : klass.nameSpace + "." + klass.name;
    if (type->type == MONO_TYPE_SZARRAY || type->type == MONO_TYPE_ARRAY)
        name += ArraySuffix(type->rank > 0 ? type->rank : 1);
    return CopyText(name);
}

namespace ManagedRuntimeInternal
{
// Names a method for error messages as "Game.Player:Update ()". The parentheses are always empty,
// so overloads read the same. A method without a class gets a placeholder, so callers need not
// check first.
std::string FrameText(MonoMethod* method)
{
    if (method == nullptr || method->klass == nullptr)
        return "<unknown> ()";
    const MonoClass& klass = *method->klass;
    std::string frame = klass.nameSpace.empty() ? klass.name : klass.nameSpace + "." + klass.name;
    return frame + ":" + method->name + " ()";
}
} // namespace ManagedRuntimeInternal
