// The stored fields of the UI widgets and core components read from outside bytes, as bundles
// hold dialogs: font data, texts, images, toggles and groups, sliders, scrollbars, scroll views,
// raw images, masks, layout elements and groups, fitters, scalers and buttons, each streamed,
// byte-swapped or through the safe reader against its own type tree. Whatever the bytes, the
// read must stay inside them, and the values the widget reads back must be repaired into range:
// finite colours, known image types and fills, font sizes within their limits, slider and
// scrollbar values finite and in range, scroll view numbers finite. Each component is then
// enabled under a canvas with a child image and a grandchild label, the canvas updated, a drag
// and a wheel turn sent with fuzzed amounts, and the canvas updated again: no crash, every
// graphic's vertices finite, the values still in range.
// Input: one selector byte (bits 0-1 the read, bits 2-7 the class), 16 bytes of the drag's and
// the wheel's amounts (four floats), then the object's data.
#include "FuzzRequire.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Font.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/FontData.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Scrollbar.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/Toggle.h"
#include "scripting-api/UI/VertexHelper.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace UiWidgetsFuzz
{
namespace UI = OrvaneEngine::UI;

namespace ES = OrvaneEngine::EventSystems;

// FontData first: the one that is no component. The rest are enabled under a canvas.
const char* const kClasses[] = {"FontData",
                                "Text",
                                "Toggle",
                                "ToggleGroup",
                                "Slider",
                                "Scrollbar",
                                "ScrollRect",
                                "Image",
                                "RawImage",
                                "Mask",
                                "RectMask2D",
                                "LayoutElement",
                                "HorizontalLayoutGroup",
                                "VerticalLayoutGroup",
                                "GridLayoutGroup",
                                "ContentSizeFitter",
                                "AspectRatioFitter",
                                "CanvasScaler",
                                "Button"};
constexpr size_t kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

struct ClassReads
{
    MonoClass* klass = nullptr;
    MonoScriptCache* cache = nullptr;
    TypeTree* tree = nullptr;
};

ClassReads& Reads(size_t index)
{
    // Kept for the process, as the engine keeps them: no destructor runs at exit.
    static ClassReads s_Reads[kClassCount];
    ClassReads& reads = s_Reads[index];
    if (reads.klass == nullptr)
    {
        reads.klass = HeadlessUI::CanvasWorld::ScriptClass(kClasses[index]);
        if (reads.klass == nullptr)
            std::abort();
        reads.cache = new MonoScriptCache(1, reads.klass);
    }
    return reads;
}

template<bool kSwap>
void StreamedRead(const dynamic_array<uint8_t>& bytes, MonoObject* instance, const ClassReads& reads)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    TransferScriptingObject(reader, instance, reads.klass, reads.cache);
    cache.End();
}

void SafeRead(const dynamic_array<uint8_t>& bytes, MonoObject* instance, ClassReads& reads, bool swap)
{
    if (reads.tree == nullptr)
    {
        reads.tree = new TypeTree();
        ProxyTransfer proxy(*reads.tree, 0, nullptr, 0);
        proxy.BeginTransfer("Base", "Widget", nullptr, 0);
        TransferScriptingObject(proxy, instance, reads.klass, nullptr);
        proxy.EndTransfer();
    }
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(reads.tree->Root(), 0, int64_t(bytes.size()), swap ? kSwapEndianess : kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    if (reader.BeginTransfer("Base", "Widget", nullptr, true) != SafeBinaryRead::kNotFound)
    {
        TransferScriptingObject(reader, instance, reads.klass, reads.cache);
        reader.EndTransfer();
    }
    cache.End();
}

using FuzzRequire::Require;

void CheckFontData(const UI::FontData& data)
{
    Require(data.m_FontSize >= 0 && data.m_FontSize <= 300);
    Require(data.m_MinSize >= 0 && data.m_MinSize <= data.m_FontSize);
    Require(data.m_MaxSize >= data.m_FontSize && data.m_MaxSize <= 300);
    Require(std::isfinite(data.m_LineSpacing));
}

// What the widget reads back after the loader's repairs.
void Check(MonoObject* instance)
{
    if (auto* data = dynamic_cast<UI::FontData*>(instance))
        CheckFontData(*data);
    if (auto* graphic = dynamic_cast<UI::Graphic*>(instance))
    {
        const OrvaneEngine::Color& c = graphic->get_color();
        Require(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a));
    }
    if (auto* image = dynamic_cast<UI::Image*>(instance))
    {
        Require(image->get_type() >= UI::Image::Stretch && image->get_type() <= UI::Image::Fill);
        Require(image->get_fillMethod() >= UI::Image::FillHorizontal &&
                image->get_fillMethod() <= UI::Image::FillRadial360);
        Require(image->get_fillOrigin() >= 0 && image->get_fillOrigin() <= 3);
        Require(image->get_fillAmount() >= 0.0f && image->get_fillAmount() <= 1.0f);
    }
    if (auto* text = dynamic_cast<UI::Text*>(instance))
    {
        CheckFontData(text->Data());
        (void)text->get_text().size();
    }
    if (auto* slider = dynamic_cast<UI::Slider*>(instance))
    {
        Require(std::isfinite(slider->m_MinValue) && std::isfinite(slider->m_MaxValue));
        Require(std::isfinite(slider->get_value()) && std::isfinite(slider->get_stepSize()));
        const float n = slider->get_normalizedValue();
        Require(n >= 0.0f && n <= 1.0f);
    }
    if (auto* bar = dynamic_cast<UI::Scrollbar*>(instance))
    {
        Require(bar->StoredValueForTests() >= 0.0f && bar->StoredValueForTests() <= 1.0f);
        Require(bar->get_value() >= 0.0f && bar->get_value() <= 1.0f);
        Require(bar->get_size() >= 0.0f && bar->get_size() <= 1.0f);
        Require(std::isfinite(bar->get_stepSize()));
    }
    if (auto* scroll = dynamic_cast<UI::ScrollRect*>(instance))
        for (float number : {scroll->m_Elasticity, scroll->m_DecelerationRate, scroll->m_ScrollSensitivity,
                             scroll->m_HorizontalScrollbarSpacing, scroll->m_VerticalScrollbarSpacing})
            Require(std::isfinite(number));
}

