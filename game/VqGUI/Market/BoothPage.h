// One page of the booth browser: the booth's number, owner and favourite mark over a two-column
// grid of the items on sale, a not-found state for a searched number without a booth, and the
// owner's menu (private chat, details). Each item cell shows the item's name and its price in
// money or emoney, red when the hero cannot afford it.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Color.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Vector2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
namespace Market
{
class Booth;
}
} // namespace GameLogic

namespace GameLogic::Market
{
class MarketPlayerSellItemCellView : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr OrvaneEngine::Color kNormalColor = OrvaneEngine::Color(1.0f, 1.0f, 1.0f, 0.7f);
    static constexpr OrvaneEngine::Color kWarningColor = OrvaneEngine::Color(1.0f, 0.0f, 0.0f, 0.7f);

    void SetData(const Booth& booth, int position);
    void SetNullItem();
    // The item grid's click (kind 1) and the info button (kind 2).
    void OnItemImageClicked();
    void OnItemInfoClicked();
    void OnClicked(int kind);
    const std::shared_ptr<Item>& GetItemInfo() const { return item; }

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> firstPart, nameLabel, emoneyIcon, moneyIcon, priceLabel, itemGrid;
    std::shared_ptr<Item> item;
};

class GUIMarketBoothResultPanelCellView : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kItemCellPrefab = "group/gui/market/MarketPlayerSellItemCell.prefab";
    // The chat dialog's private-chat start: the partner's name after the prefix, then two fixed
    // strings.
    static constexpr const char* kPrivateChatPrefix = "private:";
    static constexpr const char* kPrivateChatSecond = "market";
    static constexpr const char* kPrivateChatThird = "0";
    static constexpr int kSwipeTipText = 20054;

    void Awake();
    void Update();

    uint32_t get_BoothId() const;
    const Booth* GetData() const { return booth; }
    std::string get_BoothIDText() const;
    void set_BoothIDText(const std::string& text);

    MarketPlayerSellItemCellView* GetCell(int position);
    void ClearCells();
    void SetData(const Booth* shown);
    void FlushRemoteBothInfo(const Booth* shown, uint32_t searchedNumber);
    void Reset();
    void CheckBoothIdIsFavorite();
    void SetFavoriteStatus(bool favourite);
    void SwitchFavoriteStat();
    void OnShowChangePanel();
    void ShowOwnerPopMenu();
    void HideOwnerMenu();
    // A press at a screen point: outside the shown owner menu it closes the menu.
    void OnScreenPress(const OrvaneEngine::Vector2& point);
    void PrivateChatWithOwner();
    void CheckPlayerInfo();
    void OnBoothContentScrollViewValueChangeEvent(const OrvaneEngine::Vector2& position);
    static void ShowSwipeTip();
    std::shared_ptr<Item> FindItem(uint32_t itemId) const;
    // The cells made so far (shown or hidden), in position order.
    size_t CellCount() const { return cells.size(); }

    static MonoClass* Register(MonoImage* image);

    // Once per visit of the market dialog; the dialog clears it when left.
    static bool swipeTipShown;

    std::function<void()> showNumberSearch;
    std::function<void()> favoriteSwitched;

    ScriptRef<MonoObject> ownerMenu, content, placeholder, numberLabel, itemGrid, viewport, ownerLabel;
    ScriptRef<MonoObject> notFavorite1, notFavorite2, favorite1, favorite2, notFound, notFoundLabel;
    const Booth* booth = nullptr;
    OrvaneEngine::ObjectRef<> cellPrefab;
    std::vector<ScriptRef<MonoObject>> cells;

private:
    void FitCells();
    int m_MenuOpenedFrame = -1;
};
} // namespace GameLogic::Market
