/*
 * Builds the chat line's output text and later places animated emotion images over it.
 * GetOutputText fills the emotion records and arms a countdown; Update hides the old images, waits
 * for the countdown, then matches record i with pool image i and sets its frames, size and
 * position. The wait is needed because positions come from the text generator's characters, which
 * must already belong to the new text.
 */
#include "game/VqGUI/ZqTextRich.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Utilities/UTF8.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/GameLogic/ChatMarkupScan.h"
#include "game/VqGUI/GUICtrl/ImageAni.h"
#include "game/VqGUI/Resource/EmotionResource.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/UI/Image.h"

#include <charconv>

namespace VqGUI
{
namespace CM = GameLogic::ChatMarkup;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::ObjectRef;
using OrvaneEngine::Quaternion;
using OrvaneEngine::Rect;
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;

std::string ZqTextRich::GetOutputText()
{
    const std::string u = RewriteLinksAndPositions(get_text());
    std::string out = ReplaceEmotionTokens(u, m_EmotionInfos2, MutableHrefInfos(), PosIndexInfos());
    AddEmotionImg();
    return out;
}

bool ZqTextRich::AddEmotionImg()
{
    EmotionLayoutPending = true;
    HideImagesPending = true;
    // Arming again during a wait restarts the count, so a burst of text changes leads to one
    // layout after the last.
    EmotionLayoutDelay = kEmotionLayoutFrames;
    return true;
}

void ZqTextRich::ClearTextInfos()
{
    m_LinkInfos.clear();
    m_EmotionInfos.clear();
}

void ZqTextRich::Update()
{
    auto& pool = ImagePool();
    if (HideImagesPending)
    {
        for (auto& image : pool)
        {
            if (!image)
                continue;
            ShowImage(image.GetWrapper(), false, true);
        }
        HideImagesPending = false;
    }
    if (!EmotionLayoutPending)
        return;
    // From 2 the counter goes to 1, 0 and -1 on successive updates, and the layout runs on the
    // third.
    if (--EmotionLayoutDelay >= 0)
        return;
    // Destroyed images go first, so every index below the pool's size gives a live one. Images
    // beyond the number of emotions stay hidden from the earlier pass.
    std::erase_if(pool, [](const ObjectRef<OrvaneEngine::UI::Image>& image) { return !image; });
    const std::vector<OrvaneEngine::UICharInfo>& characters = get_cachedTextGenerator().get_characters();
    OrvaneEngine::Canvas* canvas = get_canvas();
    const float scale = canvas != nullptr && canvas->get_scaleFactor() > 0.0f ? canvas->get_scaleFactor() : 1.0f;
    for (size_t i = 0; i < m_EmotionInfos2.size(); ++i)
    {
        const TextEmotionIndexInfo2& emotion = m_EmotionInfos2[i];
        OrvaneEngine::UI::Image* image = nullptr;
        if (i < pool.size())
        {
            image = pool[i].GetWrapper();
        }
        else
        {
            image = CreatePoolImage();
            image->get_rectTransform().set_pivot(EmotionPivot);
        }
        EmotionAni(image, emotion.Name);
        const RectTransformRef rect = image->get_rectTransform();
        rect.set_sizeDelta(Vector2(emotion.Size, emotion.Size));
        if (emotion.CharIndex >= 0 && static_cast<size_t>(emotion.CharIndex) < characters.size())
        {
            const Vector2 c = characters[static_cast<size_t>(emotion.CharIndex)].cursorPos;
            // Cursor positions are in pixels, so they are divided by the canvas scale, then
            // lowered by one font size: at scale 2 and size 24, cursor (100, -40) gives (50, -44).
            rect.set_anchoredPosition(Vector2(c.x / scale, c.y / scale - static_cast<float>(get_fontSize())));
        }
        ShowImage(image, true, true);
    }
    // Cleared before the callback, so a layout armed inside it is not lost.
    EmotionLayoutPending = false;
    if (UpdateCustomPos)
        UpdateCustomPos();
}

void ZqTextRich::EmotionAni(OrvaneEngine::UI::Image* image, const std::string& name)
{
    if (image == nullptr || !EmotionEnabled || name.size() < 2)
        return;
    int number = -1;
    const auto [ptr, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), number);
    // The whole rest of the name must be a number: "#07" gives 7, while "#7a" or an overflowing
    // number leaves the image as it was.
    if (ec != std::errc() || ptr != name.data() + name.size())
        return;
    const GameObjectRef go = ObjectOf(image);
    ObjectRef<GUICtrl::ImageAni> ani = go.GetComponent<GUICtrl::ImageAni>();
    // Pooled images are reused, so an existing animation component is kept rather than a second
    // one added.
    if (!ani)
        ani = go.AddComponent<GUICtrl::ImageAni>();
    auto* emotions = Resource::EmotionResource::GetInstance();
    std::vector<ScriptRef<OrvaneEngine::Sprite>> frames =
        emotions != nullptr ? emotions->GetEmotionAni(number) : decltype(frames)();
    // Shows the first frame at once; it has to be read before the list is moved into the component
    // below.
    if (!frames.empty())
        image->set_sprite(frames.front().Get());
    if (ani)
        ani.GetWrapper()->SetSprites(std::move(frames));
}

MonoClass* ZqTextRich::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "ZqTextRich")
        .Parent(mono_orvane_class_for_cpp_type(typeid(TextRich)))
        .CppType<ZqTextRich>()
        .Method<&ZqTextRich::Update>("Update");
}
} // namespace VqGUI
