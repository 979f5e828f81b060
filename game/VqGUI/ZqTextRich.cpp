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

namespace
{
// Where the emotion replacement shortened the text: indexes at or after `end` (in the text
// before the replacement) move back by `shrink`.
struct Shrink
{
    int end;
    int shrink;
};

int Rebase(int index, const std::vector<Shrink>& shrinks)
{
    int moved = index;
    for (const Shrink& s : shrinks)
    {
        if (s.end > index)
            break;
        moved -= s.shrink;
    }
    return moved;
}
} // namespace

std::string ZqTextRich::GetOutputText()
{
    const std::string u = RewriteLinksAndPositions(get_text());
    m_EmotionInfos2.clear();
    CM::MarkerMatches tokens;
    CM::ScanEmotionTokens(u, tokens, SIZE_MAX);
    std::string out;
    int outUnits = 0;
    int inUnits = 0; // UTF-16 index in `u` of position q
    std::vector<Shrink> shrinks;
    const int placeholderUnits = static_cast<int>(UTF16UnitCount(CM::kEmotionPlaceholder));
    size_t q = 0;
    for (const auto& m : tokens)
    {
        if (m.groups[0].size() != CM::kEmotionTokenLength)
            continue;
        const std::string_view before = std::string_view(u).substr(q, m.begin() - q);
        out.append(before);
        const int beforeUnits = static_cast<int>(UTF16UnitCount(before));
        outUnits += beforeUnits;
        inUnits += beforeUnits;
        q = m.begin() + CM::kEmotionTokenLength;
        int consumed = static_cast<int>(CM::kEmotionTokenLength);
        // One space after a token is dropped, unless it ends the text.
        if (q + 1 < u.size() && u[q] == ' ')
        {
            ++q;
            ++consumed;
        }
        out.append(CM::kEmotionPlaceholder);
        outUnits += placeholderUnits;
        inUnits += consumed;
        shrinks.push_back({inUnits, consumed - placeholderUnits});
        m_EmotionInfos2.push_back({std::string(m.group(u, 0)), outUnits - 1, kEmotionSize});
    }
    out.append(std::string_view(u).substr(q));

    // Links and position tags were found before the tokens shrank: move them onto the
    // characters shown.
    if (!shrinks.empty())
    {
        for (HrefInfo& href : MutableHrefInfos())
        {
            const int start = Rebase(href.StartIndex / 4, shrinks);
            const int end = Rebase((href.EndIndex + 1) / 4, shrinks);
            href.StartIndex = 4 * start;
            href.EndIndex = 4 * end - 1;
        }
        for (PosIndexInfo& pos : PosIndexInfos())
            pos.VertexIndex = 4 * Rebase(pos.VertexIndex / 4, shrinks);
    }
    AddEmotionImg();
    return out;
}

bool ZqTextRich::AddEmotionImg()
{
    EmotionLayoutPending = true;
    HideImagesPending = true;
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
    if (--EmotionLayoutDelay >= 0)
        return;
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
            rect.set_anchoredPosition(Vector2(c.x / scale, c.y / scale - static_cast<float>(get_fontSize())));
        }
        ShowImage(image, true, true);
    }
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
    if (ec != std::errc() || ptr != name.data() + name.size())
        return;
    const GameObjectRef go = ObjectOf(image);
    ObjectRef<GUICtrl::ImageAni> ani = go.GetComponent<GUICtrl::ImageAni>();
    if (!ani)
        ani = go.AddComponent<GUICtrl::ImageAni>();
    auto* emotions = Resource::EmotionResource::GetInstance();
    std::vector<ScriptRef<OrvaneEngine::Sprite>> frames =
        emotions != nullptr ? emotions->GetEmotionAni(number) : decltype(frames)();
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
