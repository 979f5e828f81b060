#include "game/VqGUI/GUICtrl/BatteryStat.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/Global/PlatFormFunc.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/Color.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::GUICtrl
{
float BatteryStat::GetBatteryQuantity()
{
    return PlatFormFunc::GetBatteryQuantity();
}

void BatteryStat::Refresh()
{
    // The image keeps its fill within 0..1, so an unknown level shows an empty gauge.
    if (auto* fill = LivePart<OrvaneEngine::UI::Image>(m_Fill))
        fill->set_fillAmount(GetBatteryQuantity());
}

void BatteryStat::Awake()
{
    Refresh();
}

void BatteryStat::LateUpdate()
{
    m_FrameCounter += 1.0f;
    if (m_FrameCounter < kRefreshFrames)
        return;
    m_FrameCounter = 0.0f;
    Refresh();
}

void BatteryStat::SetColor(const OrvaneEngine::Color& color)
{
    for (const ScriptRef<MonoObject>* part : {&m_Outline, &m_Fill})
        if (auto* graphic = LivePart<OrvaneEngine::UI::Graphic>(*part))
            graphic->set_color(color);
}

MonoClass* BatteryStat::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "VqGUI.GUICtrl", "BatteryStat");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<BatteryStat>()
        .Method<&BatteryStat::Awake>("Awake")
        .Method<&BatteryStat::LateUpdate>("LateUpdate");
    // A prefab names the two graphics.
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("m_Outline", UIClass("Image"), ORVANE_SCRIPT_FIELD_OFFSET(BatteryStat, m_Outline));
    fields.Class("m_Fill", UIClass("Image"), ORVANE_SCRIPT_FIELD_OFFSET(BatteryStat, m_Fill));
    return builder;
}
} // namespace VqGUI::GUICtrl
