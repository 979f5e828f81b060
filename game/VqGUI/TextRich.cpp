/*
 * Turns a text widget's output text into a mesh, click areas and overlaid images. SetVerticesDirty
 * stores the result of GetOutputText; OnPopulateMesh builds the mesh from it and measures link
 * rectangles and tag positions off the vertices, and OnPointerClick tests clicks against those
 * rectangles. Link and position records hold vertex indexes, so they fit only the output text of
 * the rewrite that made them. UpdateQuadImage separately gives each image tag an image from a pool
 * that is reused between texts.
 */
#include "game/VqGUI/TextRich.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/GameLogic/ChatMarkupScan.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/Resources.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/VertexHelper.h"

#include "Runtime/Utilities/UTF8.h"

#include <algorithm>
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

TextRich::TextRich()
{
    // Both events exist from construction, but the setters can replace them with null, which is
    // why a click tests each before invoking it.
    m_OnHrefClick = new HrefClickEvent();
    m_OnNoneHrefClick = new NoneHrefClickEvent();
}

TextRich::~TextRich() = default;

void TextRich::SetVerticesDirty()
{
    // Stored before the base call, so a mesh rebuild that it sets off already finds the new output
    // text.
    m_OutputText = GetOutputText();
    Text::SetVerticesDirty();
}

std::string TextRich::GetOutputText()
{
    return std::string();
}

std::string TextRich::RewriteLinksAndPositions(const std::string& markup)
{
    // The qualifier picks the free function; unqualified, the name would find this one-argument
    // member instead.
    return VqGUI::RewriteLinksAndPositions(markup, m_HrefInfos, m_PosIndexInfos);
}

void TextRich::OnPopulateMesh(OrvaneEngine::UI::VertexHelper& vh)
{
    PopulateMeshFromText(m_OutputText, vh);
    const int count = vh.get_currentVertCount();
    OrvaneEngine::UIVertex v;
    for (HrefInfo& href : m_HrefInfos)
    {
        href.Rects.clear();
        // The old rectangles are already cleared here, so a link whose start lies outside the mesh
        // cannot be clicked. With 40 vertices, indexes 0 to 39 are valid and a start of 40 is
        // skipped.
        if (href.StartIndex >= count || href.StartIndex < 0)
            continue;
        vh.PopulateUIVertex(v, href.StartIndex);
        float minX = v.position.x, minY = v.position.y, maxX = minX, maxY = minY;
        // EndIndex is exclusive, and the mesh size bounds it again in case the link runs past the
        // last vertex drawn.
        for (int i = href.StartIndex; i < href.EndIndex && i < count; ++i)
        {
            vh.PopulateUIVertex(v, i);
            const Vector3& at = v.position;
            // A vertex left of the rectangle starts a new line of the link.
            if (at.x < minX)
            {
                // Closes the finished line and restarts at this vertex. For a link spanning x 50
                // to 90 whose next vertex is at x 0, this stores a rectangle at 50 of width 40 and
                // begins another at 0.
                href.Rects.push_back(Rect(minX, minY, maxX - minX, maxY - minY));
                minX = maxX = at.x;
                minY = maxY = at.y;
                continue;
            }
            maxX = std::max(maxX, at.x);
            minY = std::min(minY, at.y);
            maxY = std::max(maxY, at.y);
        }
        // The last line has no later vertex to close it, so it is stored here; a link on one line
        // gets its only rectangle this way.
        href.Rects.push_back(Rect(minX, minY, maxX - minX, maxY - minY));
    }
    for (PosIndexInfo& pos : m_PosIndexInfos)
    {
        // A record outside the mesh keeps the Position it had before.
        if (pos.VertexIndex >= 0 && pos.VertexIndex < count)
        {
            vh.PopulateUIVertex(v, pos.VertexIndex);
            pos.Position = v.position;
        }
    }
    if (UpdateCustomPosChange)
        UpdateCustomPosChange();
}

