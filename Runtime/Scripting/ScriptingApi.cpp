#include "Runtime/Scripting/ScriptingApi.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"

#include <cassert>

// ---- Strings ----

ScriptingStringPtr scripting_string_new(const char* text)
{
    MonoString* string = mono_string_new_wrapper(text);
    return string != nullptr ? string : mono_string_new_wrapper("");
}

ScriptingStringPtr scripting_string_new(const char* text, size_t length)
{
    MonoString* string = mono_string_new_len(mono_domain_get(), text, length);
    return string != nullptr ? string : mono_string_new_wrapper("");
}

ScriptingStringPtr scripting_string_new(const std::string& text)
{
    return scripting_string_new(text.data(), text.size());
}

std::string scripting_cpp_string_for(ScriptingStringPtr string)
{
    if (string == nullptr)
        return std::string();
    size_t byteCount = 0;
    const char* bytes = mono_orvane_string_bytes(string, &byteCount);
    // Short ASCII text is copied as it stands; anything else goes through the runtime's
    // conversion, which allocates.
    if (mono_string_length(string) <= 256 && mono_orvane_string_is_ascii(string))
        return std::string(bytes, byteCount);
    char* utf8 = mono_string_to_utf8(string);
    if (utf8 == nullptr)
        return std::string();
    std::string text(utf8, byteCount);
    mono_free(utf8);
    return text;
}

std::string MonoStringToCpp(ScriptingStringPtr string)
{
    return scripting_cpp_string_for(string);
}

ScriptingStringPtr MonoStringNew(const std::string& text)
{
    return scripting_string_new(text.c_str());
}

ScriptingStringPtr MonoStringNew(const char* text)
{
    return scripting_string_new(text);
}

// ---- Classes ----

ScriptingClassPtr scripting_class_from_name(ScriptingImagePtr image, const char* nameSpace, const char* name)
{
    return mono_class_from_name(image, nameSpace, name);
}

ScriptingClassPtr scripting_class_from_fullname(const char* assemblyName, const char* nameSpace, const char* name)
{
    return mono_class_from_name(mono_orvane_image_loaded(assemblyName), nameSpace, name);
}

void scripting_class_get_methods(ScriptingClassPtr klass, std::vector<ScriptingMethodMono>& methods)
{
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        ScriptingMethodMono handle = scripting_produce_method_from_backend(method);
        if (!handle.IsNull())
            methods.push_back(handle);
    }
}

void scripting_class_get_fields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& fields)
{
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
        fields.push_back(field);
}

ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr klass, const char* name)
{
    return mono_class_get_field_from_name(klass, name);
}

ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass)
{
    return mono_class_get_parent(klass);
}

ScriptingClassPtr scripting_class_get_declaring_type(ScriptingClassPtr klass)
{
    return mono_class_get_nesting_type(klass);
}

const char* scripting_class_get_name(ScriptingClassPtr klass)
{
    return mono_class_get_name(klass);
}

const char* scripting_class_get_namespace(ScriptingClassPtr klass)
{
    return mono_class_get_namespace(klass);
}

const char* scripting_class_get_assemblyname(ScriptingClassPtr klass)
{
    return mono_image_get_name(mono_class_get_image(klass));
}

ScriptingImagePtr scripting_class_get_image(ScriptingClassPtr klass)
{
    return mono_class_get_image(klass);
}

ScriptingTypePtr scripting_class_get_type(ScriptingClassPtr klass)
{
    return mono_class_get_type(klass);
}

uint32_t scripting_class_get_flags(ScriptingClassPtr klass)
{
    return mono_class_get_flags(klass);
}

ScriptingTypePtr scripting_class_enum_basetype(ScriptingClassPtr klass)
{
    return mono_class_enum_basetype(klass);
}

int scripting_class_instance_size(ScriptingClassPtr klass)
{
    return mono_class_instance_size(klass);
}

