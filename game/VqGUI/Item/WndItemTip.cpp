/*
 * Builds and shows the tip of an ordinary item. Compose turns the item into a title and a body
 * without touching the tip, and FlushItem puts both on the tip's parts, then updates the time line
 * and the size through the base class.
 */
#include "game/VqGUI/Item/WndItemTip.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameLogic/Item.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/TipText.h"

namespace VqGUI::ItemGui
{
std::pair<std::string, std::string> WndItemTip::Compose(const GameLogic::Item& item)
{
    const DataConfig::ItemType& row = item.Row();
    std::string name = TipStr(30155, {OrvaneEngine::FormatArgument(PlainName(row.szName.value_or(std::string())))});
    if (IsOwnerMarked(item))
        name += TipStr(30139);
    std::string text;
    if (item.IsMonopolyItem() || item.TestMonoplyItem(16))
        text += TipStr(30140) + TipFormat::lineBreak;
    if (item.IsNumberAble())
    {
        // Coupons count in halves, so an amount of 5 is shown as 2.5. They get this line whatever
        // their limit is, while other items need a limit of at least 2; an amount of 1 is shown
        // too, unlike on an item cell.
        if (item.IsXoMonsterCoupons())
            text += TipStr(30141, {OrvaneEngine::FormatArgument(static_cast<float>(item.GetAmount()) / 2.0f),
                                   OrvaneEngine::FormatArgument(item.GetAmountLimit())}) +
                    TipFormat::lineBreak;
        else if (item.GetAmountLimit() >= 2)
            text += TipStr(30141, {OrvaneEngine::FormatArgument(item.GetAmount()),
                                   OrvaneEngine::FormatArgument(item.GetAmountLimit())}) +
                    TipFormat::lineBreak;
    }
    // The break comes first even when no line was added above, so the description always starts
    // below an empty line or the stack lines.
    text += TipFormat::lineBreak + item.GetItemInfo();
    return {ValidUtf8(name), ValidUtf8(text)};
}

void WndItemTip::FlushItem(const std::shared_ptr<GameLogic::Item>& shown)
{
    // When Begin refuses the item, the tip's texts are left as they are.
    if (!Begin(shown))
        return;
    const auto [name, text] = Compose(*item);
    SetPartText(title, name);
    SetBody(text);
    FlushTime();
    // Sizing comes last, after the title, body and time line have been filled.
    FlushSize();
}

MonoClass* WndItemTip::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kItemGuiNamespace, "WndItemTip");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<WndItemTip>()
        .Method<&WndItemTip::Update>("Update")
        .Method<&WndItemTip::OnClose>("OnClose");
    RegisterShared(builder, image, ORVANE_SCRIPT_FIELD_OFFSET(WndItemTip, title),
                   ORVANE_SCRIPT_FIELD_OFFSET(WndItemTip, body), ORVANE_SCRIPT_FIELD_OFFSET(WndItemTip, deadLine),
                   ORVANE_SCRIPT_FIELD_OFFSET(WndItemTip, background), ORVANE_SCRIPT_FIELD_OFFSET(WndItemTip, anchor),
                   ORVANE_SCRIPT_FIELD_OFFSET(WndItemTip, icon));
    return builder;
}
} // namespace VqGUI::ItemGui
