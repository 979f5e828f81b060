/*
 * Runs a booth browser in which the player drags sideways between shop booths, searches for one by
 * number or picks one from a strip of favourites. The hero's data holds three booth slots
 * (current, next, previous), and two page objects take turns as the visible front and the one
 * waiting behind it. A request goes out, the name reply fills the slot that requestStage selects,
 * and that reply triggers the request for a neighbour still missing; item records then find their
 * slot by the owner's number. A drag past a threshold swaps slots and pages together, and Update
 * finishes the movement after release. Init must run before each visit and Reset after it, because
 * the slots outlive the panel.
 */
#include "game/VqGUI/Market/GUIBoothDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/Market/BoothData.h"
#include "game/Global/LogModule.h"
#include "game/Global/MathfEx.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/MessageName.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/ItemMsgs.h"
#include "game/Network/StructMsg/StructMsgBase.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/GUICtrl/DragGestureDetector.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/PackageCells.h"
#include "game/VqGUI/Market/BoothPage.h"
#include "game/VqGUI/Market/MarketScripts.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <charconv>
#include <cmath>
#include <strings.h>

namespace GameLogic::Market
{
using VqGUI::ItemGui::LivePart;
using VqGUI::ItemGui::PartObject;
using VqGUI::ItemGui::PartRect;
using VqGUI::ItemGui::SetPartText;
using VqGUI::ItemGui::SetShown;

namespace
{
using ItemClickHandler = MessageHandler<std::shared_ptr<Item>, int>;
using BoothChangeHandler = MessageHandler<uint32_t>;
using NameHandler = MessageHandler<std::shared_ptr<CppMsg::CppMsgName>>;
using ItemRecordHandler = MessageHandler<std::shared_ptr<CppMsg::CppMsgItemInfoEx>>;
using AttributesHandler = MessageHandler<bool>;

constexpr uint32_t kEmoneyPriceAction = 5;

// A whole unsigned decimal number; 0 for anything else.
uint32_t UnsignedOf(const std::string& text)
{
    uint32_t value = 0;
    // from_chars accepts no leading space or sign and reports overflow as an error, and the end
    // check rejects trailing characters. So "12" gives 12, while "12a", " 12", "-1", "" and
    // "4294967296" all give 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The item of a booth record, as the page shows it.
std::shared_ptr<Item> BoothItemOf(const CppMsg::CppMsgItemInfoEx& m)
{
    // Create comes first so that the item has its id and type before the later questions about its
    // kind (IsTrump, GetPackageType) decide where shared record fields go.
    auto it = std::make_shared<Item>();
    it->Create(m.id, m.dwType);
    it->SetAmount(m.usAmount);
    it->SetAmountLimit(m.usAmountLimit);
    it->SetStatus(m.ucStatus);
    it->SetGem1(m.ucGem1);
    it->SetGem2(m.ucGem2);
    it->SetGem3Info(m.ucGem3, m.dwProgress);
    it->SetExtraAdditionInfo(static_cast<uint32_t>(m.nExtraAddi));
    it->SetMagic1(m.ucMagic1);
    it->SetMagic2(m.ucMagic2);
    it->SetMagic3(m.ucMagic3);
    it->ItemTavrelAttack1 = m.ucTavrelAttack1;
    it->ItemTavrelAttack2 = m.ucTavrelAttack2;
    it->ItemTavrelAttack3 = m.ucTavrelAttack3;
    it->ItemTavrelAttack4 = m.ucTavrelAttack4;
    // The record carries one price, and the action byte tells its currency. With action 5 and
    // price 300 the item gets BoothEPrice 300 and BoothSellPrice 0; with another action the two
    // are reversed. The unused price is set to 0 so that at most one of them is set.
    if (m.ucAction == kEmoneyPriceAction)
    {
        it->BoothEPrice = m.dwPrice;
        it->BoothSellPrice = 0;
    }
    else
    {
        it->BoothSellPrice = m.dwPrice;
        it->BoothEPrice = 0;
    }
    it->GemAtkType = m.dwGemAtkType;
    it->WarGhostExp = m.dwWarGhostExp;
    // nData has two meanings: experience for a trump, growth for other items. The raw value is
    // also kept in Data below, whichever branch is taken.
    if (it->IsTrump())
        it->TrumpAdditionCurExp = static_cast<uint32_t>(m.nData);
    else
        it->SetMonsterGrow(static_cast<uint32_t>(m.nData));
    it->Data = m.nData;
    it->SetOwnMonopolyType(m.dwFlag);
    it->InitDeadLineInfo(static_cast<int32_t>(m.unActiveTime));
    // One text field serves as the forged name for package type 0 and as the monster's name for
    // type 1. For other package types the text is dropped, and an empty text leaves the item's own
    // defaults alone.
    const std::string name = Network::StructMsg::TextAt(m.szBuf, 0);
    if (!name.empty())
    {
        if (it->GetPackageType() == 0)
            it->SetItemForgeName(name);
        else if (it->GetPackageType() == 1)
            it->MonsterName = name;
    }
    return it;
}
} // namespace

// ---- MarketBoothStandItemCellView ----

void MarketBoothStandItemCellView::ScrollCellIndex(int position)
{
    OrvaneEngine::GameObjectRef(OrvaneEngine::ComponentRef(this).get_gameObject())
        .set_name(std::string(kNamePrefix) + std::to_string(position));
    SetData(position);
}

// The number is stored rather than looked up again at the click, so a click sends the booth the
// cell displays even if the favourites have shifted since.
void MarketBoothStandItemCellView::SetData(int position)
{
    number = BoothData::GetFavoriteByIndex(position);
    SetPartText(numberLabel, std::to_string(number));
}

// The cell knows nothing of the panel. The message reaches
// GUIBoothPanel::MarketBoothChangeHandler, which Awake subscribed, and that requests the booth.
void MarketBoothStandItemCellView::OnClicked()
{
    MessageHelper::Broadcast<uint32_t>(MessageName::MarketBoothItemClicked, number);
}

MonoClass* MarketBoothStandItemCellView::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kMarketNamespace, "MarketBoothStandItemCellView");
    builder.Parent(VqGUI::Scroller::ScrollerCellView::ScriptClass())
        .CppType<MarketBoothStandItemCellView>()
        .Method<&MarketBoothStandItemCellView::OnClicked>("OnClicked");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("numberLabel", VqGUI::ItemGui::UITextClass(),
                 ORVANE_SCRIPT_FIELD_OFFSET(MarketBoothStandItemCellView, numberLabel));
    return builder;
}

