/*
 * Fills the rows of the two points lists from their data, and lets a mall row hand its item to
 * whoever set its callback. The dialogs call SetData each time the scroller asks for a row.
 */
#include "game/AppLogic/MainScene/ScoreMall/ScoreMallCells.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeItem.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/ServerText.h"

namespace AppLogic::MainScene::ScoreMall
{
void ScoreInfoListItemCellView::SetData(const ScoreInfoListItemData& record)
{
    const ScreenParts parts(this);
    // The description is server text: Plain breaks up markup tags so they read as characters, and
    // bounds the length.
    parts.SetText("Description", ServerText::Plain(record.description));
    parts.SetText("Time", SafetyNotice::SafetyNoticeItem::TimeText(record.time));
    parts.SetText("Points", std::to_string(record.points));
}

MonoClass* ScoreInfoListItemCellView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.ScoreMall", "ScoreInfoListItemCellView")
        .Parent(VqGUI::Scroller::ScrollerCellView::ScriptClass())
        .CppType<ScoreInfoListItemCellView>();
}

void ScoreMallItemCellView::SetData(const Integral::ScoreMallShopItemData& item)
{
    // A copy, so a later tap reports the item shown even if the goods list has changed since.
    m_Item = item;
    const OrvaneEngine::GameObjectRef self = OrvaneEngine::BehaviourRef(this).get_gameObject();
    // The dialog hides its template row, so a row made from it may start inactive.
    if (!self.get_activeSelf())
        self.SetActive(true);
    const ScreenParts parts(this);
    parts.SetText("ItemId", std::to_string(item.itemId));
    parts.SetText("Price", std::to_string(item.price));
    parts.SetText("Stock", std::to_string(item.stock));
}

void ScoreMallItemCellView::OnClicked()
{
    // Calling an empty std::function throws, so a tap on a row without a handler does nothing.
    if (itemSelected)
        itemSelected(m_Item);
}

MonoClass* ScoreMallItemCellView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.ScoreMall", "ScoreMallItemCellView")
        .Parent(VqGUI::Scroller::ScrollerCellView::ScriptClass())
        .CppType<ScoreMallItemCellView>()
        .Method<&ScoreMallItemCellView::OnClicked>("OnClicked");
}
} // namespace AppLogic::MainScene::ScoreMall