void TextRich::OnPointerClick(OrvaneEngine::EventSystems::PointerEventData& eventData)
{
    Vector2 local;
    // The link rectangles come from vertex positions, so the screen point must be brought into the
    // widget's local space before the two can be compared.
    OrvaneEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
        get_rectTransform(), eventData.position, eventData.get_pressEventCamera().GetWrapper(), local);
    for (const HrefInfo& href : m_HrefInfos)
    {
        for (const Rect& rect : href.Rects)
        {
            if (rect.Contains(local))
            {
                if (m_OnHrefClick.Get() != nullptr)
                    m_OnHrefClick->Invoke(href.Name);
                // The first hit in list order wins. Returning even when there is no link event
                // keeps a click on a link from being reported as a miss.
                return;
            }
        }
    }
    if (m_OnNoneHrefClick.Get() != nullptr)
        m_OnNoneHrefClick->Invoke(local);
}

float TextRich::get_preferredWidth() const
{
    // GetOutputText is not const, hence the cast; the text is computed afresh here rather than
    // taken from m_OutputText.
    auto& self = const_cast<TextRich&>(*this);
    const std::string text = self.GetOutputText();
    const OrvaneEngine::TextGenerationSettings settings = GetGenerationSettings(Vector2(0.0f, 0.0f));
    return get_cachedTextGeneratorForLayout().GetPreferredWidth(text, settings) / get_pixelsPerUnit();
}

float TextRich::get_preferredHeight() const
{
    auto& self = const_cast<TextRich&>(*this);
    const std::string text = self.GetOutputText();
    // Height depends on where lines wrap, so the current width goes in, while the width query
    // passes zero for both extents.
    const OrvaneEngine::TextGenerationSettings settings =
        GetGenerationSettings(Vector2(get_rectTransform().get_rect().get_size().x, 0.0f));
    return get_cachedTextGeneratorForLayout().GetPreferredHeight(text, settings) / get_pixelsPerUnit();
}

TransformRef TextRich::get_ImageParentTF()
{
    if (m_ImageParent)
        return m_ImageParent;
    const RectTransformRef own = get_rectTransform();
    // A holder already among the children is reused, so a second one is made only if none has this
    // name.
    TransformRef found = own.Find(CM::kImageHolderName);
    if (!found)
    {
        const GameObjectRef holder = GameObjectRef::New(CM::kImageHolderName);
        const RectTransformRef rect = RectTransformRef::From(holder.AddComponent("RectTransform"));
        rect.SetParent(own, false);
        rect.set_localScale(Vector3(1.0f, 1.0f, 1.0f));
        rect.set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
        found = rect;
    }
    m_ImageParent = found;
    return m_ImageParent;
}

void TextRich::set_ImageParentTF(const TransformRef& holder)
{
    m_ImageParent = holder;
}

void TextRich::ShowImage(OrvaneEngine::UI::Image* image, bool shown, bool object)
{
    const OrvaneEngine::MonoBehaviourRef ref(image);
    // UpdateQuadImage toggles only the component, which leaves the object active; its search of
    // the holder's children passes over inactive objects.
    ref.set_enabled(shown);
    if (object)
        ref.get_gameObject().SetActive(shown);
}

GameObjectRef TextRich::ObjectOf(OrvaneEngine::UI::Image* image)
{
    return OrvaneEngine::MonoBehaviourRef(image).get_gameObject();
}

OrvaneEngine::UI::Image* TextRich::CreatePoolImage()
{
    const GameObjectRef go = GameObjectRef::New("Image");
    const RectTransformRef rect = RectTransformRef::From(go.AddComponent("RectTransform"));
    // A new object starts on the default layer, so it takes the text's layer to be drawn by the
    // same cameras.
    go.set_layer(OrvaneEngine::MonoBehaviourRef(this).get_gameObject().get_layer());
    rect.SetParent(get_ImageParentTF(), false);
    rect.set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
    rect.set_localRotation(Quaternion::get_identity());
    rect.set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    go.AddComponent<OrvaneEngine::CanvasRenderer>();
    OrvaneEngine::UI::Image* image = go.AddComponent<OrvaneEngine::UI::Image>().GetWrapper();
    m_ImagePool.emplace_back(image);
    return image;
}