// ---- GUIBoothPanel ----

BoothData& GUIBoothPanel::Booths() const
{
    // The slots belong to the hero's data, not to this panel, so they keep their contents when the
    // panel closes. That is why both Init and Reset empty them.
    return Singleton<GameLogic::GameManager>::Instance()->GetHeroData().m_BoothData;
}

void GUIBoothPanel::Awake()
{
    // Only the prefab is loaded here; InitBoothScrollPanel makes the two pages from it on the
    // first visit and reuses them later.
    m_PagePrefab = ResManager::LoadAsset<OrvaneEngine::Object>(kPagePrefab);
    if (auto* detector = LivePart<VqGUI::GUICtrl::DragGestureDetector>(dragDetector))
    {
        // Drags that start on the pages turn them.
        detector->SetArea(PartRect(pageArea));
        GUIBoothPanel* self = this;
        // The callbacks hold a plain pointer to this panel, so OnDestroy has to take them off the
        // detector again.
        detector->onBegin = [self] { self->DragBegin(); };
        detector->onDrag = [self](const OrvaneEngine::Vector2& delta) { self->DragChangePageEventCallback(delta); };
        detector->onEnd = [self] { self->DragChangePageFinishEventCallback(); };
    }
    if (auto* scroller = LivePart<VqGUI::Scroller::RecyclingScroller>(favoriteScroller))
    {
        scroller->set_scrollDirection(VqGUI::Scroller::RecyclingScroller::Direction::Horizontal);
        scroller->SetDelegate(this);
    }
    // The template is never a visible cell itself: GetCellView hands it to the scroller as the
    // pattern for the cells it supplies.
    SetShown(favoriteCellTemplate, false);
    // Each listener added here needs a matching removal in OnDestroy, built with the same message
    // name and the same bound method.
    MessageHelper::AddListener(MessageName::MarketSaleItemClicked,
                               ItemClickHandler::Bind<&GUIBoothPanel::MarketBoothItemClickHandler>(this));
    MessageHelper::AddListener(MessageName::MarketBoothItemClicked,
                               BoothChangeHandler::Bind<&GUIBoothPanel::MarketBoothChangeHandler>(this));
    MessageHelper::AddListener(MessageName::BoothName,
                               NameHandler::Bind<&GUIBoothPanel::MarketBoothNameUpdateHandler>(this));
    MessageHelper::AddListener(MessageName::ItemInfoExReceived,
                               ItemRecordHandler::Bind<&GUIBoothPanel::MarketBoothItemUpdateHandler>(this));
    MessageHelper::AddListener(MessageName::PetAttributesReceived,
                               AttributesHandler::Bind<&GUIBoothPanel::MarketBoothTvrAttrReceivedHandler>(this));
}

// Undoes Awake. The scroller's delegate, the drag callbacks and the message handlers all refer to
// this object, and one left behind would call into a destroyed panel.
void GUIBoothPanel::OnDestroy()
{
    if (auto* scroller = LivePart<VqGUI::Scroller::RecyclingScroller>(favoriteScroller))
        scroller->SetDelegate(nullptr);
    if (auto* detector = LivePart<VqGUI::GUICtrl::DragGestureDetector>(dragDetector))
    {
        detector->onBegin = nullptr;
        detector->onDrag = nullptr;
        detector->onEnd = nullptr;
    }
    MessageHelper::RemoveListener(MessageName::MarketSaleItemClicked,
                                  ItemClickHandler::Bind<&GUIBoothPanel::MarketBoothItemClickHandler>(this));
    MessageHelper::RemoveListener(MessageName::MarketBoothItemClicked,
                                  BoothChangeHandler::Bind<&GUIBoothPanel::MarketBoothChangeHandler>(this));
    MessageHelper::RemoveListener(MessageName::BoothName,
                                  NameHandler::Bind<&GUIBoothPanel::MarketBoothNameUpdateHandler>(this));
    MessageHelper::RemoveListener(MessageName::ItemInfoExReceived,
                                  ItemRecordHandler::Bind<&GUIBoothPanel::MarketBoothItemUpdateHandler>(this));
    MessageHelper::RemoveListener(MessageName::PetAttributesReceived,
                                  AttributesHandler::Bind<&GUIBoothPanel::MarketBoothTvrAttrReceivedHandler>(this));
}

