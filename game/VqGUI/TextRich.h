// A UI text whose caller-set text (the markup) is rewritten before layout into the text the
// engine draws (the output text). The rewrite records where each link and position tag lands
// in the mesh (four vertices per output character, tags included); after each mesh the widget
// measures one click rectangle per line of every link and turns clicks into link or miss
// events. The base rewrite is empty: ZqTextRich is the widget the chat uses.
#pragma once
#include "game/VqGUI/RichTextRewrite.h"
#include "scripting-api/Events/OrvaneEvent.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Rect.h"
#include "scripting-api/UI/EventSystems/EventInterfaces.h"
#include "scripting-api/UI/Text.h"

#include <functional>
#include <string>
#include <vector>

namespace OrvaneEngine::UI
{
class Image;
}

namespace VqGUI
{
class TextRich : public OrvaneEngine::UI::Text, public OrvaneEngine::EventSystems::IPointerClickHandler
{
public:
    using HrefInfo = VqGUI::HrefInfo;
    using PosIndexInfo = VqGUI::PosIndexInfo;
    class HrefClickEvent : public OrvaneEngine::Events::OrvaneEvent<std::string>
    {
    };
    class NoneHrefClickEvent : public OrvaneEngine::Events::OrvaneEvent<OrvaneEngine::Vector2>
    {
    };

    TextRich();
    ~TextRich() override;

    // Every text change re-runs the rewrite.
    void SetVerticesDirty() override;
    virtual std::string GetOutputText();
    void OnPopulateMesh(OrvaneEngine::UI::VertexHelper& vh) override;
    using OrvaneEngine::UI::Text::OnPopulateMesh;
    void OnPointerClick(OrvaneEngine::EventSystems::PointerEventData& eventData) override;
    float get_preferredWidth() const override;
    float get_preferredHeight() const override;
    virtual void EmotionAni(OrvaneEngine::UI::Image* image, const std::string& name) {}
    // Lays pooled images over the image tags of the output text, then calls UpdateCustomPos.
    void UpdateQuadImage();

    const std::string& OutputText() const { return m_OutputText; }
    const std::vector<HrefInfo>& HrefInfos() const { return m_HrefInfos; }
    std::vector<PosIndexInfo>& PosIndexInfos() { return m_PosIndexInfos; }
    const std::vector<int>& ImageVertexIndexes() const { return m_ImageVertexIndexes; }
    // The holder of the pooled images, made on first use.
    OrvaneEngine::TransformRef get_ImageParentTF();
    void set_ImageParentTF(const OrvaneEngine::TransformRef& holder);
    HrefClickEvent* get_onHrefClick() const { return m_OnHrefClick.Get(); }
    void set_onHrefClick(HrefClickEvent* value) { m_OnHrefClick = value; }
    NoneHrefClickEvent* get_onNoneHrefClick() const { return m_OnNoneHrefClick.Get(); }
    void set_onNoneHrefClick(NoneHrefClickEvent* value) { m_OnNoneHrefClick = value; }

    // Owner callbacks. UpdateCustomPos runs once the images are placed (after UpdateQuadImage
    // and after each emotion layout); UpdateCustomPosChange after each mesh, with every
    // position record's Position read from its vertex.
    std::function<void()> UpdateCustomPos;
    std::function<void()> UpdateCustomPosChange;

    static MonoClass* Register(MonoImage* image);

protected:
    // The link and position-tag rewrite shared by the derived widgets: the text with link
    // elements turned into coloured text and position tags removed.
    std::string RewriteLinksAndPositions(const std::string& markup);
    // Enables or disables a pooled image, and with `object` its object too.
    static void ShowImage(OrvaneEngine::UI::Image* image, bool shown, bool object);
    static OrvaneEngine::GameObjectRef ObjectOf(OrvaneEngine::UI::Image* image);
    // An image under the holder, made for the pool.
    OrvaneEngine::UI::Image* CreatePoolImage();
    std::vector<OrvaneEngine::ObjectRef<OrvaneEngine::UI::Image>>& ImagePool() { return m_ImagePool; }
    std::vector<HrefInfo>& MutableHrefInfos() { return m_HrefInfos; }

    std::string m_OutputText;

private:
    std::vector<HrefInfo> m_HrefInfos;
    std::vector<PosIndexInfo> m_PosIndexInfos;
    std::vector<OrvaneEngine::ObjectRef<OrvaneEngine::UI::Image>> m_ImagePool;
    std::vector<int> m_ImageVertexIndexes;
    OrvaneEngine::TransformRef m_ImageParent;
    ScriptRef<HrefClickEvent> m_OnHrefClick;
    ScriptRef<NoneHrefClickEvent> m_OnNoneHrefClick;
};
} // namespace VqGUI
