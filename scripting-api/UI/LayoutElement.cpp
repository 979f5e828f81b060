#include "scripting-api/UI/LayoutElement.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/SetPropertyUtility.h"

namespace OrvaneEngine::UI
{
void LayoutElement::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(OwnRectTransform(this));
}

#define ORVANE_LAYOUT_ELEMENT_SETTER(NAME, FIELD, TYPE)                                                                \
    void LayoutElement::set_##NAME(TYPE value)                                                                         \
    {                                                                                                                  \
        if (SetPropertyUtility::SetStruct(FIELD, value))                                                               \
            SetDirty();                                                                                                \
    }
ORVANE_LAYOUT_ELEMENT_SETTER(ignoreLayout, m_IgnoreLayout, bool)
ORVANE_LAYOUT_ELEMENT_SETTER(minWidth, m_MinWidth, float)
ORVANE_LAYOUT_ELEMENT_SETTER(minHeight, m_MinHeight, float)
ORVANE_LAYOUT_ELEMENT_SETTER(preferredWidth, m_PreferredWidth, float)
ORVANE_LAYOUT_ELEMENT_SETTER(preferredHeight, m_PreferredHeight, float)
ORVANE_LAYOUT_ELEMENT_SETTER(flexibleWidth, m_FlexibleWidth, float)
ORVANE_LAYOUT_ELEMENT_SETTER(flexibleHeight, m_FlexibleHeight, float)
#undef ORVANE_LAYOUT_ELEMENT_SETTER

MonoClass* LayoutElement::Register()
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "LayoutElement")
        .Parent(EventSystems::UIBehaviour::Class())
        .CppType<LayoutElement>();
}
} // namespace OrvaneEngine::UI