// Null until InitBoothScrollPanel has made the page, and again once the page's object is gone, so
// callers check the result.
GUIMarketBoothResultPanelCellView* GUIBoothPanel::FrontPage() const
{
    return LivePart<GUIMarketBoothResultPanelCellView>(m_Pages[static_cast<size_t>(m_Front)]);
}

// With exactly two pages, 1 - m_Front is the other index: 0 gives 1 and 1 gives 0. A third page
// would break this and the flip in TurnPage.
GUIMarketBoothResultPanelCellView* GUIBoothPanel::BackPage() const
{
    return LivePart<GUIMarketBoothResultPanelCellView>(m_Pages[static_cast<size_t>(1 - m_Front)]);
}

// Works by fixed index rather than by front or back, since the page being moved keeps its index
// while m_Front flips in the middle of a drag. Gives an empty reference when the page does not
// exist.
OrvaneEngine::RectTransformRef GUIBoothPanel::PageRect(int index) const
{
    GUIMarketBoothResultPanelCellView* page =
        LivePart<GUIMarketBoothResultPanelCellView>(m_Pages[static_cast<size_t>(index)]);
    return page != nullptr ? VqGUI::ItemGui::OwnRect(page) : OrvaneEngine::RectTransformRef();
}

// Measured at each call, so the turn thresholds and the animation's end point follow the current
// layout.
float GUIBoothPanel::PageWidth() const
{
    const OrvaneEngine::RectTransformRef area = PartRect(pageArea);
    return area ? area.get_rect().m_Width : 0.0f;
}

// The state is remembered even without a live detector, because Update reads it to decide whether
// gestures must be switched on again.
void GUIBoothPanel::EnableDetector(bool enabled)
{
    m_DetectorEnabled = enabled;
    if (auto* detector = LivePart<VqGUI::GUICtrl::DragGestureDetector>(dragDetector))
        detector->SetGestureEnabled(enabled);
}

bool GUIBoothPanel::DetectorEnabled() const
{
    return m_DetectorEnabled;
}

void GUIBoothPanel::Init(uint32_t boothNumber)
{
    ShowBoothPanel();
    BoothData& booths = Booths();
    // Emptied before any request: the chain in MarketBoothNameUpdateHandler asks for a neighbour
    // only when its slot has ID 0, so booths left from an earlier visit would stop it from loading
    // new ones.
    booths.currentSlot->Clear();
    booths.nextSlot->Clear();
    booths.previousSlot->Clear();
    // The pages must exist before the favourites are flushed and a booth is requested, as the
    // replies are drawn on the front page.
    InitBoothScrollPanel();
    BoothData::LoadFavoriteListData();
    FlushFavoritePanel();
    EnableDetector(true);
    // Stage 1 directs the first reply into the current slot, and a requested number of 0 means
    // that any booth the server names is accepted.
    requestStage = 1;
    requestedBoothNumber = 0;
    // Without a number the server chooses the booth through the next-booth query. A number outside
    // the valid range sends nothing, because ChangeBooth ignores it.
    if (boothNumber == 0)
        NextBooth();
    else
        ChangeBooth(boothNumber);
}

void GUIBoothPanel::InitBoothScrollPanel()
{
    const OrvaneEngine::RectTransformRef area = PartRect(pageArea);
    for (size_t i = 0; i < m_Pages.size(); ++i)
    {
        // A page surviving from an earlier visit is reused; only a missing one is made. If that
        // fails, the method returns before m_Front is set, and the null checks around FrontPage
        // and BackPage keep the rest from using the missing page.
        GUIMarketBoothResultPanelCellView* page = LivePart<GUIMarketBoothResultPanelCellView>(m_Pages[i]);
        if (page == nullptr)
        {
            const OrvaneEngine::GameObjectRef made = VqGUI::ItemGui::MakeCellObject(m_PagePrefab, pageArea);
            page = made ? made.GetComponent<GUIMarketBoothResultPanelCellView>().GetWrapper() : nullptr;
            if (page == nullptr)
            {
                LogModule::Error("GUIBoothPanel: the booth page cannot be made from {0}", kPagePrefab);
                return;
            }
            m_Pages[i] = page;
        }
        OrvaneEngine::GameObjectRef object(OrvaneEngine::ComponentRef(page).get_gameObject());
        object.SetActive(true);
        object.set_name(std::string(kPageNamePrefix) + std::to_string(i));
        const OrvaneEngine::RectTransformRef rect = VqGUI::ItemGui::OwnRect(page);
        rect.set_localScale(OrvaneEngine::Vector3(1.0f, 1.0f, 1.0f));
        // Takes back any sideways offset that a drag or an unfinished animation of the last visit
        // left on the page.
        rect.set_anchoredPosition(OrvaneEngine::Vector2(0.0f, 0.0f));
        rect.set_sizeDelta(OrvaneEngine::Vector2(0.0f, 0.0f));
        GUIBoothPanel* self = this;
        // Set again on every visit, including for reused pages, so that the page can refresh the
        // favourites strip and open the number search without knowing this panel's type.
        page->favoriteSwitched = [self] { self->FlushFavoritePanel(); };
        page->showNumberSearch = [self] { self->ShowChangePanel(); };
        page->Reset();
    }
    // Later siblings are drawn over earlier ones, so after this loop page 1 lies on top. m_Front
    // is set to 1 to agree with that order; the two must be changed together.
    for (size_t i = 0; i < m_Pages.size(); ++i)
        PageRect(static_cast<int>(i)).SetAsLastSibling();
    m_Front = 1;
    m_HasMovingPage = false;
    (void)area;
}

