/*
 * Ties the managed classes that wrap a native value to their C++ types, and runs a GUI style's
 * managed callback after its values were read. Registration must come before such objects are
 * created, because the C++ type describes their memory.
 */
#include "Runtime/Scripting/Serialization/NativeValueWrappers.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/IMGUI/IIMGUI.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

ScriptingClassPtr GUIStyleScriptingClass()
{
    IIMGUI* imgui = GetIIMGUI();
    return imgui != nullptr ? imgui->GetGUIStyleScriptingClass() : nullptr;
}

void ClassSpecificAfterDeserializeCallback(ScriptingObjectPtr style)
{
    if (style == nullptr)
        return;
    // The method is looked up on each call, and a style class without it is skipped.
    ScriptingMethodMono method = Scripting::GetMethodWithSearchOptions(
        GUIStyleScriptingClass(), "InternalOnAfterDeserialize", ScriptingMethodFiltering::InstanceOnly);
    if (method.IsNull())
        return;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = style;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception, true);
}

namespace
{
template<class Wrapper>
void GiveWrapperType(ScriptingImagePtr image, const char* name)
{
    // A class already in the image is reused; both paths then receive the same C++ type.
    MonoClass* klass = mono_class_from_name(image, "OrvaneEngine", name);
    if (klass == nullptr)
        klass = ManagedClassBuilder(image, "OrvaneEngine", name).Parent(mono_orvane_defaults().objectClass);
    ManagedClassBuilder(klass).Sealed().CppType<Wrapper>();
}
} // namespace

void RegisterNativeValueWrapperClasses(ScriptingImagePtr engineImage)
{
    if (engineImage == nullptr)
        return;
    // The style wrapper is absent here because its class comes from the GUI module.
    GiveWrapperType<ScriptingAnimationCurve>(engineImage, "AnimationCurve");
    GiveWrapperType<ScriptingGradient>(engineImage, "Gradient");
    GiveWrapperType<ScriptingRectOffset>(engineImage, "RectOffset");
}