// Every graphic's mesh as it would be drawn: no vertex may hold a number that is not finite.
void CheckVertices(Orvane::GameObject& root)
{
    std::vector<MonoObject*> scripts;
    std::vector<Transform*> pending = {&root.GetComponentTransform()};
    for (size_t at = 0; at < pending.size(); ++at)
    {
        Transform& transform = *pending[at];
        for (int child = 0; child < transform.GetChildrenCount(); ++child)
            pending.push_back(&transform.GetChild(child));
        scripts.clear();
        UI::ScriptComponentsOf(transform.GetGameObject(), scripts);
        for (MonoObject* script : scripts)
        {
            auto* graphic = dynamic_cast<UI::Graphic*>(script);
            if (graphic == nullptr)
                continue;
            UI::VertexHelper vh;
            graphic->OnPopulateMesh(vh);
            for (int v = 0; v < vh.get_currentVertCount(); ++v)
            {
                OrvaneEngine::UIVertex vertex;
                vh.PopulateUIVertex(vertex, v);
                Require(std::isfinite(vertex.position.x) && std::isfinite(vertex.position.y) &&
                        std::isfinite(vertex.position.z));
                Require(std::isfinite(vertex.uv0.x) && std::isfinite(vertex.uv0.y));
            }
        }
    }
}

OrvaneEngine::RectTransformRef RectRef(Orvane::GameObject& go)
{
    return OrvaneEngine::RectTransformRef(
        static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go.GetComponentTransform())));
}

HeadlessUI::CanvasWorld& World()
{
    // Kept for the process, as the engine keeps its managers.
    static HeadlessUI::CanvasWorld* s_World = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        static const TextRenderingPrivate::FontPlatformOperations noFonts = {
            [](const std::string&, bool, bool) { return FontDescription(); },
            []() { return std::vector<FontDescription>(); }, &PlatformGetFontFallbacks};
        TextRenderingPrivate::SetFontPlatformOperations(&noFonts);
        return new HeadlessUI::CanvasWorld();
    }();
    return *s_World;
}

// DejaVu Sans when the system has it (labels then lay out real glyphs), else no font.
OrvaneEngine::Font LabelFont()
{
    static OrvaneEngine::Font* s_Font = []
    {
        const std::vector<char> bytes = HeadlessUI::ReadFileBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        return new OrvaneEngine::Font(bytes.empty() ? OrvaneEngine::Font(nullptr)
                                                    : HeadlessUI::MakeDynamicFont(bytes, 14, "DejaVu Sans"));
    }();
    return *s_Font;
}

void Read(const dynamic_array<uint8_t>& bytes, MonoObject* instance, ClassReads& reads, int kind)
{
    switch (kind)
    {
    case 0:
        StreamedRead<false>(bytes, instance, reads);
        break;
    case 1:
        StreamedRead<true>(bytes, instance, reads);
        break;
    default:
        SafeRead(bytes, instance, reads, kind == 3);
        break;
    }
}

