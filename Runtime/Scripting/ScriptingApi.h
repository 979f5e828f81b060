/*
 * Declares the calls through which engine code creates managed strings, objects and arrays, looks
 * up classes and members, and runs methods. A typical path goes from an assembly, namespace and
 * class name to a ScriptingClassPtr, from there to a ScriptingMethodMono, and then to an
 * invocation with a ScriptingArguments list. Some calls belong together in a fixed order: creating
 * an object and constructing it, attaching a thread and detaching it, and the liveness walk from
 * begin to end.
 */
#pragma once
// The scripting_* access layer: the engine's only way into the scripting runtime. Each
// function is a thin rule over the runtime's operations; lookups that find nothing return
// null or an empty ScriptingMethodMono.
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstddef>
#include <string>
#include <vector>

// Only references to these two types appear below, so forward declarations are enough and the
// header need not include theirs.
class ScriptingArguments;
struct StackTraceInfo;

// ---- Strings ----

// Never null: text the runtime refuses (invalid UTF-8, null) gives an empty string.
ScriptingStringPtr scripting_string_new(const char* text);
ScriptingStringPtr scripting_string_new(const char* text, size_t length);
ScriptingStringPtr scripting_string_new(const std::string& text);
// UTF-8 text of a managed string; empty for null.
std::string scripting_cpp_string_for(ScriptingStringPtr string);
std::string MonoStringToCpp(ScriptingStringPtr string);
ScriptingStringPtr MonoStringNew(const std::string& text);
ScriptingStringPtr MonoStringNew(const char* text);

// ---- Methods ----

ScriptingMethodMono scripting_produce_method_from_backend(ScriptingMethodPtr method);
bool scripting_method_is_instance(ScriptingMethodPtr method);
const char* scripting_method_get_name(ScriptingMethodPtr method);
// ScriptingArguments trims its list to this count and rejects a call whose count differs. Three
// arguments for a count of 2 fail the check until the list is adjusted down to 2.
int scripting_method_get_argument_count(ScriptingMethodPtr method);
ScriptingTypePtr scripting_method_get_returntype(ScriptingMethodPtr method);
ScriptingClassPtr scripting_method_get_class(ScriptingMethodPtr method);
// The index starts at 0; the argument check asks only for indices below the method's argument
// count.
ScriptingTypePtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int index);
bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
ScriptingObjectPtr scripting_method_invoke(const ScriptingMethodMono& method, ScriptingObjectPtr object,
                                           ScriptingArguments& arguments, ScriptingExceptionPtr* exception);

// ---- Classes ----

ScriptingClassPtr scripting_class_from_name(ScriptingImagePtr image, const char* nameSpace, const char* name);
// The class in the loaded assembly of that file name ("OrvaneEngine.dll").
ScriptingClassPtr scripting_class_from_fullname(const char* assemblyName, const char* nameSpace, const char* name);
void scripting_class_get_methods(ScriptingClassPtr klass, std::vector<ScriptingMethodMono>& methods);
void scripting_class_get_fields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& fields);
ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr klass, const char* name);
// Walks up the hierarchy, such as the one in GetOverrideMethodOnly, repeat this call until it
// gives null or the class they stop at.
ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass);
ScriptingClassPtr scripting_class_get_declaring_type(ScriptingClassPtr klass);
const char* scripting_class_get_namespace(ScriptingClassPtr klass);
const char* scripting_class_get_assemblyname(ScriptingClassPtr klass);
ScriptingImagePtr scripting_class_get_image(ScriptingClassPtr klass);
ScriptingTypePtr scripting_class_get_type(ScriptingClassPtr klass);
uint32_t scripting_class_get_flags(ScriptingClassPtr klass);
ScriptingTypePtr scripting_class_enum_basetype(ScriptingClassPtr klass);
int scripting_class_instance_size(ScriptingClassPtr klass);
// The tests that return int are used as plain conditions: read nonzero as yes rather than
// comparing with 1 or with true.
int scripting_class_is_valuetype(ScriptingClassPtr klass);
int scripting_class_is_abstract(ScriptingClassPtr klass);
int scripting_class_is_interface(ScriptingClassPtr klass);
int scripting_class_is_generic(ScriptingClassPtr klass);
// An inflated class is a generic one with its type arguments filled in, List<int> as against
// List<T>. Code that wants to skip generics altogether has to test both, as
// GetFirstNonGenericParentClass does.
int scripting_class_is_inflated(ScriptingClassPtr klass);
int scripting_class_is_enum(ScriptingClassPtr klass);
bool scripting_class_has_parent(ScriptingClassPtr klass, ScriptingClassPtr parent);
bool scripting_class_has_attribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
ScriptingObjectPtr scripting_class_get_object(ScriptingClassPtr klass);
// Turns a parameter's type into the class that an argument's own class is compared with.
ScriptingClassPtr scripting_class_from_type(ScriptingTypePtr type);
int scripting_class_array_element_size(ScriptingClassPtr klass);
// Stores classID * 4 + 1, plus 2 when sealed, in the class's user-data word.
void scripting_class_set_orvaneclassinformation(ScriptingClassPtr klass, int classID, bool sealed);
// The word stored for class 5, sealed, is 5 * 4 + 1 + 2 = 23: shifting right by 2 gives 5 again,
// and bit 1 tells that it is sealed. Bit 0 is set in each stored word, so even class 0 differs
// from a word of 0.
uintptr_t scripting_class_get_orvaneclassinformation(ScriptingClassPtr klass);
ScriptingImagePtr scripting_get_corlib();
// The result is a value, not a pointer: test it with IsNull(), or read its method member, which is
// null when nothing was found.
ScriptingMethodMono scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int argumentCount);
// With ScriptingMethodFiltering::ThisClassOnly in the filter the search ends at klass; without it
// the parents are searched too.
ScriptingMethodMono scripting_class_get_method_from_name_filter(ScriptingClassPtr klass, const char* name,
                                                                int argumentCount, int filter);

