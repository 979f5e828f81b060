// A list item with a header that is always shown and a body of sub-item views that collapses:
// the body takes sub-item height × count when extended and nothing when collapsed. Views of
// the sub-items are the body's children, reused before new ones are copied from the template.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"
#include "game/VqGUI/Scroller/ScrollerCellView.h"
#include "scripting-api/Color.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class LayoutElement;
class Text;
} // namespace OrvaneEngine::UI

namespace VqGUI::GUICtrl
{
// Also the data source of a nested list of its sub-items.
class CtrlCollapsableCellItem : public OrvaneEngine::MonoBehaviour, public Scroller::IScrollerDelegate
{
public:
    static constexpr float kDefaultSubItemHeight = 10.0f;

    // Shared with the list's data, so the height the cell writes is the list's to read.
    struct ItemData
    {
        std::string title;
        bool collapsed = false;
        float height = 0.0f;
    };
    class ISubItemData
    {
    public:
        virtual ~ISubItemData() = default;
    };
    using SubItems = std::vector<std::shared_ptr<ISubItemData>>;
    using OnItemClickDele = std::function<void(const std::shared_ptr<ISubItemData>&)>;
    class SubItemView : public Scroller::ScrollerCellView
    {
    public:
        virtual void SetData(const std::shared_ptr<ISubItemData>& data, const OnItemClickDele& onClick) {}
    };

    void SetData(const std::shared_ptr<ItemData>& item, const OrvaneEngine::Color& color, const SubItems* subItems,
                 SubItemView* subItemTemplate, OnItemClickDele onClick);
    float GetHeightWhenCollapse() const;
    float GetHeightWhenExtend() const;
    void BtnCollapseClick();
    void DoCollapse(bool collapse);

    int GetNumberOfCells(Scroller::RecyclingScroller& scroller) override;
    float GetCellViewSize(Scroller::RecyclingScroller& scroller, int dataIndex) override;
    Scroller::ScrollerCellView* GetCellView(Scroller::RecyclingScroller& scroller, int dataIndex,
                                            int cellIndex) override;

    void SetParts(OrvaneEngine::UI::Text* title, OrvaneEngine::UI::LayoutElement* headerLayout,
                  OrvaneEngine::UI::LayoutElement* bodyLayout, MonoObject* bodyTransform);
    const std::shared_ptr<ItemData>& GetItem() const { return m_Item; }

    static MonoClass* Register(MonoImage* image);

private:
    float HeaderHeight() const;
    void FillBody();

    ScriptRef<MonoObject> m_Title;
    ScriptRef<MonoObject> m_HeaderLayout;
    ScriptRef<MonoObject> m_BodyLayout;
    ScriptRef<MonoObject> m_Body;
    SubItems m_SubItems;
    bool m_HasSubItems = false;
    ScriptRef<MonoObject> m_Template;
    std::shared_ptr<ItemData> m_Item;
    OnItemClickDele m_OnClick;
    float m_SubItemHeight = kDefaultSubItemHeight;
    float m_ExtendedHeight = 0.0f;
};
} // namespace VqGUI::GUICtrl