// The component read from the bytes before it wakes, as a loaded one is, under a canvas with a
// child image and a grandchild label; the canvas updated, a drag and a wheel turn, and the canvas
// updated again.
void RunUnderCanvas(HeadlessUI::CanvasWorld& world, const dynamic_array<uint8_t>& bytes, ClassReads& reads, int kind,
                    const float gesture[4])
{
    using HeadlessUI::CanvasWorld;
    Orvane::GameObject& canvas = CanvasWorld::MakeRect("Canvas", nullptr, 800, 600);
    CanvasWorld::AddScript(canvas, "Canvas");
    const bool onCanvas = std::strcmp(mono_class_get_name(reads.klass), "CanvasScaler") == 0;
    Orvane::GameObject& widget = onCanvas ? canvas : CanvasWorld::MakeRect("Widget", &canvas, 300, 200);
    if (!onCanvas)
        CanvasWorld::AddScript(widget, "CanvasRenderer");
    // Graphic widgets draw on the renderer above; the rest get an image to draw with.
    const bool graphic = mono_class_is_subclass_of(reads.klass, UI::Graphic::Class(), false);
    if (!onCanvas && !graphic)
        CanvasWorld::AddScript(widget, "Image");
    MonoObject* instance = CanvasWorld::AddScript(widget, mono_class_get_name(reads.klass),
                                                  [&](MonoObject& object) { Read(bytes, &object, reads, kind); });
    Orvane::GameObject& child = CanvasWorld::MakeRect("Child", &widget, 200, 600);
    CanvasWorld::AddScript(child, "CanvasRenderer");
    CanvasWorld::AddScript(child, "Image");
    Orvane::GameObject& leaf = CanvasWorld::MakeRect("Leaf", &child, 100, 40);
    CanvasWorld::AddScript(leaf, "CanvasRenderer");
    auto& label = CanvasWorld::Add<UI::Text>(leaf, "Text");
    label.set_font(LabelFont());
    label.set_text("Gold 42");

    // Stored references name objects of another file: the widget works on its own children.
    if (auto* scroll = dynamic_cast<UI::ScrollRect*>(instance); scroll != nullptr && !scroll->get_content())
        scroll->set_content(RectRef(child));
    if (auto* slider = dynamic_cast<UI::Slider*>(instance); slider != nullptr && !slider->get_handleRect())
        slider->set_handleRect(RectRef(leaf));
    if (auto* bar = dynamic_cast<UI::Scrollbar*>(instance); bar != nullptr && !bar->get_handleRect())
        bar->set_handleRect(RectRef(leaf));
    if (auto* toggle = dynamic_cast<UI::Toggle*>(instance); toggle != nullptr && toggle->get_graphic() == nullptr)
        toggle->set_graphic(&label);
    world.Frame();

    auto pointer = Scripting::New<ES::PointerEventData>(nullptr);
    pointer->button = ES::PointerEventData::InputButton::Left;
    pointer->position = OrvaneEngine::Vector2(400, 300);
    pointer->pressPosition = pointer->position;
    auto* scroll = dynamic_cast<UI::ScrollRect*>(instance);
    auto* slider = dynamic_cast<UI::Slider*>(instance);
    auto* bar = dynamic_cast<UI::Scrollbar*>(instance);
    if (slider != nullptr)
        slider->OnPointerDown(*pointer);
    if (bar != nullptr)
    {
        bar->OnPointerDown(*pointer);
        bar->OnBeginDrag(*pointer);
    }
    if (scroll != nullptr)
        scroll->OnBeginDrag(*pointer);
    pointer->position = OrvaneEngine::Vector2(400 + gesture[0], 300 + gesture[1]);
    if (slider != nullptr)
        slider->OnDrag(*pointer);
    if (bar != nullptr)
        bar->OnDrag(*pointer);
    if (scroll != nullptr)
    {
        scroll->OnDrag(*pointer);
        scroll->OnEndDrag(*pointer);
        pointer->scrollDelta = OrvaneEngine::Vector2(gesture[2], gesture[3]);
        scroll->OnScroll(*pointer);
    }
    if (bar != nullptr)
        bar->OnPointerUp(*pointer);
    world.Frame();
    world.Frame();

    Check(instance);
    CheckVertices(canvas);
    DestroyObjectHighLevel(&canvas);
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(0xFF);
}
} // namespace UiWidgetsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace UiWidgetsFuzz;
    HeadlessUI::CanvasWorld& world = World();
    if (size < 17)
        return 0;
    float gesture[4];
    std::memcpy(gesture, data + 1, sizeof(gesture));
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 17, data + size);
    const size_t index = (data[0] >> 2) % kClassCount;
    ClassReads& reads = Reads(index);
    const int kind = data[0] & 3;
    if (index == 0)
    {
        MonoObject* instance = mono_object_new(mono_domain_get(), reads.klass);
        mono_runtime_object_init(instance);
        Read(bytes, instance, reads, kind);
        Check(instance);
    }
    else
        RunUnderCanvas(world, bytes, reads, kind, gesture);
    // The collector frees the script objects and everything they made.
    mono_gc_collect(0);
    return 0;
}
