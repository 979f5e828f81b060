/*
 * Fills one item cell and reports the touches on it. Each FlushItem overload stores the callback
 * it takes, if any, and goes through Fill, which clears the cell before it shows the new item's
 * parts. Pointer events feed the touch recogniser and Update polls it to call callBackEx, while
 * callBack runs straight from the click. Update also rechecks the expiry mark of the shown item
 * about once a second.
 */
#include "game/VqGUI/Item/WndItemGrid.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/Item.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/TipText.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::ItemGui
{
// Replaces callBackEx alone; a plain callBack set by an earlier call stays and still runs on
// clicks.
void WndItemGrid::FlushItem(const std::shared_ptr<GameLogic::Item>& shown, int position, WndItemCallBackEx callback)
{
    callBackEx = std::move(callback);
    Fill(shown, position);
}

void WndItemGrid::FlushItem(const std::shared_ptr<GameLogic::Item>& shown, int position, WndItemCallBack callback)
{
    callBack = std::move(callback);
    Fill(shown, position);
}

void WndItemGrid::FlushItem(const std::shared_ptr<GameLogic::Item>& shown, int position)
{
    Fill(shown, position);
}

void WndItemGrid::Fill(const std::shared_ptr<GameLogic::Item>& shown, int position)
{
    // The steps below mostly switch parts on, so without this a reused cell would keep the old
    // item's count, badge texts or selection mark.
    Clear();
    index = position;
    item = shown;
    if (!item)
    {
        SetShown(emptyImage, true);
        return;
    }
    FlushTime();
    SetShown(frame, true);
    SetShown(icon, true);
    // Without a type row the icon keeps whatever picture it had.
    if (ZQ::GetItemInfoByTypeId(item->TypeId()) == nullptr)
        return;
    if (GameLogic::ImageLoading* loader = PartIcon(icon))
        loader->SetItemImage(item->TypeId());
    const std::string count = CountText(*item);
    if (!count.empty())
    {
        SetShown(amountBadge, true);
        SetPartText(amountText, count);
    }
    if (item->IsExpCrystal() && item->Data > 0)
        SetPartText(crystalText, std::to_string(item->Data));
    // An addition of 7 shows as "+7"; with zero the text stays empty, as Clear left it.
    if (item->IsEquipment() && !item->TestStatus(1) && item->GetAddition() > 0)
        SetPartText(levelText, ZQ::Format(kLevelBadgeFormat, {OrvaneEngine::FormatArgument(item->GetAddition())}));
}

// Coupons are handled before the limit test, so 3 of them give 1.5 and a single one 0.5. Other
// items need both a limit and an amount above 1: 1 of 99 shows nothing.
std::string WndItemGrid::CountText(const GameLogic::Item& shown)
{
    if (!shown.IsNumberAble() || shown.GetPackageType() == 1)
        return std::string();
    // Two coupons make one creature: the count is in creatures.
    if (shown.IsXoMonsterCoupons())
        return FloatText(static_cast<float>(shown.GetAmount()) / 2.0f);
    if (shown.GetAmountLimit() > 1 && shown.GetAmount() > 1)
        return std::to_string(shown.GetAmount());
    return std::string();
}

void WndItemGrid::SetSelect(bool selected)
{
    SetShown(selectMark, selected);
}

// Resets the looks and the expiry timer only. The item, index, callbacks and touch state stay,
// which is why Fill sets the item and index itself.
void WndItemGrid::Clear()
{
    for (const ScriptRef<MonoObject>* part : {&selectMark, &emptyImage, &frame, &icon, &amountBadge, &expiredMark})
        SetShown(*part, false);
    for (const ScriptRef<MonoObject>* part : {&amountText, &crystalText, &levelText})
        SetPartText(*part, std::string());
    timeAcc = 0.0f;
}

void WndItemGrid::FlushTime()
{
    const bool expired = item && item->DeadLineStatus == GameLogic::ITEM_DEADLINE_EXPIRED;
    if (IsShown(expiredMark) != expired)
        SetShown(expiredMark, expired);
}

void WndItemGrid::OnPointerDown(OrvaneEngine::EventSystems::PointerEventData&)
{
    if (callBackEx)
        touch.Down(Clock().TouchTime());
}

void WndItemGrid::OnPointerUp(OrvaneEngine::EventSystems::PointerEventData&)
{
    if (callBackEx)
        touch.Up();
}

// The tap is only noted in the recogniser here and callBackEx hears of it from Update, whereas
// callBack runs at once.
void WndItemGrid::OnPointerClick(OrvaneEngine::EventSystems::PointerEventData&)
{
    if (callBackEx)
        touch.Tap();
    if (callBack)
        callBack(index, this);
}

void WndItemGrid::Update()
{
    if (callBackEx)
        touch.Update(Clock().TouchTime(), true,
                     [this](TouchEvent event)
                     {
                         // The callback may refill or hide this cell: keep a copy while it runs.
                         const WndItemCallBackEx report = callBackEx;
                         // The cast relies on eItemEvenType and TouchEvent using the same numbers
                         // for the same events.
                         if (report)
                             report(index, this, static_cast<eItemEvenType>(event));
                     });
    // Tested after the touch update, so an empty cell still reports its touches.
    if (!item)
        return;
    timeAcc += Clock().FrameDeltaTime();
    // The surplus is dropped, not carried over: with frames of 0.4 s the check runs every 1.2 s.
    if (timeAcc >= kExpiryRefreshSeconds)
    {
        timeAcc = 0.0f;
        FlushTime();
    }
}

MonoClass* WndItemGrid::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kItemGuiNamespace, "WndItemGrid");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<WndItemGrid>()
        .Method<&WndItemGrid::Update>("Update");
    OrvaneEngine::UI::StoredFields fields(builder);
    // Each name must be paired with the offset of its own member, or a part would be wired to
    // another one.
    fields.Engine("selectMark", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndItemGrid, selectMark));
    fields.Engine("emptyImage", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndItemGrid, emptyImage));
    fields.Engine("frame", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndItemGrid, frame));
    fields.Class("icon", ImageLoadingClass(image), ORVANE_SCRIPT_FIELD_OFFSET(WndItemGrid, icon));
    fields.Engine("amountBadge", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndItemGrid, amountBadge));
    fields.Class("amountText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(WndItemGrid, amountText));
    fields.Class("crystalText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(WndItemGrid, crystalText));
    fields.Class("levelText", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(WndItemGrid, levelText));
    fields.Engine("expiredMark", "Component", ORVANE_SCRIPT_FIELD_OFFSET(WndItemGrid, expiredMark));
    return builder;
}
} // namespace VqGUI::ItemGui