// Ends a visit. The pages are emptied and hidden but stay in m_Pages, so the next Init can show
// them again without loading.
void GUIBoothPanel::Reset()
{
    for (const ScriptRef<MonoObject>& part : m_Pages)
        if (auto* page = LivePart<GUIMarketBoothResultPanelCellView>(part))
        {
            page->Reset();
            OrvaneEngine::GameObjectRef(OrvaneEngine::ComponentRef(page).get_gameObject()).SetActive(false);
        }
    m_HasMovingPage = false;
    animating = false;
    // A drag cut short by leaving ends here, or the next visit's first drag would start from
    // its offset and turn at once.
    ResetDragControlFlags();
    // Replies still on their way belong to the visit that ended: none may fill the slots again
    // or ask for neighbours while the market is closed.
    requestStage = 0;
    BoothData& booths = Booths();
    booths.currentSlot->Clear();
    booths.nextSlot->Clear();
    booths.previousSlot->Clear();
}

void GUIBoothPanel::ShowBoothPanel()
{
    SetShown(boothPanel, true);
    SetShown(changePanel, false);
}

void GUIBoothPanel::ShowChangePanel()
{
    SetShown(boothPanel, false);
    SetShown(changePanel, true);
    if (auto* input = LivePart<OrvaneEngine::UI::InputField>(numberInput))
    {
        input->Select();
        input->ActivateInputField();
        // Puts the limit for typed input in place each time the panel opens, independent of what
        // set_BoothIdSearchTarget did before.
        input->set_characterLimit(kInputLimit);
    }
}

std::string GUIBoothPanel::get_BoothIdSearchTarget() const
{
    auto* input = LivePart<OrvaneEngine::UI::InputField>(numberInput);
    return input != nullptr ? input->get_text() : std::string();
}

void GUIBoothPanel::set_BoothIdSearchTarget(const std::string& text)
{
    if (auto* input = LivePart<OrvaneEngine::UI::InputField>(numberInput))
    {
        // The limit is 4 only while the code assigns the text, so the assigned number is not held
        // to the typing limit, which is restored straight after.
        input->set_characterLimit(4);
        input->set_text(text);
        input->set_characterLimit(kInputLimit);
    }
}

void GUIBoothPanel::ChangeBoothFromInput()
{
    // Text that is not a plain number arrives as 0 and goes through the same range check as a
    // typed number. On failure the search panel stays open under the tip, so the player can
    // correct the entry.
    const uint32_t number = UnsignedOf(get_BoothIdSearchTarget());
    if (number >= BoothData::kFirstBooth && number <= BoothData::kLastBooth)
    {
        SendRequestRemoteBooth(number);
        ShowBoothPanel();
        return;
    }
    ZQ::ShowTip(ZQ::Format(ZQ::GET_STR(kSearchRangeText), {OrvaneEngine::FormatArgument(BoothData::kFirstBooth),
                                                           OrvaneEngine::FormatArgument(BoothData::kLastBooth)}));
}

void GUIBoothPanel::ChangeBooth(uint32_t number)
{
    if (number >= BoothData::kFirstBooth && number <= BoothData::kLastBooth)
        SendRequestRemoteBooth(number);
}

// Starts a fresh load around one booth. Both neighbours are emptied because they belong to the old
// position, which makes the reply chain fetch new ones. The current slot keeps its booth until the
// reply arrives, and its ID tells the query whether the booth already shown is being asked for
// again.
void GUIBoothPanel::SendRequestRemoteBooth(uint32_t number)
{
    LogModule::LogDebug("GUIBoothPanel: booth {0} asked for", number);
    requestStage = 1;
    requestedBoothNumber = number;
    BoothData& booths = Booths();
    booths.previousSlot->Clear();
    booths.nextSlot->Clear();
    set_BoothIdSearchTarget(std::to_string(number));
    Network::StructMsg::MsgItem::QueryRemoteBoothByNum(number, number == booths.currentSlot->GetID());
}

