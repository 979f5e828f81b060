#pragma once
// The operations of the scripting runtime that the engine's access layer calls. The runtime
// answers them from the registry of classes that each module's registration function fills
// (ManagedRegistry.h). Every query answers null, 0 or false for a null handle.
#include "Platform/ManagedRuntime/MonoTypes.h"

#include <cstddef>
#include <cstdint>

// ---- Domain, memory ----

MonoDomain* mono_domain_get();
// Frees text the runtime allocated for the caller (mono_string_to_utf8, mono_type_get_name).
void mono_free(void* memory);

// ---- Strings ----

// Null when the text is null or not valid UTF-8.
MonoString* mono_string_new_wrapper(const char* text);
MonoString* mono_string_new_len(MonoDomain* domain, const char* text, size_t length);
// From NUL-terminated UTF-16 text; null for an unpaired surrogate.
MonoString* mono_string_from_utf16(const uint16_t* units);
// A NUL-terminated copy that the caller frees with mono_free; null for null.
char* mono_string_to_utf8(MonoString* string);
int32_t mono_string_length(MonoString* string); // UTF-16 units
bool mono_orvane_string_is_ascii(MonoString* string);
// The string's UTF-8 bytes (not necessarily NUL-terminated) and their count.
const char* mono_orvane_string_bytes(MonoString* string, size_t* byteCount);

// ---- Images and classes ----

MonoImage* mono_get_corlib();
// The registered image of an assembly file name ("OrvaneEngine.dll") or name ("OrvaneEngine").
MonoImage* mono_orvane_image_loaded(const char* name);
const char* mono_image_get_name(MonoImage* image);
MonoClass* mono_class_from_name(MonoImage* image, const char* nameSpace, const char* name);
// Iterates the class's own methods and fields in declaration order; *iterator starts null.
MonoMethod* mono_class_get_methods(MonoClass* klass, void** iterator);
MonoClassField* mono_class_get_fields(MonoClass* klass, void** iterator);
MonoClassField* mono_class_get_field_from_name(MonoClass* klass, const char* name);
MonoClass* mono_class_get_parent(MonoClass* klass);
MonoClass* mono_class_get_nesting_type(MonoClass* klass);
const char* mono_class_get_name(MonoClass* klass);
const char* mono_class_get_namespace(MonoClass* klass);
MonoImage* mono_class_get_image(MonoClass* klass);
MonoType* mono_class_get_type(MonoClass* klass);
uint32_t mono_class_get_flags(MonoClass* klass);
MonoType* mono_class_enum_basetype(MonoClass* klass);
int32_t mono_class_instance_size(MonoClass* klass);
bool mono_class_is_valuetype(MonoClass* klass);
bool mono_orvane_class_is_abstract(MonoClass* klass);
bool mono_orvane_class_is_interface(MonoClass* klass);
bool mono_class_is_generic(MonoClass* klass);
bool mono_class_is_inflated(MonoClass* klass);
bool mono_class_is_enum(MonoClass* klass);
// The class itself or an ancestor; with checkInterfaces also an interface of either.
bool mono_class_is_subclass_of(MonoClass* klass, MonoClass* parent, bool checkInterfaces);
// The class of a type; for an array type, the array class.
MonoClass* mono_class_from_mono_type(MonoType* type);
int32_t mono_class_array_element_size(MonoClass* klass);
void mono_class_set_userdata(MonoClass* klass, void* userData);
void* mono_class_get_userdata(MonoClass* klass);
// The managed type object of a type; made once per class and kept.
MonoObject* mono_type_get_object(MonoDomain* domain, MonoType* type);
// The type a type object stands for; null when the object is not a type object.
MonoType* mono_orvane_type_object_get_type(MonoObject* typeObject);

// ---- Custom attributes (fetched per call, freed by the caller) ----

MonoCustomAttrInfo* mono_custom_attrs_from_method(MonoMethod* method);
MonoCustomAttrInfo* mono_custom_attrs_from_class(MonoClass* klass);
MonoCustomAttrInfo* mono_custom_attrs_from_field(MonoClass* klass, MonoClassField* field);
// True when an attribute of the set is the class or derives from it.
bool mono_custom_attrs_has_attr(MonoCustomAttrInfo* info, MonoClass* attributeClass);
void mono_custom_attrs_free(MonoCustomAttrInfo* info);
// The attributes of the set as new objects, in declaration order, each made by the
// constructor that takes its declared arguments (an empty array for a null set). As the
// managed read of attributes, it raises: MissingMethodException when no constructor takes
// the arguments, or what a constructor raises.
MonoArray* mono_custom_attrs_construct(MonoCustomAttrInfo* info);
// The same for the attributes of the set that are the class or derive from it.
MonoArray* mono_orvane_custom_attrs_construct_of(MonoCustomAttrInfo* info, MonoClass* attributeClass);

// ---- Methods ----