void TextRich::UpdateQuadImage()
{
    m_OutputText = GetOutputText();
    m_ImageVertexIndexes.clear();
    CM::MarkerMatches tags;
    CM::ScanImageTags(m_OutputText, tags, SIZE_MAX);
    size_t n = 0;
    for (const auto& m : tags)
    {
        // Gives the last of the four vertices of the tag's first character. Mesh characters are
        // counted in UTF-16 units, not bytes: a tag after one two-byte "é" starts at character 1,
        // giving 4 * 1 + 3 = 7.
        m_ImageVertexIndexes.push_back(
            4 * static_cast<int>(UTF16UnitCount(std::string_view(m_OutputText).substr(0, m.begin()))) + 3);
        n = m_ImageVertexIndexes.size();
        // Dead references go before the size test and the indexing below, so the slots counted are
        // usable images.
        std::erase_if(m_ImagePool, [](const ObjectRef<OrvaneEngine::UI::Image>& image) { return !image; });
        // An empty pool first adopts active images already under the holder, so new ones are made
        // only for the shortfall.
        if (m_ImagePool.empty())
        {
            const TransformRef holder = get_ImageParentTF();
            for (int c = 0; c < holder.get_childCount(); ++c)
            {
                const TransformRef child = holder.GetChild(c);
                if (!child.get_gameObject().get_activeInHierarchy())
                    continue;
                if (ObjectRef<OrvaneEngine::UI::Image> found = child.GetComponent<OrvaneEngine::UI::Image>())
                    m_ImagePool.push_back(found);
            }
        }
        // The nth tag uses slot n - 1. For the second tag with one pooled image, 1 < 2 holds and a
        // new image is appended as slot 1.
        OrvaneEngine::UI::Image* image = m_ImagePool.size() < n ? CreatePoolImage() : m_ImagePool[n - 1].GetWrapper();
        const std::string name(m.group(m_OutputText, 1));
        OrvaneEngine::Sprite* sprite = image->get_sprite();
        // The sprite is loaded only when its name differs, so refreshing an unchanged tag costs no
        // resource lookup.
        if (sprite == nullptr || ObjectRef<OrvaneEngine::Sprite>(sprite).get_name() != name)
            image->set_sprite(OrvaneEngine::Resources::Load<OrvaneEngine::Sprite>(name).GetWrapper());
        EmotionAni(image, name);
        const std::string_view number = m.group(m_OutputText, 2);
        float size = 0.0f;
        // If the number cannot be parsed, size stays 0 and the image shrinks to nothing.
        std::from_chars(number.data(), number.data() + number.size(), size);
        image->get_rectTransform().set_sizeDelta(Vector2(size, size));
        ShowImage(image, true, false);
    }
    // Surplus images are hidden and kept for a longer text: with five pooled and two tags, slots 2
    // to 4 are disabled. The null test matters when there are no tags, as dead references are then
    // not dropped above.
    for (size_t i = n; i < m_ImagePool.size(); ++i)
    {
        if (m_ImagePool[i])
            ShowImage(m_ImagePool[i].GetWrapper(), false, false);
    }
    if (UpdateCustomPos)
        UpdateCustomPos();
}

MonoClass* TextRich::Register(MonoImage* image)
{
    OrvaneEngine::Events::RegisterEventClass<HrefClickEvent>(image, "VqGUI", "TextRich/HrefClickEvent");
    OrvaneEngine::Events::RegisterEventClass<NoneHrefClickEvent>(image, "VqGUI", "TextRich/NoneHrefClickEvent");
    return ManagedClassBuilder(image, "VqGUI", "TextRich")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::UI::Text)))
        .CppType<TextRich>();
}
} // namespace VqGUI
