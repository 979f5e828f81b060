// One item cell: the item's icon, its stack count, the stored value of an experience crystal,
// the level badge of equipment, the expiry mark and the selection mark. The cell tells a long
// press, a release and a tap apart and reports them to its window; a tap also reaches the
// plain tap callback at once.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/Item/TouchRecogniser.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
}

namespace VqGUI::ItemGui
{
class WndItemGrid : public OrvaneEngine::MonoBehaviour,
                    public OrvaneEngine::EventSystems::IPointerDownHandler,
                    public OrvaneEngine::EventSystems::IPointerUpHandler,
                    public OrvaneEngine::EventSystems::IPointerClickHandler
{
public:
    enum class eItemEvenType : int
    {
        LongPress = 0,
        Release = 1,
        Tap = 2,
    };
    using WndItemCallBack = std::function<void(int index, WndItemGrid* cell)>;
    using WndItemCallBackEx = std::function<void(int index, WndItemGrid* cell, eItemEvenType kind)>;

    // The level badge of refined equipment.
    static constexpr const char* kLevelBadgeFormat = "+{0}";
    static constexpr float kExpiryRefreshSeconds = 1.0f;

    void FlushItem(const std::shared_ptr<GameLogic::Item>& item, int index, WndItemCallBackEx callback);
    void FlushItem(const std::shared_ptr<GameLogic::Item>& item, int index, WndItemCallBack callback);
    void FlushItem(const std::shared_ptr<GameLogic::Item>& item, int index);
    // The stack count a cell shows of an item; empty for no count.
    static std::string CountText(const GameLogic::Item& item);
    void SetSelect(bool selected);
    void Clear();
    void FlushTime();
    int get_Index() const { return index; }
    const std::shared_ptr<GameLogic::Item>& GetItem() const { return item; }

    void OnPointerDown(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerClick(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void Update();

    static MonoClass* Register(MonoImage* image);

    // ---- Parts, wired on the prefab ----
    ScriptRef<MonoObject> selectMark;
    ScriptRef<MonoObject> emptyImage;
    ScriptRef<MonoObject> frame;
    ScriptRef<MonoObject> icon;
    ScriptRef<MonoObject> amountBadge;
    ScriptRef<MonoObject> amountText;
    ScriptRef<MonoObject> crystalText;
    ScriptRef<MonoObject> levelText;
    ScriptRef<MonoObject> expiredMark;

    WndItemCallBack callBack;
    WndItemCallBackEx callBackEx;
    std::shared_ptr<GameLogic::Item> item;
    int index = 0;
    TouchRecogniser touch;
    float timeAcc = 0.0f;

private:
    void Fill(const std::shared_ptr<GameLogic::Item>& shown, int position);
};
} // namespace VqGUI::ItemGui
