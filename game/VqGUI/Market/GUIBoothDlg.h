// The market dialog: the player leafs through the game's numbered booths like the pages of a
// book. The page on top shows one booth; dragging it sideways turns to the previous or next
// booth; a number search jumps to a booth; a strip at the bottom lists the favourite booths.
// Everything shown arrives from the game server as event-bus events; the panel asks for the
// booth on show first, then its next and previous neighbours, one request at a time.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"
#include "game/VqGUI/Scroller/ScrollerCellView.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct MonoImage;
struct MonoClass;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgName;
class CppMsgItemInfoEx;
} // namespace Behaviours
} // namespace CppMsg

namespace GameLogic
{
class Item;
}

namespace GameLogic::Market
{
class Booth;
class BoothData;
class GUIMarketBoothResultPanelCellView;

class MarketBoothStandItemCellView : public VqGUI::Scroller::ScrollerCellView
{
public:
    static constexpr const char* kNamePrefix = "Favorite";

    void ScrollCellIndex(int position);
    void SetData(int position);
    void OnClicked();
    uint32_t Number() const { return number; }

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> numberLabel;
    uint32_t number = 0;
};

class GUIBoothPanel : public OrvaneEngine::MonoBehaviour, public VqGUI::Scroller::IScrollerDelegate
{
public:
    static constexpr const char* kPagePrefab = "group/gui/market/GUIMarketBoothResultPanel.prefab";
    static constexpr const char* kPageNamePrefix = "BoothPage";
    static constexpr int kSearchRangeText = 20055;
    static constexpr int kClearFavoritesText = 20052;
    static constexpr int kItemInfoText = 20053;
    static constexpr float kAnchorFraction = 0.1f;
    static constexpr float kTurnFraction = 0.05f;
    static constexpr float kTurnedFraction = 0.1f;
    static constexpr float kSpringFraction = 0.15f;
    static constexpr int kInputLimit = 2;
    static constexpr float kFavoriteCellWidth = 120.0f;

    void Awake();
    void OnDestroy();
    void Update();

    void Init(uint32_t boothNumber);
    void Reset();
    void ShowBoothPanel();
    void ShowChangePanel();
    std::string get_BoothIdSearchTarget() const;
    void set_BoothIdSearchTarget(const std::string& text);
    // The search's confirm button.
    void ChangeBoothFromInput();
    void ChangeBooth(uint32_t number);
    void SendRequestRemoteBooth(uint32_t number);
    void PrevBooth();
    void NextBooth();
    void FlushFavoritePanel();
    void AdjustAnchorsForFavoritePanelShow(bool show);
    void FlushItems();
    // The clear button: asks first.
    void ClearAllFavorites();

    // ---- Events ----
    void MarketBoothItemClickHandler(std::shared_ptr<GameLogic::Item> item, int kind);
    void MarketBoothChangeHandler(uint32_t number);
    void MarketBoothNameUpdateHandler(std::shared_ptr<CppMsg::CppMsgName> record);
    void MarketBoothItemUpdateHandler(std::shared_ptr<CppMsg::CppMsgItemInfoEx> record);
    void MarketBoothTvrAttrReceivedHandler(bool inCurrentBooth);

    // ---- Page turning (the drag detector's callbacks) ----
    void DragBegin();
    void DragChangePageEventCallback(const OrvaneEngine::Vector2& delta);
    void DragChangePageFinishEventCallback();
    void ResetDragControlFlags();

    // ---- The favourites strip ----
    int GetNumberOfCells(VqGUI::Scroller::RecyclingScroller& scroller) override;
    float GetCellViewSize(VqGUI::Scroller::RecyclingScroller& scroller, int dataIndex) override;
    VqGUI::Scroller::ScrollerCellView* GetCellView(VqGUI::Scroller::RecyclingScroller& scroller, int dataIndex,
                                                   int cellIndex) override;

    GUIMarketBoothResultPanelCellView* FrontPage() const;
    GUIMarketBoothResultPanelCellView* BackPage() const;
    int RequestStage() const { return requestStage; }
    uint32_t RequestedBoothNumber() const { return requestedBoothNumber; }
    int TurnDirection() const { return turnDirection; }
    bool IsAnimating() const { return animating; }
    float DragOffset() const { return dragOffset; }
    bool IsFollowing() const { return following; }

    static MonoClass* Register(MonoImage* image);

    // ---- Parts ----
    ScriptRef<MonoObject> favoriteScroller, favoriteStrip, favoriteCellTemplate;
    ScriptRef<MonoObject> boothPanel, changePanel, numberInput, pageArea, dragDetector;

private:
    BoothData& Booths() const;
    float PageWidth() const;
    void InitBoothScrollPanel();
    void SetStage(int stage);
    void TurnPage(int direction);
    void EndAnimation(bool turned);
    void EnableDetector(bool enabled);
    bool DetectorEnabled() const;
    OrvaneEngine::RectTransformRef PageRect(int index) const;

    std::array<ScriptRef<MonoObject>, 2> m_Pages;
    int m_Front = 1;  // the page entry on top
    int m_Moving = 1; // the page entry following the finger, while m_HasMovingPage
    OrvaneEngine::ObjectRef<> m_PagePrefab;
    bool m_HasMovingPage = false;
    bool animating = false;
    int turnDirection = 0;
    float dragOffset = 0.0f;
    bool following = false;
    int requestStage = 0;
    uint32_t requestedBoothNumber = 0;
    int dragStage = 0;
    int previousDragStage = 0;
    bool m_DetectorEnabled = true;
};

class GUIBoothDlg : public GUIBaseWindow
{
public:
    // "booth 12" opens the market at booth 12.
    static constexpr const char* kInitKeyword = "booth";

    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Flush() override {}
    void BtnReturnClick() override;
    void Leave() override;
    GUIBoothPanel* Panel() const;
    // The booth number an init string asks for; 0 when it asks for none.
    static uint32_t InitBoothNumber(const CppMsg::CppMsgStrInfo* info);

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> panel;
};
} // namespace GameLogic::Market
