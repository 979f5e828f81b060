#include "game/VqGUI/Market/BoothPage.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/GameLogic/ChatMarkupScan.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/Market/BoothData.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/MessageName.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/VqGUI/Chat/GUIChatArray.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Item/WndItemGrid.h"
#include "game/VqGUI/Market/MarketScripts.h"
#include "game/VqGUI/Monster/PetWindowParts.h"
#include "scripting-api/Input.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/GridLayoutGroup.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace GameLogic::Market
{
using VqGUI::ItemGui::IsShown;
using VqGUI::ItemGui::LivePart;
using VqGUI::ItemGui::PartRect;
using VqGUI::ItemGui::PartText;
using VqGUI::ItemGui::SetPartText;
using VqGUI::ItemGui::SetShown;

namespace
{
GameLogic::HeroData& MarketHero()
{
    return Singleton<GameLogic::GameManager>::Instance()->GetHeroData();
}

// An owner's name as the page shows it and hands it on: another player's text, so no tag of
// the text widgets or the chat opens from it.
std::string PlainName(const std::string& name)
{
    std::string plain;
    ChatMarkup::AppendNeutralised(plain, name);
    return plain;
}
} // namespace

// ---- MarketPlayerSellItemCellView ----

void MarketPlayerSellItemCellView::SetData(const Booth& booth, int position)
{
    const std::shared_ptr<Item> shown = booth.GetItemByIndex(position);
    if (!shown)
        return;
    SetPartText(nameLabel, shown->GetMonsterName());
    const GameLogic::HeroData& hero = MarketHero();
    const bool inEmoney = shown->BoothEPrice > 0;
    const uint32_t price = inEmoney ? shown->BoothEPrice : shown->BoothSellPrice;
    const uint32_t purse = inEmoney ? hero.m_EMoney : hero.m_Money;
    SetPartText(priceLabel, std::to_string(price));
    SetShown(emoneyIcon, inEmoney);
    SetShown(moneyIcon, !inEmoney);
    if (auto* label = LivePart<OrvaneEngine::UI::Text>(priceLabel))
        label->set_color(purse < price ? kWarningColor : kNormalColor);
    if (item && item->Id() == shown->Id())
    {
        item = shown;
        return;
    }
    item = shown;
    if (auto* grid = LivePart<VqGUI::ItemGui::WndItemGrid>(itemGrid))
    {
        MarketPlayerSellItemCellView* self = this;
        grid->FlushItem(shown, position,
                        [self](int, VqGUI::ItemGui::WndItemGrid*)
                        {
                            if (OrvaneEngine::UI::AliveScript(self))
                                self->OnItemImageClicked();
                        });
    }
}

void MarketPlayerSellItemCellView::SetNullItem()
{
    for (const ScriptRef<MonoObject>* part : {&firstPart, &nameLabel, &emoneyIcon, &moneyIcon, &priceLabel})
        SetShown(*part, false);
}

void MarketPlayerSellItemCellView::OnItemImageClicked()
{
    OnClicked(1);
}

void MarketPlayerSellItemCellView::OnItemInfoClicked()
{
    OnClicked(2);
}

void MarketPlayerSellItemCellView::OnClicked(int kind)
{
    MessageHelper::Broadcast<std::shared_ptr<Item>, int>(MessageName::MarketSaleItemClicked, item, kind);
}

MonoClass* MarketPlayerSellItemCellView::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kMarketNamespace, "MarketPlayerSellItemCellView");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<MarketPlayerSellItemCellView>()
        .Method<&MarketPlayerSellItemCellView::OnItemInfoClicked>("OnItemInfoClicked");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("firstPart", "Component", ORVANE_SCRIPT_FIELD_OFFSET(MarketPlayerSellItemCellView, firstPart));
    fields.Class("nameLabel", VqGUI::ItemGui::UITextClass(),
                 ORVANE_SCRIPT_FIELD_OFFSET(MarketPlayerSellItemCellView, nameLabel));
    fields.Engine("emoneyIcon", "Component", ORVANE_SCRIPT_FIELD_OFFSET(MarketPlayerSellItemCellView, emoneyIcon));
    fields.Engine("moneyIcon", "Component", ORVANE_SCRIPT_FIELD_OFFSET(MarketPlayerSellItemCellView, moneyIcon));
    fields.Class("priceLabel", VqGUI::ItemGui::UITextClass(),
                 ORVANE_SCRIPT_FIELD_OFFSET(MarketPlayerSellItemCellView, priceLabel));
    fields.Engine("itemGrid", "Component", ORVANE_SCRIPT_FIELD_OFFSET(MarketPlayerSellItemCellView, itemGrid));
    return builder;
}

