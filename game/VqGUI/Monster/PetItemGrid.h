// One pet cell: the pet's picture, star level and state badges. It turns touches into a long
// press, a release and a tap and reports them to its window; in the merge dialog it also marks
// the main and sub pets and greys out pets the chosen merge cannot use.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/Item/TouchRecogniser.h"
#include "game/VqGUI/Monster/PetMergeOwner.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"

#include <functional>
#include <memory>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
}

namespace VqGUI::Monster
{
class PetItemGrid : public OrvaneEngine::MonoBehaviour,
                    public OrvaneEngine::EventSystems::IPointerDownHandler,
                    public OrvaneEngine::EventSystems::IPointerUpHandler,
                    public OrvaneEngine::EventSystems::IPointerClickHandler
{
public:
    enum class ePetItemEvenType : int
    {
        Press = 0,
        Release = 1,
        Click = 2,
    };
    using PetItemCallBack = std::function<void(int index, ePetItemEvenType event)>;

    void Start() {}
    void Init() {}
    void CheckState() {}
    void ClearImg();
    void FlushNone();
    void SetSelectState(bool selected);
    // The merge dialog's fill.
    void FlushItem(const std::shared_ptr<GameLogic::Item>& pet, int position, PetItemCallBack callback,
                   eMergeFlushState state, PetMergeOwner* mergeOwner);
    // The pet package window's fill (its flush state is only kept).
    void FlushItem(const std::shared_ptr<GameLogic::Item>& pet, int position, PetItemCallBack callback,
                   int packageFlushState);
    // The item windows' pet package; no pet empties the cell.
    void FlushItemNew(const std::shared_ptr<GameLogic::Item>& pet, int position, PetItemCallBack callback);

    void OnPointerDown(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerUp(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void OnPointerClick(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    void Update();

    bool get_m_bMainItem() const { return m_bMainItem; }
    void set_m_bMainItem(bool value) { m_bMainItem = value; }
    bool get_m_bSubItem() const { return m_bSubItem; }
    void set_m_bSubItem(bool value) { m_bSubItem = value; }

    static MonoClass* Register(MonoImage* image);

    // ---- Parts, wired on the prefab ----
    ScriptRef<MonoObject> selectedFrame;
    ScriptRef<MonoObject> normalFrame;
    ScriptRef<MonoObject> picture;
    ScriptRef<MonoObject> rankBadge;
    ScriptRef<MonoObject> starBackground;
    ScriptRef<MonoObject> starText;
    ScriptRef<MonoObject> labelBackground;
    ScriptRef<MonoObject> labelText;
    ScriptRef<MonoObject> unusableMask;
    ScriptRef<MonoObject> feedMarker;
    ScriptRef<MonoObject> soulBadge;

    PetItemCallBack callback;
    int index = 0;
    std::shared_ptr<GameLogic::Item> item;
    PetMergeOwner* owner = nullptr;
    int flushState = 0;
    ItemGui::TouchRecogniser touch;
    bool unusable = false;
    bool labelled = false;
    bool m_bMainItem = false;
    bool m_bSubItem = false;

private:
    void FillCommon(const std::shared_ptr<GameLogic::Item>& pet, int position, PetItemCallBack report);
    void FillPackage();
};
} // namespace VqGUI::Monster
