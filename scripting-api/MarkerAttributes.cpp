/*
 * Adds the marker attribute classes to the script library. The two helpers cover the common
 * constructor shapes, no argument and one or two texts, and classes that fit neither are
 * registered directly. The constructors bound here are the shared base's empty ones, so a marker's
 * arguments are accepted and lost.
 */
#include "scripting-api/MarkerAttributes.h"

#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/ScriptAttributeRegistration.h"

namespace OrvaneEngine
{
namespace
{
template<class T>
void RegisterMarker(const char* name)
{
    RegisterScriptAttribute<T>("OrvaneEngine", name);
}

// A marker taking one text, or one or two.
template<class T>
void RegisterTextMarker(const char* name, bool orTwo)
{
    ManagedClassBuilder builder = RegisterScriptAttribute<T>("OrvaneEngine", name);
    builder.template Method<&MarkerAttribute::DropText>(".ctor");
    // Both constructors carry the name ".ctor" and differ only in taking one string or two.
    if (orTwo)
        builder.template Method<&MarkerAttribute::DropTexts>(".ctor");
}
} // namespace

void RegisterMarkerAttributes()
{
    // Not derived from MarkerAttribute, so the Drop constructors are not available to it.
    RegisterScriptAttribute<HalvrenStructAlignmentAttribute>("OrvaneEngine", "HalvrenStructAlignmentAttribute");
    RegisterMarker<WrapperlessIcall>("WrapperlessIcall");
    RegisterMarker<ThreadSafeAttribute>("ThreadSafeAttribute");
    RegisterMarker<ConstructorSafeAttribute>("ConstructorSafeAttribute");
    RegisterMarker<WritableAttribute>("WritableAttribute");
    RegisterMarker<AssemblyIsEditorAssembly>("AssemblyIsEditorAssembly");
    RegisterMarker<CppInvokeAttribute>("CppInvokeAttribute");
    RegisterTextMarker<CppIncludeAttribute>("CppIncludeAttribute", false);
    RegisterTextMarker<CppBodyAttribute>("CppBodyAttribute", false);
    // Takes exactly two texts. RegisterTextMarker would also bind the one-text constructor.
    RegisterScriptAttribute<CppDefineAttribute>("OrvaneEngine", "CppDefineAttribute")
        .Method<&MarkerAttribute::DropTexts>(".ctor");
    RegisterTextMarker<CppPropertyAttribute>("CppPropertyAttribute", true);
    RegisterTextMarker<CppPropertyBodyAttribute>("CppPropertyBodyAttribute", true);
    RegisterMarker<ImageEffectOpaque>("ImageEffectOpaque");
    RegisterMarker<ImageEffectTransformsToLDR>("ImageEffectTransformsToLDR");
    // Registered directly because the helpers fix the namespace to "OrvaneEngine", and because its
    // constructor takes a type.
    RegisterScriptAttribute<NativeInterop::NativeCallbackAttribute>("NativeInterop", "NativeCallbackAttribute")
        .Method<&MarkerAttribute::DropType>(".ctor");
}
} // namespace OrvaneEngine
