// The chat's vertical message list over a scroll view: items stacked from the top with a gap,
// the content grown to hold them. Many items can be handed over as deferred entries; only as
// many as fill the visible area are made at first, the rest a batch at a time when the player
// pulls the list past its end. Item objects come from a pool or from a prefab.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Vector2.h"

#include <any>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class ScrollRect;
}
namespace OrvaneEngine::EventSystems
{
class PointerEventData;
}

namespace VqGUI::Chat
{
// Makes one item from its data.
using ActionScrollView = std::function<OrvaneEngine::RectTransformRef(const std::any& data)>;

class ZqScrollViewList : public OrvaneEngine::MonoBehaviour
{
public:
    enum DisplayPositionType : int
    {
        // The last entries first, scrolled to the bottom; earlier ones load past the top.
        Bottom = 0,
        // The first entries first, scrolled to the top; later ones load past the bottom.
        Top = 1,
    };
    struct CachItemData
    {
        ActionScrollView create;
        std::any data;
    };

    void Awake();
    void OnDestroy();
    void Update();

    void AddItem(const OrvaneEngine::RectTransformRef& item, DisplayPositionType type);
    void AddItemAsyc(ActionScrollView create, std::any data, DisplayPositionType type);
    // A pooled item (whatever its prefab), else a new one of the prefab under the content.
    OrvaneEngine::RectTransformRef GetItemObj(const std::string& prefabName);
    void DeleteAll();
    void Clear();
    void ResetScrollContentSize();
    void OnEndDrag(OrvaneEngine::EventSystems::PointerEventData& eventData);
    void ScrollRectValueChange(OrvaneEngine::Vector2 position);

    void SetScrollRect(OrvaneEngine::UI::ScrollRect* scrollRect);
    OrvaneEngine::UI::ScrollRect* GetScrollRect() const;
    float Gap = 0.0f;
    std::function<void(OrvaneEngine::Vector2)> ValueChanged;
    std::function<void(OrvaneEngine::EventSystems::PointerEventData&)> EndDrag;

    const std::vector<OrvaneEngine::RectTransformRef>& Items() const { return m_Items; }
    size_t WaitCount() const { return m_WaitList.size(); }
    size_t PoolCount() const { return m_Pool.size(); }
    DisplayPositionType PositionType() const { return m_PositionType; }
    int BatchSize() const { return m_BatchSize; }

    static MonoClass* Register(MonoImage* image);

private:
    void AdjustScrollContent();
    void ApplyContentSize(float total);
    void RefreshWaitItem();
    float TotalHeight() const;

    // The view's event holds a plain target, not this script object: a script target would be
    // held by the view the list holds, and neither would ever go.
    struct ValueListener
    {
        ZqScrollViewList* owner = nullptr;
        void On(OrvaneEngine::Vector2 position) { owner->ScrollRectValueChange(position); }
    };
    ValueListener m_ValueListener{this};
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::ScrollRect> m_ScrollRect;
    std::vector<OrvaneEngine::RectTransformRef> m_Pool;
    std::vector<OrvaneEngine::RectTransformRef> m_Items;
    std::deque<CachItemData> m_WaitList;
    DisplayPositionType m_PositionType = Bottom;
    int m_BatchSize = 0;
    bool m_RefreshPending = false;
    bool m_LoadArmed = true;
    OrvaneEngine::Vector2 m_ScrollContentSize;
};

// Snaps a horizontally dragged row of equally spaced pages to the page nearest a reference
// point and reports the page on release.
class MainPanelPageScrollView : public OrvaneEngine::MonoBehaviour
{
public:
    void Start();
    void Update();
    void LerpToPanel(int x);
    void ChangeToPanel(int index);
    void StartDrag() { m_Dragging = true; }
    void EndDrag();

    OrvaneEngine::RectTransformRef Container;
    std::vector<OrvaneEngine::GameObjectRef> Pages;
    OrvaneEngine::GameObjectRef Reference;
    std::function<void(int)> PageChanged;
    int NearestPage() const { return m_Nearest; }
    int PageDistance() const { return m_PageDistance; }

    static MonoClass* Register(MonoImage* image);

private:
    std::vector<float> m_Distances;
    int m_PageDistance = 0;
    int m_Nearest = 0;
    bool m_Dragging = false;
};
} // namespace VqGUI::Chat
