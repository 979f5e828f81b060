/*
 * Fills in the two texts a countdown needs and then starts it, and registers the component with
 * the script runtime. Start() reads the fields that Register() declares as stored, so a field left
 * out there would keep its default from the header. The texts must be in the table before the
 * countdown starts, because it is handed only their ids.
 */
#include "game/VqGUI/GUICtrl/SampleCountdownStarter.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/GUICtrl/CtrlShowCountDown.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::GUICtrl
{
namespace
{
void WriteIfMissing(int id, const ScriptRef<MonoString>& text)
{
    using GameContent::Config::StrDefConfig;
    // A lack is recognised by the lookup returning the placeholder text for that id. A text
    // already in the table is kept, and a null text writes nothing.
    if (text && StrDefConfig::GetStrById(id) == GameContent::Config::BaseConfig::MissingText(static_cast<uint32_t>(id)))
        StrDefConfig::SetStr(id, text->text);
}
} // namespace

void SampleCountdownStarter::Start()
{
    WriteIfMissing(m_FormatId, m_FormatText);
    WriteIfMissing(m_FinishedId, m_FinishedText);
    // With no live countdown part nothing starts, though the texts have been written by then.
    if (auto* countdown = LivePart<CtrlShowCountDown>(m_Countdown))
        countdown->StartCountdown(static_cast<uint32_t>(m_FormatId), static_cast<uint32_t>(m_FinishedId), m_Seconds,
                                  nullptr);
}

MonoClass* SampleCountdownStarter::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "Samples", "SampleCountdownStarter");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<SampleCountdownStarter>()
        .Method<&SampleCountdownStarter::Start>("Start");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("m_Countdown", mono_orvane_class_for_cpp_type(typeid(CtrlShowCountDown)),
                 ORVANE_SCRIPT_FIELD_OFFSET(SampleCountdownStarter, m_Countdown));
    fields.Int("m_FormatId", ORVANE_SCRIPT_FIELD_OFFSET(SampleCountdownStarter, m_FormatId));
    fields.Int("m_FinishedId", ORVANE_SCRIPT_FIELD_OFFSET(SampleCountdownStarter, m_FinishedId));
    fields.Int("m_Seconds", ORVANE_SCRIPT_FIELD_OFFSET(SampleCountdownStarter, m_Seconds));
    fields.String("m_FormatText", ORVANE_SCRIPT_FIELD_OFFSET(SampleCountdownStarter, m_FormatText));
    fields.String("m_FinishedText", ORVANE_SCRIPT_FIELD_OFFSET(SampleCountdownStarter, m_FinishedText));
    return builder;
}
} // namespace VqGUI::GUICtrl
