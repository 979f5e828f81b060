/*
 * Switches a creature's small marks on and off to match one pet, for the tips that embed them.
 * FlushCreatureMarks is the shared entry: it looks up both components and hands the pet to
 * whichever of them is present. Each fill starts from a known state by hiding the marks first, so
 * nothing of the previous pet stays on screen. A null pet is accepted and leaves no mark shown.
 */
#include "game/VqGUI/Monster/WndMonsterMarks.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "game/GameLogic/Item.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::Monster
{
using namespace ItemGui;

void WndXiangxing::Flush(const std::shared_ptr<GameLogic::Item>& pet)
{
    // The array order is the element order, since the lookup below is marks[element - 1]: element
    // 3 picks marks[2], which is elementMark3.
    const ScriptRef<MonoObject>* marks[] = {&elementMark1, &elementMark2, &elementMark3, &elementMark4, &elementMark5};
    for (const ScriptRef<MonoObject>* mark : marks)
        SetShown(*mark, false);
    // An earlier pet without an element may have hidden the whole component, so it is shown again
    // before the new element is looked at.
    SetOwnShown(this, true);
    // A null pet counts as element 0, which takes the hiding branch below.
    const uint32_t element = pet ? pet->GetMonsterDamageType() : 0;
    if (element >= 1 && element <= 5)
        SetShown(*marks[element - 1], true);
    else
        SetOwnShown(this, false);
}

MonoClass* WndXiangxing::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "WndXiangxing");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour))).CppType<WndXiangxing>();
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("elementMark1", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndXiangxing, elementMark1));
    fields.Engine("elementMark2", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndXiangxing, elementMark2));
    fields.Engine("elementMark3", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndXiangxing, elementMark3));
    fields.Engine("elementMark4", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndXiangxing, elementMark4));
    fields.Engine("elementMark5", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndXiangxing, elementMark5));
    return builder;
}

void WndMonsterIco::Flush(const std::shared_ptr<GameLogic::Item>& pet)
{
    // Clearing comes before the null check, so a null pet still wipes the marks of the pet shown
    // before.
    SetShown(rankMark, false);
    SetShown(soulMark, false);
    SetShown(flagMark, false);
    if (!pet)
        return;
    SetShown(rankMark, pet->DynamicRank == 1);
    SetShown(soulMark, pet->GetIsSouldMainPet());
    SetShown(flagMark, pet->TestSpecialFlag2(0x40));
}

MonoClass* WndMonsterIco::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kMonsterGuiNamespace, "WndMonsterIco");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour))).CppType<WndMonsterIco>();
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("rankMark", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndMonsterIco, rankMark));
    fields.Engine("soulMark", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndMonsterIco, soulMark));
    fields.Engine("flagMark", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndMonsterIco, flagMark));
    return builder;
}

void FlushCreatureMarks(const ScriptRef<MonoObject>& element, const ScriptRef<MonoObject>& marks,
                        const std::shared_ptr<GameLogic::Item>& pet)
{
    if (auto* mark = LivePart<WndXiangxing>(element))
        mark->Flush(pet);
    if (auto* mark = LivePart<WndMonsterIco>(marks))
        mark->Flush(pet);
}
} // namespace VqGUI::Monster