// ---- GUIMarketBoothResultPanelCellView ----

bool GUIMarketBoothResultPanelCellView::swipeTipShown = false;

void GUIMarketBoothResultPanelCellView::Awake()
{
    FitCells();
}

void GUIMarketBoothResultPanelCellView::FitCells()
{
    auto* grid = LivePart<OrvaneEngine::UI::GridLayoutGroup>(itemGrid);
    const OrvaneEngine::RectTransformRef view = PartRect(viewport);
    if (grid == nullptr || !view)
        return;
    const ScriptRef<OrvaneEngine::RectOffset>& padding = grid->get_padding();
    const float right = padding ? static_cast<float>(padding->get_right()) : 0.0f;
    const float width = view.get_rect().m_Width / 2.0f - right - grid->get_spacing().x;
    grid->set_cellSize(OrvaneEngine::Vector2(width, grid->get_cellSize().y));
}

void GUIMarketBoothResultPanelCellView::Update()
{
    using OrvaneEngine::Input;
    // The touch that opened the menu ends in the frame it opened in: it is no tap elsewhere.
    if (OrvaneEngine::Time::get_frameCount() == m_MenuOpenedFrame)
        return;
    if (Input::GetMouseButtonDown(0))
    {
        const OrvaneEngine::Vector3 mouse = Input::get_mousePosition();
        OnScreenPress(OrvaneEngine::Vector2(mouse.x, mouse.y));
    }
    else if (Input::get_touchCount() > 0)
    {
        const OrvaneEngine::Touch touch = Input::GetTouch(0);
        if (touch.phase == 1 || touch.phase == 3)
            OnScreenPress(touch.position);
    }
}

void GUIMarketBoothResultPanelCellView::OnScreenPress(const OrvaneEngine::Vector2& point)
{
    const OrvaneEngine::GameObjectRef menu = VqGUI::ItemGui::PartObject(ownerMenu);
    if (menu && menu.get_activeInHierarchy() &&
        !OrvaneEngine::RectTransformUtility::RectangleContainsScreenPoint(PartRect(ownerMenu), point, nullptr))
        HideOwnerMenu();
}

uint32_t GUIMarketBoothResultPanelCellView::get_BoothId() const
{
    return booth != nullptr ? booth->GetID() : 0;
}

std::string GUIMarketBoothResultPanelCellView::get_BoothIDText() const
{
    return PartText(numberLabel);
}

void GUIMarketBoothResultPanelCellView::set_BoothIDText(const std::string& text)
{
    SetPartText(numberLabel, text);
}

MarketPlayerSellItemCellView* GUIMarketBoothResultPanelCellView::GetCell(int position)
{
    if (position < 0)
        return nullptr;
    if (static_cast<size_t>(position) < cells.size())
    {
        if (auto* cell = LivePart<MarketPlayerSellItemCellView>(cells[static_cast<size_t>(position)]))
        {
            VqGUI::ItemGui::SetOwnShown(cell, true);
            return cell;
        }
    }
    if (!cellPrefab)
        cellPrefab = ResManager::LoadAsset<OrvaneEngine::Object>(kItemCellPrefab);
    return VqGUI::Monster::CellAt<MarketPlayerSellItemCellView>(cells, static_cast<size_t>(position), cellPrefab,
                                                                itemGrid);
}

