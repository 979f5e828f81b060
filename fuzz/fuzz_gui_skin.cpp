// GUI skins arrive from outside as stored scriptable objects: any bytes are read as a skin's
// script fields (its font, twenty styles, the custom styles and the settings) through the
// script-field transfer, streamed in either byte order or through the safe reader against the
// class's own layout; the skin's style cache is built, and a few of the styles it lists (which
// ones, the input says) measure a fixed content with a small static font. No size may come out
// non-finite, a count past the data must read as empty, and nothing may read past what was given.
// Input: one selector byte (bits 0-1 the read: streamed, swapped, safe, safe swapped; bits 2-7
// the first style measured, counted round the skin's list), then the skin's fields.
#include "FuzzFlags.h"
#include "FuzzFonts.h"
#include "FuzzRecordingDevice.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/IMGUIScriptingClasses.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Serialization/TransferScriptingObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/ScriptingApiRegistration.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace GuiSkinFuzz
{
TextRenderingPrivate::Font* SkinFont()
{
    static TextRenderingPrivate::Font* font = []
    {
        // Refused values are logged on purpose.
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        TextRenderingPrivate::Font* f = FuzzFonts::NewGlyphFont();
        f->SetFontSize(12);
        InitializeTextRenderingModule();
        return f;
    }();
    return font;
}

MonoClass* SkinClass()
{
    static MonoClass* klass = []
    {
        RegisterScriptingApiClasses();
        InitializeModule_IMGUI();
        FillIMGUIScriptingClasses();
        FillCoreScriptingClasses();
        return mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::GUISkin));
    }();
    return klass;
}

// The class's queues are built once, as in the engine, and kept for the process.
const MonoScriptCache* SkinScriptCache()
{
    static MonoScriptCache* cache = new MonoScriptCache(1, SkinClass());
    return cache;
}

template<bool kSwap>
void StreamedRead(const dynamic_array<uint8_t>& bytes, MonoObject* skin)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    TransferScriptingObject(reader, skin, SkinClass(), SkinScriptCache());
    cache.End();
}

void SafeRead(const dynamic_array<uint8_t>& bytes, MonoObject* skin, bool swap)
{
    static TypeTree* tree = [skin]
    {
        auto* made = new TypeTree();
        ProxyTransfer proxy(*made, 0, nullptr, 0);
        proxy.BeginTransfer("Base", "GUISkin", nullptr, 0);
        TransferScriptingObject(proxy, skin, SkinClass(), nullptr);
        proxy.EndTransfer();
        return made;
    }();
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache =
        reader.Init(tree->Root(), 0, int64_t(bytes.size()), swap ? kSwapEndianess : kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    if (reader.BeginTransfer("Base", "GUISkin", nullptr, true) != SafeBinaryRead::kNotFound)
    {
        TransferScriptingObject(reader, skin, SkinClass(), SkinScriptCache());
        reader.EndTransfer();
    }
    cache.End();
}

constexpr size_t kMeasuredStyles = 3;

void CheckFinite(float v)
{
    if (!std::isfinite(v))
        __builtin_trap();
}
} // namespace GuiSkinFuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzFlags::WithoutEntropicSchedule(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GuiSkinFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(&FuzzFonts::RegisterFontClasses);
    // Nothing here reads the journal: its lines (a checksum of every upload) would be most of the
    // device's cost.
    device->journalling = false;
    if (size < 1)
        return 0;
    TextRenderingPrivate::Font* font = SkinFont();
    static dynamic_array<uint8_t> bytes;
    // One block copy (an element-wise assign is a loop of checked compares in this build).
    bytes.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(bytes.data(), data + 1, size - 1);
    MonoObject* instance = mono_object_new(mono_domain_get(), SkinClass());
    mono_runtime_object_init(instance);
    ScriptRef<OrvaneEngine::GUISkin> skin(dynamic_cast<OrvaneEngine::GUISkin*>(instance));
    if (skin == nullptr)
        __builtin_trap();
    switch (data[0] & 3)
    {
    case 0:
        StreamedRead<false>(bytes, instance);
        break;
    case 1:
        StreamedRead<true>(bytes, instance);
        break;
    default:
        SafeRead(bytes, instance, (data[0] & 3) == 3);
        break;
    }

    GUIState& state = GetSpecificGUIState(0);
    InputEvent layout;
    layout.Init(0);
    layout.type = 8;
    state.SetEvent(layout);

    // What the engine does when a stored skin becomes active.
    skin->OnEnable();
    OrvaneEngine::GUIContent content(std::string("Skin\ttext\nline two"));
    // Each measure lays the text out again, and a skin lists twenty styles and any number of
    // custom ones: measuring all of them took most of an input. A few, chosen by the input, go
    // through the same steps, and every style of the list can be chosen.
    const std::vector<ScriptRef<OrvaneEngine::GUIStyle>> styles = skin->GetEnumerator();
    const size_t first = styles.empty() ? 0 : size_t(data[0] >> 2) % styles.size();
    for (size_t i = 0; i < styles.size() && i < kMeasuredStyles; ++i)
    {
        const ScriptRef<OrvaneEngine::GUIStyle>& style = styles[(first + i) % styles.size()];
        style->m_Native.m_Font = PPtr<Object>(font);
        const OrvaneEngine::Vector2 measured = style->CalcSize(&content);
        CheckFinite(measured.x);
        CheckFinite(measured.y);
        CheckFinite(style->CalcHeight(&content, 60.0f));
        const OrvaneEngine::Vector2 screen = style->CalcScreenSize(measured);
        CheckFinite(screen.x);
        CheckFinite(screen.y);
        float minWidth = 0.0f, maxWidth = 0.0f;
        style->CalcMinMaxWidth(&content, minWidth, maxWidth);
        CheckFinite(minWidth);
        CheckFinite(maxWidth);
    }
    skin->GetStyle("no such style");
    CheckFinite(skin->get_settings()->get_cursorFlashSpeed());
    TextRenderingPrivate::TextMeshGenerator::Flush();
    skin = nullptr;
    // The collector frees the skin and everything its read made.
    mono_gc_collect(0);
    // The device's journal and records would keep every input's calls and uploads: memory that
    // only grows, and a leak check over the whole heap after each input.
    device->ClearRecords();
    return 0;
}