// Null when the signature cannot be loaded; the loader error is then set for this thread.
MonoMethodSignature* mono_method_signature(MonoMethod* method);
bool mono_signature_is_instance(MonoMethodSignature* signature);
uint32_t mono_signature_get_param_count(MonoMethodSignature* signature);
MonoType* mono_signature_get_return_type(MonoMethodSignature* signature);
MonoType* mono_signature_get_params(MonoMethodSignature* signature, void** iterator);
const char* mono_method_get_name(MonoMethod* method);
MonoClass* mono_method_get_class(MonoMethod* method);
uint32_t mono_method_get_flags(MonoMethod* method);
bool orvane_mono_method_is_generic(MonoMethod* method);
bool orvane_mono_method_is_inflated(MonoMethod* method);
// The last error of this thread's loader (a message), or null.
const char* mono_loader_get_last_error();
// The last loader error as a new exception, clearing it; null when there is none.
MonoException* mono_loader_error_prepare_exception(const char* error);

// mono_runtime_invoke (MonoInvoke.h, included at the end): calls the method's code. A
// managed exception, or any other C++ exception (as a System.Exception carrying its text),
// ends the call: the result is null and the exception is stored in *exception (dropped when
// exception is null). Nothing escapes to the caller.

// ---- Objects ----

// A new object without its constructor run; null for a null, abstract, interface or generic
// definition class.
MonoObject* mono_object_new(MonoDomain* domain, MonoClass* klass);
// Runs the parameterless ".ctor" declared by the object's class, when there is one.
void mono_runtime_object_init(MonoObject* object);
MonoClass* mono_object_get_class(MonoObject* object);
// The method of the same name and parameters that the object's class, or its nearest
// ancestor below the method's class, declares; the method itself when none overrides it.
MonoMethod* mono_object_get_virtual_method(MonoObject* object, MonoMethod* method);
MonoObject* mono_value_box(MonoDomain* domain, MonoClass* klass, const void* data);
void* mono_object_unbox(MonoObject* object);

// ---- Collector ----

// Strong handles; 0 is never a handle (and is the answer for a null object).
uint32_t mono_gchandle_new(MonoObject* object, bool pinned);
void mono_gchandle_free(uint32_t handle);
MonoObject* mono_gchandle_get_target(uint32_t handle);
int mono_gc_max_generation();
// Drops the collector's reference to every object created since the last collection;
// objects that nothing else counts are freed. Nothing is traced.
void mono_gc_collect(int generation);
// Stores a counted reference into a reference-typed field or array slot.
void mono_gc_wbarrier_set_field(MonoObject* object, void* fieldAddress, MonoObject* value);
void mono_gc_wbarrier_set_arrayref(MonoArray* array, void* slotAddress, MonoObject* value);

// ---- Arrays ----

// Null when a length is negative or the elements would not fit in memory.
MonoArray* mono_array_new(MonoDomain* domain, MonoClass* elementClass, uintptr_t length);
MonoClass* mono_array_class_get(MonoClass* elementClass, uint32_t rank);
MonoArray* mono_array_new_full(MonoDomain* domain, MonoClass* arrayClass, const uintptr_t* lengths,
                               const intptr_t* lowerBounds);
int32_t mono_array_element_size(MonoClass* arrayClass);
uintptr_t mono_array_length(MonoArray* array);
char* mono_array_addr_with_size(MonoArray* array, int elementSize, uintptr_t index);

// ---- Fields and types ----

uint32_t mono_field_get_offset(MonoClassField* field);
const char* mono_field_get_name(MonoClassField* field);
MonoType* mono_field_get_type(MonoClassField* field);
uint32_t mono_field_get_flags(MonoClassField* field);
MonoClass* mono_field_get_parent(MonoClassField* field);
int mono_type_get_type(MonoType* type);
// The class of a class or value type; the element class of an array type.
MonoClass* mono_type_get_class(MonoType* type);
// "Ns.Name", with "[]" or "[,]" for arrays; the caller frees it with mono_free.
char* mono_type_get_name(MonoType* type);

// ---- Threads and internal calls ----

MonoThread* mono_thread_current();
MonoThread* mono_thread_attach(MonoDomain* domain);
void mono_thread_detach(MonoThread* thread);
void mono_add_internal_call(const char* name, const void* function);
const void* mono_orvane_lookup_internal_call(const char* name);
// Registered by InternalCallBinder (InternalCallBinding.h): `signature` is the bound function's
// mangled type, kept so a test can check a member is bound with the signature it expects.
void mono_orvane_add_typed_internal_call(const char* name, const void* function, const char* signature);
// Null when the name is unknown or was registered untyped.
const char* mono_orvane_internal_call_signature(const char* name);
// Every registered internal call, in no particular order, with its signature (null: untyped).
void mono_orvane_for_each_internal_call(void (*visit)(const char* name, const char* signature, void* userData),
                                        void* userData);

// ---- Exceptions ----

// A new exception of the named class (which must derive from System.Exception).
MonoException* mono_exception_from_name_msg(MonoImage* image, const char* nameSpace, const char* name,
                                            const char* message);
MonoException* mono_get_exception_argument_null(const char* parameterName);
// Throws the exception (a copy of its C++ type) into the managed caller.
[[noreturn]] void mono_raise_exception(MonoException* exception);

#include "Platform/ManagedRuntime/MonoInvoke.h"
