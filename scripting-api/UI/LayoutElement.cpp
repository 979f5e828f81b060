/*
 * Stores layout sizes set by hand and asks for a new layout when one of them changes. The setters
 * and the event overrides in the class both end in SetDirty, which passes the object's own
 * rectangle to LayoutRebuilder. Loading writes the fields without the setters, so bad stored
 * values are repaired afterwards in OnAfterDeserialize.
 */
#include "scripting-api/UI/LayoutElement.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/UI/LayoutRebuilder.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/SetPropertyUtility.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace OrvaneEngine::UI
{
void LayoutElement::SetDirty()
{
    // A value set while inactive is stored but marks nothing; OnEnable calls SetDirty again later.
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(OwnRectTransform(this));
}

// SetStruct both writes the field and reports whether it changed, so a setter that reports no
// change costs no rebuild.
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

void LayoutElement::OnAfterDeserialize()
{
    bool repaired = false;
    // The call to Finite stands left of the || so that it runs for all six sizes. With the
    // operands swapped, the first repaired size would short-circuit the rest: a NaN width would
    // become -1 but an infinite height after it would stay.
    for (float* size :
         {&m_MinWidth, &m_MinHeight, &m_PreferredWidth, &m_PreferredHeight, &m_FlexibleWidth, &m_FlexibleHeight})
        repaired = StoredRepair::Finite(*size, -1.0f) || repaired;
    StoredRepair::Report(repaired, this);
}

MonoClass* LayoutElement::Register()
{
    ManagedClassBuilder builder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "LayoutElement");
    builder.Parent(EventSystems::UIBehaviour::Class()).CppType<LayoutElement>();
    // Each entry ties a stored name to a member's offset; a new float size also belongs in the
    // list in OnAfterDeserialize.
    StoredFields fields(builder);
    fields.ReceiveLoads<LayoutElement>();
    fields.Bool("m_IgnoreLayout", ORVANE_SCRIPT_FIELD_OFFSET(LayoutElement, m_IgnoreLayout));
    fields.Float("m_MinWidth", ORVANE_SCRIPT_FIELD_OFFSET(LayoutElement, m_MinWidth));
    fields.Float("m_MinHeight", ORVANE_SCRIPT_FIELD_OFFSET(LayoutElement, m_MinHeight));
    fields.Float("m_PreferredWidth", ORVANE_SCRIPT_FIELD_OFFSET(LayoutElement, m_PreferredWidth));
    fields.Float("m_PreferredHeight", ORVANE_SCRIPT_FIELD_OFFSET(LayoutElement, m_PreferredHeight));
    fields.Float("m_FlexibleWidth", ORVANE_SCRIPT_FIELD_OFFSET(LayoutElement, m_FlexibleWidth));
    fields.Float("m_FlexibleHeight", ORVANE_SCRIPT_FIELD_OFFSET(LayoutElement, m_FlexibleHeight));
    return builder.Get();
}
} // namespace OrvaneEngine::UI