void GUIBoothPanel::PrevBooth()
{
    Network::StructMsg::MsgItem::QueryRemotePreBooth();
}

void GUIBoothPanel::NextBooth()
{
    Network::StructMsg::MsgItem::QueryRemoteNextBooth();
}

// Called after each change to the favourites. With none, the strip is hidden and the pages take
// over its space. Otherwise the strip is shown and sized first, then the scroller asks this panel
// for its cells again and returns to the first one.
void GUIBoothPanel::FlushFavoritePanel()
{
    const int amount = BoothData::GetFavoriteAmount();
    SetShown(favoriteStrip, amount != 0);
    AdjustAnchorsForFavoritePanelShow(amount != 0);
    if (amount != 0)
        if (auto* scroller = LivePart<VqGUI::Scroller::RecyclingScroller>(favoriteScroller))
        {
            scroller->ReloadData();
            scroller->JumpToDataIndex(0);
        }
}

void GUIBoothPanel::AdjustAnchorsForFavoritePanelShow(bool show)
{
    const OrvaneEngine::RectTransformRef area = PartRect(pageArea);
    const OrvaneEngine::RectTransformRef strip = PartRect(favoriteStrip);
    if (!area || !strip)
        return;
    using OrvaneEngine::Vector2;
    // The strip and the pages meet at kAnchorFraction of the height. If the fraction were 0.1, the
    // strip's top anchor would sit at 0.1 and the pages would start there; without a strip the
    // pages start at 0.
    area.set_anchorMin(show ? Vector2(0.0f, kAnchorFraction) : Vector2(0.0f, 0.0f));
    strip.set_anchorMax(show ? Vector2(strip.get_anchorMax().x, kAnchorFraction) : Vector2(1.0f, 1.0f));
    // A zero size delta makes a rect as large as the span between its anchors, so old offsets are
    // cleared once the anchors have moved. The strip keeps its horizontal position.
    area.set_anchoredPosition(Vector2(0.0f, 0.0f));
    area.set_sizeDelta(Vector2(0.0f, 0.0f));
    strip.set_anchoredPosition(Vector2(strip.get_anchoredPosition().x, 0.0f));
    strip.set_sizeDelta(Vector2(0.0f, 0.0f));
}

// Relies on the front page and the current slot standing for the same booth, which TurnPage
// preserves by switching both in one step.
void GUIBoothPanel::FlushItems()
{
    if (GUIMarketBoothResultPanelCellView* front = FrontPage())
        front->SetData(Booths().currentSlot.get());
}

void GUIBoothPanel::ClearAllFavorites()
{
    GUIBoothPanel* self = this;
    ZQ::ShowOkCancel(ZQ::GET_STR(kClearFavoritesText),
                     [self](VqGUI::CommonDlg::EnumCommonDlgResult result)
                     {
                         // The answer comes later, when the panel may already be destroyed, so the
                         // captured pointer is tested before use. The order of the two conditions
                         // does not matter, but both must come before the favourites are touched.
                         if (result != VqGUI::CommonDlg::EnumCommonDlgResult::Ok ||
                             !OrvaneEngine::UI::AliveScript(self))
                             return;
                         BoothData::ClearAllFavorites();
                         self->FlushFavoritePanel();
                         if (GUIMarketBoothResultPanelCellView* front = self->FrontPage())
                             front->CheckBoothIdIsFavorite();
                     });
}

void GUIBoothPanel::MarketBoothItemClickHandler(std::shared_ptr<GameLogic::Item> item, int kind)
{
    // The kinds are those sent by an item cell: 1 for the item picture, 2 for the info button.
    // Other values do nothing.
    if (kind == 1)
        ZQ::OpenTip(item);
    else if (kind == 2)
        ZQ::ShowOk(kItemInfoText);
}

void GUIBoothPanel::MarketBoothChangeHandler(uint32_t number)
{
    SendRequestRemoteBooth(number);
}

void GUIBoothPanel::MarketBoothTvrAttrReceivedHandler(bool inCurrentBooth)
{
    if (inCurrentBooth)
        FlushItems();
}

