/*
 * Registers the cell base class with the script runtime under MonoBehaviour and looks that class
 * up again by its C++ type; Register binds no script methods for it.
 */
#include "game/VqGUI/Scroller/ScrollerCellView.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"

namespace VqGUI::Scroller
{
MonoClass* ScrollerCellView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.Scroller", "ScrollerCellView")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ScrollerCellView>();
}

MonoClass* ScrollerCellView::ScriptClass()
{
    return mono_orvane_class_for_cpp_type(typeid(ScrollerCellView));
}
} // namespace VqGUI::Scroller
