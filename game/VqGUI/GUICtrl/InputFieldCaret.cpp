/*
 * Registers the caret class under the UIBehaviour parent and binds no methods, as the class
 * declares none for the engine to call.
 */
#include "game/VqGUI/GUICtrl/InputFieldCaret.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"

namespace VqGUI::GUICtrl
{
MonoClass* InputFieldCaret::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.GUICtrl", "InputFieldCaret")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::EventSystems::UIBehaviour)))
        .CppType<InputFieldCaret>();
}
} // namespace VqGUI::GUICtrl