void GUIBoothPanel::MarketBoothNameUpdateHandler(std::shared_ptr<CppMsg::CppMsgName> record)
{
    if (!record)
        return;
    // The reply carries a booth number but not which slot it was meant for; requestStage alone
    // decides that. Hence only one step of the chain is outstanding at a time.
    const uint32_t number = record->dwData;
    BoothData& booths = Booths();
    Booth* slot = nullptr;
    if (requestStage == 1 && requestedBoothNumber != 0)
    {
        // After a search, a reply for another booth is a late one and is dropped: with 12
        // requested, 13 is ignored. Number 0 passes, so the page can show that booth 12 was not
        // found.
        if (number != 0 && number != requestedBoothNumber)
            return;
        slot = booths.currentSlot.get();
    }
    else if (requestStage == 1)
        slot = booths.currentSlot.get();
    else if (requestStage == 2)
        slot = booths.nextSlot.get();
    else if (requestStage == 3)
        slot = booths.previousSlot.get();
    // At stage 0 no slot is chosen, so replies arriving after Reset end here.
    if (slot == nullptr)
        return;
    // Clearing first removes the former booth's items. The ID must be set before the item records
    // come in, since MarketBoothItemUpdateHandler matches them against it.
    slot->Clear();
    slot->SetID(number);
    slot->SetName(Network::StructMsg::TextAt(record->szBufs, 0));
    LogModule::LogDebug("GUIBoothPanel: booth {0} arrived at stage {1}", number, requestStage);
    // Only the current booth is drawn at once. The searched number goes along because a slot with
    // ID 0 no longer tells which booth was asked for.
    if (requestStage == 1)
        if (GUIMarketBoothResultPanelCellView* front = FrontPage())
            front->FlushRemoteBothInfo(booths.currentSlot.get(), requestedBoothNumber);
    if (requestStage == 1)
    {
        // Continues the chain: current, then next, then previous. After a search both neighbours
        // are empty and all three steps run. After a turn to the previous booth the next slot
        // already holds the booth just left, so only the previous one is requested.
        if (booths.nextSlot->GetID() == 0)
        {
            NextBooth();
            requestStage = 2;
        }
        else if (booths.previousSlot->GetID() == 0)
        {
            PrevBooth();
            requestStage = 3;
        }
    }
    else if (requestStage == 2)
    {
        // After a turn to the next booth the previous slot is already filled with the booth just
        // left, and nothing more is requested.
        if (booths.previousSlot->GetID() == 0)
        {
            PrevBooth();
            requestStage = 3;
        }
    }
    else
        requestStage = 0;
}

void GUIBoothPanel::MarketBoothItemUpdateHandler(std::shared_ptr<CppMsg::CppMsgItemInfoEx> record)
{
    if (!record)
        return;
    const std::shared_ptr<Item> item = BoothItemOf(*record);
    BoothData& booths = Booths();
    // Records are matched by owner, not by stage, so items may arrive for any of the three booths
    // at any point of the chain. Items for a neighbour are only stored; those for the current
    // booth also redraw the front page. A record whose owner matches no slot is dropped.
    for (Booth* slot : {booths.currentSlot.get(), booths.nextSlot.get(), booths.previousSlot.get()})
    {
        if (slot->GetID() != record->idOwner)
            continue;
        slot->AddItem(item);
        if (slot == booths.currentSlot.get())
            FlushItems();
    }
}

void GUIBoothPanel::SetStage(int stage)
{
    previousDragStage = dragStage;
    dragStage = stage;
}

// dragOffset is not touched here; ResetDragControlFlags sets it to 0 when the animation ends or
// the visit does.
void GUIBoothPanel::DragBegin()
{
    dragStage = 0;
    previousDragStage = 0;
    following = false;
    turnDirection = 0;
}

// Receives the movement since the last event and sums it up in dragOffset. Stage 0 starts the
// following, stage 1 prepares the neighbour and watches for the turn, stage 2 holds a turned page
// beyond its limit.
void GUIBoothPanel::DragChangePageEventCallback(const OrvaneEngine::Vector2& delta)
{
    dragOffset += delta.x;
    // The page under the finger is fixed at the first movement. TurnPage flips m_Front while the
    // drag is still going on, and the finger must keep moving the old page, not the new front.
    if (!m_HasMovingPage)
    {
        m_HasMovingPage = true;
        m_Moving = m_Front;
    }
    const float width = PageWidth();
    BoothData& booths = Booths();
    switch (dragStage)
    {
    case 0:
        following = true;
        SetStage(1);
        break;
    case 1:
    {
        // Dragging right uncovers the previous booth, dragging left the next one. An offset of
        // exactly 0 counts as left.
        const Booth* wanted = dragOffset > 0 ? booths.previousSlot.get() : booths.nextSlot.get();
        GUIMarketBoothResultPanelCellView* back = BackPage();
        // The slot is compared by address, so the page behind is refilled only when the direction
        // changes or the slot's object does, not at every drag event.
        if (back != nullptr && back->GetData() != wanted)
        {
            back->FlushRemoteBothInfo(wanted, 0);
            back->SetData(wanted);
        }
        // The turn happens during the drag, not at release. Were kTurnFraction 0.5 and the page
        // 600 wide, an offset of 310 would turn to the previous booth and -310 to the next.
        if (dragOffset > kTurnFraction * width)
            TurnPage(1);
        else if (dragOffset < -kTurnFraction * width)
            TurnPage(-1);
        break;
    }
    case 2:
        // Once turned, the page cannot be dragged back past kTurnedFraction of the width in the
        // direction it came from; the slots have already been swapped and the turn is not undone.
        if (turnDirection == 1 && dragOffset < kTurnedFraction * width)
            dragOffset = kTurnedFraction * width;
        else if (turnDirection == -1 && dragOffset > -kTurnedFraction * width)
            dragOffset = -kTurnedFraction * width;
        break;
    default:
        break;
    }
    // Only x follows the finger; y is read back and kept.
    if (following && m_HasMovingPage)
        if (const OrvaneEngine::RectTransformRef moving = PageRect(m_Moving))
            moving.set_anchoredPosition(OrvaneEngine::Vector2(dragOffset, moving.get_anchoredPosition().y));
}

