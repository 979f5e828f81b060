#pragma once
// The attributes of the engine library that only mark or describe what they are declared on:
// nothing reads them at run time. The code-generation markers take texts that they drop, and
// the native-callback marker (in a namespace of its own) a type that it drops.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/MonoTypes.h"

namespace OrvaneEngine
{
// The base of the markers in C++ only: the constructors that keep nothing of their arguments.
struct MarkerAttribute : System::Attribute
{
    void DropText(MonoString*) {}
    void DropTexts(MonoString*, MonoString*) {}
    void DropType(System::Type*) {}
};

struct HalvrenStructAlignmentAttribute : System::Attribute
{
    int Align = 1;
};

struct WrapperlessIcall : MarkerAttribute
{
};
struct ThreadSafeAttribute : MarkerAttribute
{
};
struct ConstructorSafeAttribute : MarkerAttribute
{
};
struct WritableAttribute : MarkerAttribute
{
};
struct AssemblyIsEditorAssembly : MarkerAttribute
{
};
struct CppInvokeAttribute : MarkerAttribute
{
};
struct CppIncludeAttribute : MarkerAttribute
{
};
struct CppBodyAttribute : MarkerAttribute
{
};
struct CppDefineAttribute : MarkerAttribute
{
};
struct CppPropertyAttribute : MarkerAttribute
{
};
struct CppPropertyBodyAttribute : MarkerAttribute
{
};
// On an image effect's render method: the effect runs after the opaque geometry, before the
// transparent one.
struct ImageEffectOpaque : MarkerAttribute
{
};
// On an image effect's render method: the effect turns high dynamic range into low.
struct ImageEffectTransformsToLDR : MarkerAttribute
{
};
} // namespace OrvaneEngine

namespace NativeInterop
{
// Marks a static script method that native code calls back.
struct NativeCallbackAttribute : OrvaneEngine::MarkerAttribute
{
};
} // namespace NativeInterop

namespace OrvaneEngine
{
// The marker classes with their constructors, in the engine library.
void RegisterMarkerAttributes();
} // namespace OrvaneEngine
