#pragma once
// LayoutElement: sizes set by hand. With priority 1 it overrides what an image, a text or a
// group on the same object reports, for each property it sets (not negative); ignoreLayout
// takes the object out of its parent group.
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/UI/LayoutInterfaces.h"

namespace OrvaneEngine::UI
{
class LayoutElement : public EventSystems::UIBehaviour, public ILayoutElement, public ILayoutIgnorer
{
public:
    bool get_ignoreLayout() const override { return m_IgnoreLayout; }
    void set_ignoreLayout(bool value);
    float get_minWidth() const override { return m_MinWidth; }
    void set_minWidth(float value);
    float get_minHeight() const override { return m_MinHeight; }
    void set_minHeight(float value);
    float get_preferredWidth() const override { return m_PreferredWidth; }
    void set_preferredWidth(float value);
    float get_preferredHeight() const override { return m_PreferredHeight; }
    void set_preferredHeight(float value);
    float get_flexibleWidth() const override { return m_FlexibleWidth; }
    void set_flexibleWidth(float value);
    float get_flexibleHeight() const override { return m_FlexibleHeight; }
    void set_flexibleHeight(float value);
    int get_layoutPriority() const override { return 1; }
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnTransformParentChanged() override { SetDirty(); }
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    void OnBeforeTransformParentChanged() override { SetDirty(); }

    static MonoClass* Register();
    // Stored sizes that are not finite become -1 (not set).
    void OnBeforeSerialize() {}
    void OnAfterDeserialize();

protected:
    // While active, marks the layout of its own rectangle for rebuild.
    void SetDirty();

private:
    bool m_IgnoreLayout = false;
    float m_MinWidth = -1.0f;
    float m_MinHeight = -1.0f;
    float m_PreferredWidth = -1.0f;
    float m_PreferredHeight = -1.0f;
    float m_FlexibleWidth = -1.0f;
    float m_FlexibleHeight = -1.0f;
};
} // namespace OrvaneEngine::UI
