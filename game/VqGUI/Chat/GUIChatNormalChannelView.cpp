/*
 * Keeps small flag objects in step with the position tags of a rich-text widget. Awake hooks two
 * callbacks into the widget: one rebuilds the set of flags and ends by placing them, the other
 * only moves them. m_Pool owns the flags made here for reuse, while m_InUse lists those given to
 * the current tags, and a flag is matched to its tag by index.
 */
#include "game/VqGUI/Chat/GUIChatNormalChannelView.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/Chat/ChatPrefabs.h"
#include "game/VqGUI/ZqTextRich.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/Vector3.h"

namespace VqGUI::Chat
{
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::TransformRef;

void GUIChatNormalChannelView::Awake()
{
    if (!Text)
        return;
    // Both callbacks capture this view, so OnDestroy has to clear them, or the widget could call
    // into a view that is gone.
    Text.GetWrapper()->UpdateCustomPos = [this] { DealCustomPos(); };
    Text.GetWrapper()->UpdateCustomPosChange = [this] { DealCustomPosChange(); };
}

void GUIChatNormalChannelView::OnDestroy()
{
    if (!Text)
        return;
    Text.GetWrapper()->UpdateCustomPos = nullptr;
    Text.GetWrapper()->UpdateCustomPosChange = nullptr;
}

void GUIChatNormalChannelView::DealCustomPos()
{
    // An inactive flag counts as free in GetChannelFlagObj, so all are switched off before any is
    // handed out. With five pooled flags and three tags, three come back on and two stay hidden.
    for (const GameObjectRef& flag : m_Pool)
    {
        if (flag)
            flag.SetActive(false);
    }
    m_InUse.clear();
    if (!Text)
        return;
    for (const auto& pos : Text.GetWrapper()->PosIndexInfos())
    {
        const GameObjectRef flag = GetChannelFlagObj();
        if (!flag)
            continue;
        const TransformRef transform(flag.get_transform());
        // A flag without a child still gets its place, just no name.
        if (transform.get_childCount() > 0)
        {
            if (auto label = transform.GetChild(0).GetComponent<OrvaneEngine::UI::Text>())
                label.GetWrapper()->set_text(pos.Name);
        }
        m_InUse.push_back(flag);
    }
    // The positions came with the last mesh, before the flags existed.
    DealCustomPosChange();
}

void GUIChatNormalChannelView::DealCustomPosChange()
{
    if (!Text)
        return;
    const auto& positions = Text.GetWrapper()->PosIndexInfos();
    // Stops at the shorter list, since the tags may have changed in number since the flags were
    // dealt out.
    for (size_t i = 0; i < positions.size() && i < m_InUse.size(); ++i)
    {
        const RectTransformRef rect = RectTransformRef::From(m_InUse[i].get_transform());
        if (!rect)
            continue;
        // A flag 40 wide for a tag at x 100 gets x 80; y is taken as it is.
        const float width = rect.get_rect().get_width();
        rect.set_anchoredPosition(
            OrvaneEngine::Vector2(positions[i].Position.x - width / 2.0f, positions[i].Position.y));
    }
}

GameObjectRef GUIChatNormalChannelView::GetChannelFlagObj()
{
    // Flags whose objects were destroyed leave empty references, which go before the search.
    std::erase_if(m_Pool, [](const GameObjectRef& flag) { return !flag; });
    for (const GameObjectRef& flag : m_Pool)
    {
        if (!flag.get_activeSelf())
        {
            // Switching it on also marks it taken, so the next tag gets another flag.
            flag.SetActive(true);
            return flag;
        }
    }
    if (!Text)
        return GameObjectRef();
    const GameObjectRef flag = InstantiateChatPrefab(kChannelFlagPrefab);
    if (!flag)
        return GameObjectRef();
    const RectTransformRef widget = Text.GetWrapper()->get_rectTransform();
    // The holder is found by name under the widget, so it is made once and shared by later flags.
    TransformRef holder = widget.Find(kFlagHolderName);
    if (!holder)
    {
        const GameObjectRef made = GameObjectRef::New(kFlagHolderName);
        const RectTransformRef rect = RectTransformRef::From(made.AddComponent("RectTransform"));
        rect.SetParent(widget, false);
        rect.set_localPosition(OrvaneEngine::Vector3(0.0f, 0.0f, 0.0f));
        rect.set_localScale(OrvaneEngine::Vector3(1.0f, 1.0f, 1.0f));
        holder = rect;
    }
    const TransformRef transform(flag.get_transform());
    transform.SetParent(holder, false);
    transform.set_localPosition(OrvaneEngine::Vector3(0.0f, 0.0f, 0.0f));
    transform.set_localScale(OrvaneEngine::Vector3(1.0f, 1.0f, 1.0f));
    flag.SetActive(true);
    m_Pool.push_back(flag);
    return flag;
}

MonoClass* GUIChatNormalChannelView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "GUIChatNormalChannelView")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUIChatNormalChannelView>()
        .Method<&GUIChatNormalChannelView::Awake>("Awake")
        .Method<&GUIChatNormalChannelView::OnDestroy>("OnDestroy");
}
} // namespace VqGUI::Chat
