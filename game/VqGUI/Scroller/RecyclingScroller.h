// A list over a scroll view that makes views only for the cells in sight. Its controller says
// how many cells there are, how long each is along the scroll axis and fills a view for a
// cell; views leaving the sight go to a pool per prefab, and the controller's next request
// for a view of that prefab takes one back instead of making a new one.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <functional>
#include <map>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class ScrollRect;
}

namespace VqGUI::Scroller
{
class RecyclingScroller;
class ScrollerCellView;

class IScrollerDelegate
{
public:
    virtual ~IScrollerDelegate() = default;
    virtual int GetNumberOfCells(RecyclingScroller& scroller) = 0;
    // Along the scroll axis, in the content's units.
    virtual float GetCellViewSize(RecyclingScroller& scroller, int dataIndex) = 0;
    // A view for the cell, normally from scroller.GetCellView(prefab), filled with its data.
    virtual ScrollerCellView* GetCellView(RecyclingScroller& scroller, int dataIndex, int cellIndex) = 0;
};

class RecyclingScroller : public OrvaneEngine::MonoBehaviour
{
public:
    enum class Direction
    {
        Vertical,
        Horizontal,
    };

    void Awake();
    void LateUpdate();

    // Not owned: a controller that goes away first sets none here.
    void SetDelegate(IScrollerDelegate* controller) { m_Delegate = controller; }
    // The scroll view moving the content; none: the one on this object.
    void SetScrollRect(OrvaneEngine::UI::ScrollRect* scrollRect);
    void set_scrollDirection(Direction direction) { m_Direction = direction; }
    void set_spacing(float spacing) { m_Spacing = spacing; }
    float get_spacing() const { return m_Spacing; }
    // The scroll view moving the content, or null.
    OrvaneEngine::UI::ScrollRect* get_ScrollRect() const { return ScrollView(); }
    // Set: the list reloads at its next late update (a controller that became the list's
    // source while the list was not yet laid out).
    void set_ReloadOnNextUpdate(bool reload) { m_ReloadPending = reload; }
    bool get_ReloadOnNextUpdate() const { return m_ReloadPending; }
    std::function<void(RecyclingScroller& scroller, float position)> scrollerScrolled;

    // A pooled view made from the prefab, else a new copy of it under the content.
    ScrollerCellView* GetCellView(ScrollerCellView* prefab);
    // Asks the controller again for everything; the position is kept where it still fits.
    void ReloadData();
    // Brings the cell's start to the top (or left) of the view, as far as the content allows.
    void JumpToDataIndex(int dataIndex);
    // Asks every visible view to show its data again.
    void RefreshActiveCellViews();

    int get_NumberOfCells() const { return static_cast<int>(m_Sizes.size()); }
    float get_ScrollPosition() const;
    float get_ScrollSize() const;
    // The view showing the cell, if it is in sight.
    ScrollerCellView* GetCellViewAtDataIndex(int dataIndex) const;
    int ActiveViewCount() const { return static_cast<int>(m_Active.size()); }
    int CreatedViewCount() const { return m_Created; }

    static MonoClass* Register(MonoImage* image);

private:
    OrvaneEngine::UI::ScrollRect* ScrollView() const;
    float ViewportLength() const;
    void SetScrollPosition(float position);
    void Recycle(ScrollerCellView* view);
    void RecycleAll();
    void Refresh();
    void Place(ScrollerCellView& view, int dataIndex) const;

    IScrollerDelegate* m_Delegate = nullptr;
    ScriptRef<MonoObject> m_ScrollRect;
    Direction m_Direction = Direction::Vertical;
    float m_Spacing = 0.0f;
    std::vector<float> m_Sizes;
    std::vector<float> m_Offsets;                             // each cell's start along the axis
    std::map<int, ScriptRef<MonoObject>> m_Active;            // data index → view
    std::map<int, std::vector<ScriptRef<MonoObject>>> m_Pool; // prefab id → views
    float m_LastPosition = 0.0f;
    int m_Created = 0;
    bool m_ReloadPending = false;
};
} // namespace VqGUI::Scroller