void GUIMarketBoothResultPanelCellView::ClearCells()
{
    VqGUI::Monster::HideCells(cells);
}

void GUIMarketBoothResultPanelCellView::SetData(const Booth* shown)
{
    booth = shown;
    if (shown == nullptr)
    {
        ClearCells();
        return;
    }
    FitCells();
    for (int i = 0; i < shown->GetItemAmount(); ++i)
    {
        MarketPlayerSellItemCellView* cell = GetCell(i);
        if (cell == nullptr)
            break; // no prefab: the items beyond the cells there are stay unshown
        cell->SetData(*shown, i);
    }
}

void GUIMarketBoothResultPanelCellView::FlushRemoteBothInfo(const Booth* shown, uint32_t searchedNumber)
{
    booth = shown;
    if (shown == nullptr)
        return;
    if (shown->GetID() != 0)
    {
        if (!IsShown(content))
            SetShown(content, true);
        if (IsShown(placeholder))
            SetShown(placeholder, false);
        SetShown(notFound, false);
        set_BoothIDText(std::to_string(shown->GetID()));
        SetPartText(ownerLabel, PlainName(shown->GetName()));
        ClearCells();
        CheckBoothIdIsFavorite();
    }
    else if (searchedNumber == 0)
    {
        Reset();
    }
    else
    {
        SetShown(content, false);
        SetShown(placeholder, false);
        SetShown(notFound, true);
        SetPartText(notFoundLabel, std::to_string(searchedNumber));
        ClearCells();
    }
}

void GUIMarketBoothResultPanelCellView::Reset()
{
    booth = nullptr;
    ClearCells();
    SetShown(content, false);
    SetShown(placeholder, true);
    SetShown(notFound, false);
}

void GUIMarketBoothResultPanelCellView::CheckBoothIdIsFavorite()
{
    const uint32_t number = get_BoothId();
    SetFavoriteStatus(number != 0 && BoothData::CheckFavorite(number));
}

void GUIMarketBoothResultPanelCellView::SetFavoriteStatus(bool favourite)
{
    SetShown(notFavorite1, !favourite);
    SetShown(notFavorite2, !favourite);
    SetShown(favorite1, favourite);
    SetShown(favorite2, favourite);
}

void GUIMarketBoothResultPanelCellView::SwitchFavoriteStat()
{
    const uint32_t number = get_BoothId();
    if (number == 0)
        return;
    SetFavoriteStatus(BoothData::SwitchFavorite(number));
    if (favoriteSwitched)
        favoriteSwitched();
}

void GUIMarketBoothResultPanelCellView::OnShowChangePanel()
{
    if (showNumberSearch)
        showNumberSearch();
}

void GUIMarketBoothResultPanelCellView::ShowOwnerPopMenu()
{
    if (!IsShown(ownerMenu))
    {
        SetShown(ownerMenu, true);
        m_MenuOpenedFrame = OrvaneEngine::Time::get_frameCount();
    }
}

void GUIMarketBoothResultPanelCellView::HideOwnerMenu()
{
    if (IsShown(ownerMenu))
        SetShown(ownerMenu, false);
}

void GUIMarketBoothResultPanelCellView::PrivateChatWithOwner()
{
    const std::string owner = PartText(ownerLabel);
    if (owner.empty())
        return;
    CppMsg::CppMsgStrInfo info;
    info.infos.push_back(std::string(VqGUI::Chat::kArgPrivateChat) + " " + VqGUI::Chat::kArgOn + " " + owner);
    info.infos.push_back(std::string(VqGUI::Chat::kArgFromSocial) + " off");
    info.infos.push_back(std::string(VqGUI::Chat::kArgFromBooth) + " " + VqGUI::Chat::kArgOn);
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::Chat, &info, AppLogic::EnumSubDlg::Market, false);
}