int scripting_class_is_valuetype(ScriptingClassPtr klass)
{
    return mono_class_is_valuetype(klass) ? 1 : 0;
}

int scripting_class_is_abstract(ScriptingClassPtr klass)
{
    return mono_orvane_class_is_abstract(klass) ? 1 : 0;
}

int scripting_class_is_interface(ScriptingClassPtr klass)
{
    return mono_orvane_class_is_interface(klass) ? 1 : 0;
}

int scripting_class_is_generic(ScriptingClassPtr klass)
{
    return mono_class_is_generic(klass) ? 1 : 0;
}

int scripting_class_is_inflated(ScriptingClassPtr klass)
{
    return mono_class_is_inflated(klass) ? 1 : 0;
}

int scripting_class_is_enum(ScriptingClassPtr klass)
{
    return mono_class_is_enum(klass) ? 1 : 0;
}

bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return mono_class_is_subclass_of(klass, parent, true);
}

bool scripting_class_has_parent(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    return mono_class_is_subclass_of(klass, parent, false);
}

bool scripting_class_has_attribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_class(klass);
    const bool found = mono_custom_attrs_has_attr(attributes, attributeClass);
    mono_custom_attrs_free(attributes);
    return found;
}

ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr typeObject)
{
    if (typeObject == nullptr)
        return nullptr;
    return mono_class_from_mono_type(mono_orvane_type_object_get_type(typeObject));
}

ScriptingObjectPtr scripting_class_get_object(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    return mono_type_get_object(mono_domain_get(), mono_class_get_type(klass));
}

ScriptingClassPtr scripting_class_from_type(ScriptingTypePtr type)
{
    return mono_class_from_mono_type(type);
}

int scripting_class_array_element_size(ScriptingClassPtr klass)
{
    return mono_class_array_element_size(klass);
}

void scripting_class_set_orvaneclassinformation(ScriptingClassPtr klass, int classID, bool sealed)
{
    const uintptr_t word = static_cast<uintptr_t>(classID) * 4 + 1 + (sealed ? 2 : 0);
    mono_class_set_userdata(klass, reinterpret_cast<void*>(word));
}

uintptr_t scripting_class_get_orvaneclassinformation(ScriptingClassPtr klass)
{
    return reinterpret_cast<uintptr_t>(mono_class_get_userdata(klass));
}

ScriptingImagePtr scripting_get_corlib()
{
    return mono_get_corlib();
}

// ---- Objects ----

ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass)
{
    return mono_object_new(mono_domain_get(), klass);
}

void scripting_object_init(ScriptingObjectPtr object)
{
    mono_runtime_object_init(object);
}

ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object)
{
    return mono_object_get_class(object);
}

ScriptingMethodMono scripting_object_get_virtual_method(ScriptingObjectPtr object, const ScriptingMethodMono& method)
{
    return scripting_produce_method_from_backend(mono_object_get_virtual_method(object, method.method));
}

ScriptingObjectPtr scripting_value_box(ScriptingClassPtr klass, const void* data)
{
    return mono_value_box(mono_domain_get(), klass, data);
}

void* scripting_object_unbox(ScriptingObjectPtr object)
{
    return mono_object_unbox(object);
}

ScriptingArrayPtr scripting_cast_object_to_array(ScriptingObjectPtr object)
{
    return dynamic_cast<MonoArray*>(object);
}

// ---- Collector ----

uint32_t scripting_gchandle_new(ScriptingObjectPtr object)
{
    return mono_gchandle_new(object, true);
}

void scripting_gchandle_free(uint32_t handle)
{
    mono_gchandle_free(handle);
}

ScriptingObjectPtr scripting_gchandle_get_target(uint32_t handle)
{
    return mono_gchandle_get_target(handle);
}

int scripting_gc_maxgeneration()
{
    return mono_gc_max_generation();
}

void scripting_gc_collect(int generation)
{
    mono_gc_collect(generation);
}

// ---- Arrays ----

