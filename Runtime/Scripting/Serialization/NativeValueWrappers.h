#pragma once
// The managed classes that wrap one native engine value (AnimationCurve, Gradient,
// RectOffset and the GUI module's style): a script field of one of them is serialized as the
// native value's own transfer, and reading copies the result into the wrapper.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/RectOffset.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/ScriptingTypes.h"

template<class Native>
struct ScriptingNativeValue : MonoObject
{
    Native m_Native{};
};

using ScriptingAnimationCurve = ScriptingNativeValue<AnimationCurveTpl<float>>;
using ScriptingGradient = ScriptingNativeValue<GradientNEW>;
using ScriptingRectOffset = ScriptingNativeValue<RectOffset>;
using ScriptingGUIStyle = ScriptingNativeValue<GUIStyle>;

// The style class the immediate-mode GUI module reports; null without that module.
ScriptingClassPtr GUIStyleScriptingClass();
// After a style's values were copied in: its managed "InternalOnAfterDeserialize", when it has one.
void ClassSpecificAfterDeserializeCallback(ScriptingObjectPtr style);

// Gives the engine library's "AnimationCurve", "Gradient" and "RectOffset" (made when
// missing) the C++ types above; part of the library's registration, before scripts run.
void RegisterNativeValueWrapperClasses(ScriptingImagePtr engineImage);
