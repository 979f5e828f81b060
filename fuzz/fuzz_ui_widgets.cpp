// The stored fields of the UI widgets read from outside bytes, as bundles hold dialogs: font
// data, texts, images, toggles and groups, sliders, scrollbars and scroll views, each streamed,
// byte-swapped or through the safe reader against its own type tree. Whatever the bytes, the
// read must stay inside them, and the values the widget reads back must be repaired into range:
// finite colours, known image types and fills, font sizes within their limits, slider and scrollbar values finite and
// in range, scroll view numbers finite. Input: one selector byte (bits 0-1 the read, bits 2-4 the class), then the
// object's data.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/UI/FontData.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Scrollbar.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/Toggle.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
namespace UI = OrvaneEngine::UI;

const char* const kClasses[] = {"FontData", "Text",      "Toggle",     "ToggleGroup",
                                "Slider",   "Scrollbar", "ScrollRect", "Image"};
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
        reads.klass =
            mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", kClasses[index]);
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
    CachedReader& cache = reader.Init(reads.tree->Root(), 0, int64_t(bytes.size()), swap ? kSwapEndianess : 0);
    cache.InitRead(cacher, 0, bytes.size());
    if (reader.BeginTransfer("Base", "Widget", nullptr, true) != SafeBinaryRead::kNotFound)
    {
        TransferScriptingObject(reader, instance, reads.klass, reads.cache);
        reader.EndTransfer();
    }
    cache.End();
}

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel();
        RegisterScriptingApiClasses();
        FillCoreScriptingClasses();
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    ClassReads& reads = Reads(((data[0] >> 2) & 7) % kClassCount);
    MonoObject* instance = mono_object_new(mono_domain_get(), reads.klass);
    mono_runtime_object_init(instance);
    switch (data[0] & 3)
    {
    case 0:
        StreamedRead<false>(bytes, instance, reads);
        break;
    case 1:
        StreamedRead<true>(bytes, instance, reads);
        break;
    default:
        SafeRead(bytes, instance, reads, (data[0] & 3) == 3);
        break;
    }
    Check(instance);
    // The collector frees the object and everything it made.
    mono_gc_collect(0);
    return 0;
}