void GUIMarketBoothResultPanelCellView::CheckPlayerInfo()
{
    MarketHero().GetDummy().Id = 0;
    // The name the server sent, not the page's neutralised copy.
    Network::StructMsg::MsgName::QueryChaterDetaiInfo(booth != nullptr ? booth->GetName() : PartText(ownerLabel));
}

void GUIMarketBoothResultPanelCellView::OnBoothContentScrollViewValueChangeEvent(const OrvaneEngine::Vector2& position)
{
    const OrvaneEngine::GameObjectRef shown = VqGUI::ItemGui::PartObject(content);
    if (shown && shown.get_activeInHierarchy() && position.y < 0.01f)
        ShowSwipeTip();
}

void GUIMarketBoothResultPanelCellView::ShowSwipeTip()
{
    if (swipeTipShown)
        return;
    swipeTipShown = true;
    ZQ::ShowTip(ZQ::GET_STR(kSwipeTipText));
}

std::shared_ptr<Item> GUIMarketBoothResultPanelCellView::FindItem(uint32_t itemId) const
{
    for (const ScriptRef<MonoObject>& part : cells)
        if (auto* cell = LivePart<MarketPlayerSellItemCellView>(part))
            if (cell->item && cell->item->Id() == itemId)
                return cell->item;
    return nullptr;
}

MonoClass* GUIMarketBoothResultPanelCellView::Register(MonoImage* image)
{
    using Page = GUIMarketBoothResultPanelCellView;
    ManagedClassBuilder builder(image, kMarketNamespace, "GUIMarketBoothResultPanelCellView");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<Page>()
        .Method<&Page::Awake>("Awake")
        .Method<&Page::Update>("Update")
        .Method<&Page::SwitchFavoriteStat>("SwitchFavoriteStat")
        .Method<&Page::OnShowChangePanel>("OnShowChangePanel")
        .Method<&Page::ShowOwnerPopMenu>("ShowOwnerPopMenu")
        .Method<&Page::PrivateChatWithOwner>("PrivateChatWithOwner")
        .Method<&Page::CheckPlayerInfo>("CheckPlayerInfo");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("ownerMenu", "Component", ORVANE_SCRIPT_FIELD_OFFSET(Page, ownerMenu));
    fields.Engine("content", "Component", ORVANE_SCRIPT_FIELD_OFFSET(Page, content));
    fields.Engine("placeholder", "Component", ORVANE_SCRIPT_FIELD_OFFSET(Page, placeholder));
    fields.Class("numberLabel", VqGUI::ItemGui::UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(Page, numberLabel));
    fields.Class("itemGrid", VqGUI::ItemGui::UIClass("GridLayoutGroup"), ORVANE_SCRIPT_FIELD_OFFSET(Page, itemGrid));
    fields.Engine("viewport", "Component", ORVANE_SCRIPT_FIELD_OFFSET(Page, viewport));
    fields.Class("ownerLabel", VqGUI::ItemGui::UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(Page, ownerLabel));
    fields.Engine("notFavorite1", "Component", ORVANE_SCRIPT_FIELD_OFFSET(Page, notFavorite1));
    fields.Engine("notFavorite2", "Component", ORVANE_SCRIPT_FIELD_OFFSET(Page, notFavorite2));
    fields.Engine("favorite1", "Component", ORVANE_SCRIPT_FIELD_OFFSET(Page, favorite1));
    fields.Engine("favorite2", "Component", ORVANE_SCRIPT_FIELD_OFFSET(Page, favorite2));
    fields.Engine("notFound", "Component", ORVANE_SCRIPT_FIELD_OFFSET(Page, notFound));
    fields.Class("notFoundLabel", VqGUI::ItemGui::UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(Page, notFoundLabel));
    return builder;
}
} // namespace GameLogic::Market