// Switches to the neighbour while the old page is still sliding away. The swaps exchange the
// slots' pointers, not the booths, so the page uncovered by the drag already points at the object
// that becomes the current slot. The requested number is cleared because a neighbour is asked for
// by direction; an old search number would make the handler reject the reply.
void GUIBoothPanel::TurnPage(int direction)
{
    turnDirection = direction;
    SetStage(2);
    m_Front = 1 - m_Front;
    requestStage = 1;
    requestedBoothNumber = 0;
    BoothData& booths = Booths();
    // Asked before the slots rotate: the booth beside the old one is the new current booth, and
    // its reply refreshes the page now on top.
    if (direction == 1)
    {
        PrevBooth();
        // next <- current, current <- previous, previous <- the old next, emptied.
        std::swap(booths.nextSlot, booths.currentSlot);
        // With A, B, C as previous, current, next, the first swap gives A, C, B and this one C, A,
        // B. C is then emptied, leaving A current and B next.
        std::swap(booths.currentSlot, booths.previousSlot);
        booths.previousSlot->Clear();
    }
    else
    {
        NextBooth();
        // previous <- current, current <- next, next <- the old previous, emptied.
        std::swap(booths.previousSlot, booths.currentSlot);
        // With A, B, C as previous, current, next, the first swap gives B, A, C and this one B, C,
        // A. A is then emptied, leaving B previous and C current.
        std::swap(booths.currentSlot, booths.nextSlot);
        booths.nextSlot->Clear();
    }
}

void GUIBoothPanel::DragChangePageFinishEventCallback()
{
    // Keeps a new drag from starting while the page still moves; EndAnimation or Update switches
    // gestures on again.
    EnableDetector(false);
    // A release that moved no page (a tap, a vertical drag) has nothing to animate; left on, the
    // flag would spring the page of the next drag back while the finger still holds it.
    animating = m_HasMovingPage;
}

void GUIBoothPanel::ResetDragControlFlags()
{
    turnDirection = 0;
    following = false;
    dragOffset = 0.0f;
}

void GUIBoothPanel::EndAnimation(bool turned)
{
    animating = false;
    m_HasMovingPage = false;
    // After a turn the new front page is raised, so the old one can return to x 0 hidden beneath
    // it, ready for the next drag. Without a turn the order of the pages is already right.
    if (turned)
    {
        if (const OrvaneEngine::RectTransformRef front = PageRect(m_Front))
            front.SetAsLastSibling();
        if (const OrvaneEngine::RectTransformRef back = PageRect(1 - m_Front))
            back.set_anchoredPosition(OrvaneEngine::Vector2(0.0f, 0.0f));
    }
    EnableDetector(true);
    ResetDragControlFlags();
}

void GUIBoothPanel::Update()
{
    if (animating && m_HasMovingPage)
    {
        const OrvaneEngine::RectTransformRef moving = PageRect(m_Moving);
        // A page destroyed in the middle of its animation ends it at once, which also switches
        // gestures on again.
        if (!moving)
        {
            EndAnimation(false);
        }
        else
        {
            const float width = PageWidth();
            OrvaneEngine::Vector2 position = moving.get_anchoredPosition();
            // A turned page leaves on the side it was dragged to. Its target lies 50 units past
            // the finishing point, so it need not land exactly: at width 700 it heads for 800 or
            // -800 and is done beyond 750 on either side.
            if (turnDirection != 0)
            {
                position.x =
                    MathfEx::Spring(position.x, (width + 100.0f) * static_cast<float>(turnDirection), kSpringFraction);
                moving.set_anchoredPosition(position);
                if (std::fabs(position.x) > width + 50.0f)
                    EndAnimation(true);
            }
            else
            {
                // An unturned page springs back to the middle. Within half a unit it is set to
                // exactly 0, so no small offset remains.
                position.x = MathfEx::Spring(position.x, 0.0f, kSpringFraction);
                if (std::fabs(position.x) < 0.5f)
                {
                    position.x = 0.0f;
                    moving.set_anchoredPosition(position);
                    EndAnimation(false);
                }
                else
                    moving.set_anchoredPosition(position);
            }
        }
    }
    // Covers a release that moved no page: the finish callback switched gestures off, but no
    // animation will run to switch them on again.
    if (!DetectorEnabled() && (!m_HasMovingPage || !animating))
        EnableDetector(true);
}

int GUIBoothPanel::GetNumberOfCells(VqGUI::Scroller::RecyclingScroller&)
{
    return BoothData::GetFavoriteAmount();
}

float GUIBoothPanel::GetCellViewSize(VqGUI::Scroller::RecyclingScroller&, int)
{
    return kFavoriteCellWidth;
}

VqGUI::Scroller::ScrollerCellView* GUIBoothPanel::GetCellView(VqGUI::Scroller::RecyclingScroller& scroller,
                                                              int dataIndex, int)
{
    // The index is checked against the current number of favourites, as the list may have shrunk.
    // The scroller can supply a used cell, so ScrollCellIndex writes its name and number anew each
    // time.
    auto* templ = LivePart<MarketBoothStandItemCellView>(favoriteCellTemplate);
    if (templ == nullptr || dataIndex < 0 || dataIndex >= BoothData::GetFavoriteAmount())
        return nullptr;
    auto* cell = dynamic_cast<MarketBoothStandItemCellView*>(scroller.GetCellView(templ));
    if (cell != nullptr)
        cell->ScrollCellIndex(dataIndex);
    return cell;
}