namespace
{
ScriptingArrayPtr ScriptingArrayOfRank(ScriptingClassPtr elementClass, int rank, const intptr_t* lengths)
{
    uintptr_t unsignedLengths[3];
    for (int i = 0; i < rank; ++i)
    {
        if (lengths[i] < 0)
            return nullptr;
        unsignedLengths[i] = static_cast<uintptr_t>(lengths[i]);
    }
    return mono_array_new_full(mono_domain_get(), mono_array_class_get(elementClass, static_cast<uint32_t>(rank)),
                               unsignedLengths, nullptr);
}
} // namespace

ScriptingArrayPtr scripting_array_new(ScriptingClassPtr elementClass, int, intptr_t length)
{
    return ScriptingArrayOfRank(elementClass, 1, &length);
}

ScriptingArrayPtr scripting_array_new_2d(ScriptingClassPtr elementClass, int, intptr_t length0, intptr_t length1)
{
    const intptr_t lengths[2] = {length0, length1};
    return ScriptingArrayOfRank(elementClass, 2, lengths);
}

ScriptingArrayPtr scripting_array_new_3d(ScriptingClassPtr elementClass, int, intptr_t length0, intptr_t length1,
                                         intptr_t length2)
{
    const intptr_t lengths[3] = {length0, length1, length2};
    return ScriptingArrayOfRank(elementClass, 3, lengths);
}

ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr elementClass, int rank)
{
    return rank > 0 ? mono_array_class_get(elementClass, static_cast<uint32_t>(rank)) : nullptr;
}

int scripting_array_element_size(ScriptingClassPtr arrayClass)
{
    return mono_array_element_size(arrayClass);
}

intptr_t scripting_array_length(ScriptingArrayPtr array)
{
    return static_cast<intptr_t>(mono_array_length(array));
}

intptr_t scripting_array_length_safe(ScriptingArrayPtr array)
{
    return array != nullptr ? scripting_array_length(array) : 0;
}

void* scripting_array_element_ptr(ScriptingArrayPtr array, intptr_t index, int elementSize)
{
    assert(array != nullptr && index >= 0 && static_cast<uintptr_t>(index) < mono_array_length(array));
    return mono_array_addr_with_size(array, elementSize, static_cast<uintptr_t>(index));
}

// ---- Fields and types ----

int scripting_field_get_offset(ScriptingFieldPtr field)
{
    return static_cast<int>(mono_field_get_offset(field));
}

const char* scripting_field_get_name(ScriptingFieldPtr field)
{
    return mono_field_get_name(field);
}

ScriptingTypePtr scripting_field_get_type(ScriptingFieldPtr field)
{
    return mono_field_get_type(field);
}

uint32_t scripting_field_get_flags(ScriptingFieldPtr field)
{
    return mono_field_get_flags(field);
}

ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr field)
{
    return mono_field_get_parent(field);
}

bool scripting_field_has_attribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_field(klass, field);
    const bool found = mono_custom_attrs_has_attr(attributes, attributeClass);
    mono_custom_attrs_free(attributes);
    return found;
}

int scripting_type_get_type(ScriptingTypePtr type)
{
    return mono_type_get_type(type);
}

ScriptingClassPtr scripting_type_get_class_or_element_class(ScriptingTypePtr type)
{
    return mono_type_get_class(type);
}

char* scripting_type_get_name(ScriptingTypePtr type)
{
    return mono_type_get_name(type);
}

void scripting_free(void* memory)
{
    mono_free(memory);
}

// ---- Runtime and threads ----

MonoDomain* scripting_domain_get()
{
    return mono_domain_get();
}

MonoThread* scripting_thread_current()
{
    return mono_thread_current();
}

MonoThread* scripting_thread_attach(MonoDomain* domain)
{
    return mono_thread_attach(domain);
}

void scripting_thread_detach(MonoThread* thread)
{
    mono_thread_detach(thread);
}
