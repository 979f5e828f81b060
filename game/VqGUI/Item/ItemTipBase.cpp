/*
 * Holds what the item tips have in common: showing an item, refreshing its remaining time, closing
 * on a click and sizing the backdrop. Begin stores the item and restarts the timer, and Update
 * then rewrites the time line at intervals for as long as an item is set. FlushSize measures the
 * body text, so it belongs after SetBody.
 */
#include "game/VqGUI/Item/ItemTipBase.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/ImageLoading.h"
#include "game/GameLogic/Item.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/TipText.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <algorithm>

namespace VqGUI::ItemGui
{
std::string TipStr(int id, const std::vector<OrvaneEngine::FormatArgument>& args)
{
    return ZQ::Format(ZQ::GET_STR(id), args);
}

// The four bits are tested as one mask, 0x3000003.
bool IsOwnerMarked(const GameLogic::Item& item)
{
    return item.TestOwnMonopolyType(0x1 | 0x2 | 0x1000000 | 0x2000000);
}

void ItemTipBase::FlushItem(uint32_t itemId)
{
    FlushItem(Singleton<GameLogic::GameManager>::Instance()->GetHeroData().GetItem(itemId));
}

// Returns false for a null item after hiding the tip, which tells the caller that there is nothing
// to fill in.
bool ItemTipBase::Begin(const std::shared_ptr<GameLogic::Item>& shown)
{
    timeAcc = 0.0f;
    item = shown;
    if (!item)
    {
        SetOwnShown(this, false);
        return false;
    }
    SetOwnShown(this, true);
    if (GameLogic::ImageLoading* loader = PartIcon(icon))
        loader->SetItemImage(item->TypeId());
    return true;
}

void ItemTipBase::SetBody(const std::string& text)
{
    SetPartText(body, ValidUtf8(text));
}

void ItemTipBase::FlushTime()
{
    // Without an item the line is emptied, so no old time stays visible.
    SetPartText(deadLine, item ? ValidUtf8(item->GetDeadLineText()) : std::string());
}

void ItemTipBase::Update()
{
    if (!item)
        return;
    timeAcc += Clock().FrameDeltaTime();
    if (timeAcc >= kTimeRefreshSeconds)
    {
        // Restarts from zero and drops the overshoot: with an interval of 1 and frames of 0.4 it
        // fires at 1.2, and the next count begins at 0, not 0.2.
        timeAcc = 0.0f;
        FlushTime();
    }
}

void ItemTipBase::OnPointerClick(OrvaneEngine::EventSystems::PointerEventData&)
{
    SetOwnShown(this, false);
}

void ItemTipBase::OnClose()
{
    SetOwnShown(this, false);
}

bool ItemTipBase::IsOpen() const
{
    // IsOwnShown takes a non-const pointer but only reads the state.
    return IsOwnShown(const_cast<ItemTipBase*>(this));
}

void ItemTipBase::FlushSize()
{
    const OrvaneEngine::RectTransformRef bodyRect = PartRect(body);
    const auto* bodyText = LivePart<OrvaneEngine::UI::Text>(body);
    // The body hangs below its anchor with a negative y, so negating it gives the space above: y
    // of -60 and a preferred height of 200 make 260. Missing parts add 0.
    float h = (bodyRect ? -bodyRect.get_anchoredPosition().y : 0.0f) +
              (bodyText != nullptr ? bodyText->get_preferredHeight() : 0.0f);
    const OrvaneEngine::RectTransformRef lineRect = PartRect(deadLine);
    h += TimeLineShare(lineRect ? lineRect.get_sizeDelta().y : 0.0f);
    PlaceBackdrop(PartRect(background), OwnRect(this), PartRect(anchor), h);
}

void PlaceBackdrop(const OrvaneEngine::RectTransformRef& backdrop, const OrvaneEngine::RectTransformRef& tip,
                   const OrvaneEngine::RectTransformRef& anchor, float h)
{
    if (!backdrop)
        return;
    backdrop.set_sizeDelta(OrvaneEngine::Vector2(backdrop.get_sizeDelta().x, h));
    const float tipHeight = tip ? tip.get_rect().get_height() : 0.0f;
    const float anchorY = anchor ? anchor.get_anchoredPosition().y : 0.0f;
    // Moves the backdrop down by a third of the free height and never above 0. A tip of 600,
    // anchor y of -30 and h of 330 give -(600 + 30 - 330) / 3 = -100; with h of 700 the result
    // would be positive and is cut to 0.
    const float y = std::min(-(tipHeight - anchorY - h) / 3.0f, 0.0f);
    backdrop.set_anchoredPosition(OrvaneEngine::Vector2(backdrop.get_anchoredPosition().x, y));
}

// The offsets come from the caller, so each tip class passes those of its own layout while the
// stored names stay the same.
void ItemTipBase::RegisterShared(ManagedClassBuilder& builder, MonoImage* image, int titleOffset, int bodyOffset,
                                 int deadLineOffset, int backgroundOffset, int anchorOffset, int iconOffset)
{
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("title", UITextClass(), titleOffset);
    fields.Class("body", UITextClass(), bodyOffset);
    fields.Class("deadLine", UITextClass(), deadLineOffset);
    fields.Engine("background", "RectTransform", backgroundOffset);
    fields.Engine("anchor", "RectTransform", anchorOffset);
    fields.Class("icon", ImageLoadingClass(image), iconOffset);
}
} // namespace VqGUI::ItemGui