MonoClass* GUIBoothPanel::Register(MonoImage* image)
{
    // The script method "ChangeBooth" is bound to ChangeBoothFromInput, not to the C++ ChangeBooth
    // that takes a number. The names are plain strings, so the compiler does not notice when one
    // stops matching.
    ManagedClassBuilder builder(image, kMarketNamespace, "GUIBoothPanel");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GUIBoothPanel>()
        .Method<&GUIBoothPanel::Awake>("Awake")
        .Method<&GUIBoothPanel::OnDestroy>("OnDestroy")
        .Method<&GUIBoothPanel::Update>("Update")
        .Method<&GUIBoothPanel::ChangeBoothFromInput>("ChangeBooth")
        .Method<&GUIBoothPanel::ShowBoothPanel>("ShowBoothPanel")
        .Method<&GUIBoothPanel::ClearAllFavorites>("ClearAllFavorites");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("favoriteScroller", "Component", ORVANE_SCRIPT_FIELD_OFFSET(GUIBoothPanel, favoriteScroller));
    fields.Engine("favoriteStrip", "Component", ORVANE_SCRIPT_FIELD_OFFSET(GUIBoothPanel, favoriteStrip));
    fields.Engine("favoriteCellTemplate", "Component", ORVANE_SCRIPT_FIELD_OFFSET(GUIBoothPanel, favoriteCellTemplate));
    fields.Engine("boothPanel", "Component", ORVANE_SCRIPT_FIELD_OFFSET(GUIBoothPanel, boothPanel));
    fields.Engine("changePanel", "Component", ORVANE_SCRIPT_FIELD_OFFSET(GUIBoothPanel, changePanel));
    fields.Class("numberInput", VqGUI::ItemGui::UIClass("InputField"),
                 ORVANE_SCRIPT_FIELD_OFFSET(GUIBoothPanel, numberInput));
    fields.Engine("pageArea", "Component", ORVANE_SCRIPT_FIELD_OFFSET(GUIBoothPanel, pageArea));
    fields.Engine("dragDetector", "Component", ORVANE_SCRIPT_FIELD_OFFSET(GUIBoothPanel, dragDetector));
    return builder;
}

// ---- GUIBoothDlg ----

uint32_t GUIBoothDlg::InitBoothNumber(const CppMsg::CppMsgStrInfo* info)
{
    if (info == nullptr || info->infos.empty())
        return 0;
    const std::vector<std::string> words = Network::StructMsg::SplitNameText(info->infos[0]);
    // The first text must be the keyword, in upper or lower case, followed by a number: keyword
    // and "12" give 12. A missing or different keyword, or a second word that is no number, gives
    // 0, which makes the panel start with the next-booth query. Further words are ignored.
    if (words.size() < 2 || strcasecmp(words[0].c_str(), kInitKeyword) != 0)
        return 0;
    return UnsignedOf(words[1]);
}

GUIBoothPanel* GUIBoothDlg::Panel() const
{
    return LivePart<GUIBoothPanel>(panel);
}

void GUIBoothDlg::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    if (GUIBoothPanel* p = Panel())
        p->Init(InitBoothNumber(info));
}

// Return and Leave both reset the panel. Reset only empties and hides, so running it twice for one
// visit changes nothing more.
void GUIBoothDlg::BtnReturnClick()
{
    ZQ::CloseTips();
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::GameMain, nullptr, AppLogic::EnumSubDlg::None, false);
    if (GUIBoothPanel* p = Panel())
        p->Reset();
}

void GUIBoothDlg::Leave()
{
    ZQ::CloseTips();
    if (GUIBoothPanel* p = Panel())
        p->Reset();
    GUIMarketBoothResultPanelCellView::swipeTipShown = false;
}

MonoClass* GUIBoothDlg::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kMarketNamespace, "GUIBoothDlg");
    builder.Parent(GUIBaseWindow::ClassIn(image)).CppType<GUIBoothDlg>();
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("panel", "Component", ORVANE_SCRIPT_FIELD_OFFSET(GUIBoothDlg, panel));
    return builder;
}

void RegisterMarketGuiClasses(MonoImage* image)
{
    // GUIBoothDlg is registered last, so finding it in the image means the others are there too. A
    // class added to this list must go before it for the check to hold.
    if (mono_class_from_name(image, kMarketNamespace, "GUIBoothDlg") != nullptr)
        return;
    VqGUI::ItemGui::RegisterItemGuiClasses(image);
    MarketPlayerSellItemCellView::Register(image);
    GUIMarketBoothResultPanelCellView::Register(image);
    MarketBoothStandItemCellView::Register(image);
    GUIBoothPanel::Register(image);
    GUIBoothDlg::Register(image);
}
} // namespace GameLogic::Market