// ---- Objects ----

ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass);
// Allocation and construction are separate steps: in Mono a new object has zeroed fields and no
// constructor has run on it yet.
void scripting_object_init(ScriptingObjectPtr object);
// Unlike scripting_object_init, this takes an exception slot, so the caller can see that the
// constructor threw.
void scripting_object_invoke_default_constructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object);
// A method handle names one body, and invoking it in Mono does no virtual dispatch. The override
// that fits the object's own class therefore has to be fetched before the call.
ScriptingMethodMono scripting_object_get_virtual_method(ScriptingObjectPtr object, const ScriptingMethodMono& method);
ScriptingObjectPtr scripting_value_box(ScriptingClassPtr klass, const void* data);
// Gives the address of the value inside the box, not a copy, so read it while the object is still
// alive.
void* scripting_object_unbox(ScriptingObjectPtr object);
ScriptingArrayPtr scripting_cast_object_to_array(ScriptingObjectPtr object);

// ---- Collector ----

int scripting_gc_maxgeneration();
void scripting_gc_collect(int generation);

// ---- Arrays ----

// Null for a negative length or one that does not fit in memory.
ScriptingArrayPtr scripting_array_new(ScriptingClassPtr elementClass, int elementSize, intptr_t length);
ScriptingArrayPtr scripting_array_new_2d(ScriptingClassPtr elementClass, int elementSize, intptr_t length0,
                                         intptr_t length1);
ScriptingArrayPtr scripting_array_new_3d(ScriptingClassPtr elementClass, int elementSize, intptr_t length0,
                                         intptr_t length1, intptr_t length2);
ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr elementClass, int rank);
// Takes the class of the array itself, such as int[], whereas scripting_class_array_element_size
// takes the class of an element.
int scripting_array_element_size(ScriptingClassPtr arrayClass);
intptr_t scripting_array_length(ScriptingArrayPtr array);
intptr_t scripting_array_length_safe(ScriptingArrayPtr array);
// The address of element index; callers check the index (asserted in debug builds).
void* scripting_array_element_ptr(ScriptingArrayPtr array, intptr_t index, int elementSize);

// ---- Fields and types ----

int scripting_field_get_offset(ScriptingFieldPtr field);
const char* scripting_field_get_name(ScriptingFieldPtr field);
ScriptingTypePtr scripting_field_get_type(ScriptingFieldPtr field);
uint32_t scripting_field_get_flags(ScriptingFieldPtr field);
ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr field);
bool scripting_field_has_attribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
int scripting_type_get_type(ScriptingTypePtr type);
ScriptingClassPtr scripting_type_get_class_or_element_class(ScriptingTypePtr type);
// A new text; the caller frees it with scripting_free.
char* scripting_type_get_name(ScriptingTypePtr type);
// For text the runtime allocated for the caller. Names returned as const char* stay with the
// runtime and must not be passed here.
void scripting_free(void* memory);

// ---- Runtime and threads (internal calls bind through InternalCallBinder) ----

MonoDomain* scripting_domain_get();
// Null on a thread that is not attached, which is how CallStaticMonoMethod recognises one.
MonoThread* scripting_thread_current();
// A native thread has to be attached before it runs managed code; the result is what
// scripting_thread_detach takes later.
MonoThread* scripting_thread_attach(MonoDomain* domain);
void scripting_thread_detach(MonoThread* thread);

// ---- Liveness walk (the unused-asset collection) ----

struct LivenessState;
using LivenessCallback = void (*)(ScriptingObjectPtr* objects, int count, void* userData);
// Starts a walk and returns the state that the three calls below need. The callback receives
// objects in batches, as an array and its count.
LivenessState* scripting_liveness_calculation_begin(ScriptingClassPtr filterClass, int maxObjects,
                                                    LivenessCallback callback, void* userData, void (*onWorldStopped)(),
                                                    void (*onWorldStarted)());
void scripting_liveness_calculation_from_root(ScriptingObjectPtr root, LivenessState* state);
void scripting_liveness_calculation_from_statics(LivenessState* state);
// The last call of a walk; the state must not be used after it.
void scripting_liveness_calculation_end(LivenessState* state);

// ---- Exceptions ----

void scripting_stack_trace_info_for(ScriptingExceptionPtr exception, StackTraceInfo& info);
