// The immediate-mode GUI's per-frame cost on the null device: 100 labels measured with CalcSize
// and drawn, 100 buttons, through a layout and a repaint pass, as one behaviour's OnGUI would
// run them. Baselines: the text-cache hits and control-id lookups the frame needs at least, and,
// for the cold frame, the text generator run directly on the same 200 texts into the same meshes.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/UI/UIVertex.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/NoPlatformFonts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextMeshGenerator;

constexpr int kControls = 100; // of each kind
constexpr int kLayout = 8, kRepaint = 7;

struct GUIScene
{
    GfxDeviceNull device;
    Font* font = nullptr;
    GUIStyle style;
    std::vector<GUIContent> labels, buttons;
    ObjectGUIState objectState;

    GUIScene()
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        TextRenderingPrivate::SetFontPlatformOperations(&BenchFonts::kNoPlatformFonts);
        InitializeObjectModel(
            []()
            {
                RegisterClass_Material();
                RegisterClass_Font();
            });
        GetGraphicsCaps().maxTextureSize = 4096;
        SetGfxDevice(&device);
        InitializeTextRenderingModule();
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        font = static_cast<Font*>(Object::Produce(Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        font->SetTexture(texture);
        font->SetConvertCase(TextRenderingPrivate::kDynamicFont);
        font->SetFontSize(14);
        font->GetFontData().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        style.m_Font = PPtr<Object>(font);
        style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
        style.m_Padding = RectOffset{4, 4, 2, 2};
        for (int i = 0; i < kControls; ++i)
        {
            labels.emplace_back();
            labels.back().m_Text = UTF16String(("Label number " + std::to_string(i)).c_str());
            buttons.emplace_back();
            buttons.back().m_Text = UTF16String(("Button " + std::to_string(i)).c_str());
        }
    }

    void Pass(int type)
    {
        GUIState& state = GetSpecificGUIState(0);
        InputEvent event;
        event.Init(0);
        event.type = type;
        event.mousePosition = Vector2f(-1.0f, -1.0f);
        state.SetEvent(event);
        state.m_ClipState.BeginOnGUI(state.GetCurrentEvent());
        state.BeginOnGUI(objectState);
        for (int i = 0; i < kControls; ++i)
        {
            const Vector2f size = style.CalcSize(labels[size_t(i)]);
            IMGUI::GUILabel(state, Rectf(0.0f, float(i) * 20.0f, size.x, size.y), labels[size_t(i)], style);
        }
        for (int i = 0; i < kControls; ++i)
            benchmark::DoNotOptimize(
                IMGUI::GUIButton(state, Rectf(200.0f, float(i) * 20.0f, 90.0f, 18.0f), buttons[size_t(i)], style));
        state.EndOnGUI();
        state.m_ClipState.EndOnGUI(state.GetCurrentEvent());
    }
    void Frame()
    {
        Pass(kLayout);
        Pass(kRepaint);
    }
    TextMeshGenerator* Get(const GUIContent& content)
    {
        return TextMeshGenerator::Get(content.m_Text, font, TextRendering::kUpperLeft, TextRendering::kAuto, 0.0f,
                                      16.0f, 1.0f, true, true, ColorRGBA32(255, 255, 255, 255), 1.0f, 0, 0);
    }
};

// The text meshes a row left in the generator cache go when it ends: the cache's list is a
// function static, destroyed at exit before the leak checker looks, and nothing else holds them
// (the app's shutdown flushes the cache the same way). The next row warms its own.
void ReleaseCachedText()
{
    TextMeshGenerator::Flush();
}

GUIScene& Scene()
{
    static GUIScene scene;
    return scene;
}

void BM_FrameWarm(benchmark::State& state)
{
    GUIScene& scene = Scene();
    scene.Frame();
    for (auto _ : state)
        scene.Frame();
    state.SetItemsProcessed(state.iterations() * 2 * kControls);
    ReleaseCachedText();
}
BENCHMARK(BM_FrameWarm)->Unit(benchmark::kMicrosecond);

// What a warm frame cannot avoid: one cache hit per text and one id per control.
void BM_CacheHitsAndIdLookups(benchmark::State& state)
{
    GUIScene& scene = Scene();
    GUIState& gui = GetSpecificGUIState(0);
    for (int i = 0; i < kControls; ++i)
    {
        scene.Get(scene.labels[size_t(i)]);
        scene.Get(scene.buttons[size_t(i)]);
    }
    for (auto _ : state)
    {
        scene.objectState.BeginOnGUI();
        for (int i = 0; i < kControls; ++i)
        {
            benchmark::DoNotOptimize(scene.Get(scene.labels[size_t(i)]));
            benchmark::DoNotOptimize(scene.Get(scene.buttons[size_t(i)]));
            benchmark::DoNotOptimize(scene.objectState.GetNext(gui, IMGUI::kButtonHint, kFocusTypeNative));
            benchmark::DoNotOptimize(scene.objectState.GetNext(gui, IMGUI::kButtonHint, kFocusTypeNative));
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * kControls);
    ReleaseCachedText();
}
BENCHMARK(BM_CacheHitsAndIdLookups)->Unit(benchmark::kMicrosecond);

// The first frame after the cache was emptied: every text laid out once (the atlas stays warm).
void BM_FrameCold(benchmark::State& state)
{
    GUIScene& scene = Scene();
    scene.Frame();
    for (auto _ : state)
    {
        state.PauseTiming();
        TextMeshGenerator::Flush();
        state.ResumeTiming();
        scene.Frame();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kControls);
    ReleaseCachedText();
}
BENCHMARK(BM_FrameCold)->Unit(benchmark::kMicrosecond);

// The baseline of the cold frame: its 200 text meshes built with nothing of the GUI or the text
// cache around them. The text generator runs directly on the same texts with the settings the
// style gives the cache (rich text, no wrap, tab 16, pixel correct), and each layout becomes a new
// mesh through the mesh's own calls, as the cache builds its entries: positions, colours and
// texture coordinates, each material's triangles, the layout's bounds and its cursor positions.
// The meshes go between iterations, untimed, as the cold frame's cache is flushed.
void BM_DirectTextGeneratorRunsIntoMeshes(benchmark::State& state)
{
    GUIScene& scene = Scene();
    dynamic_array<UI::UIVertex> vertices;
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uvs;
    std::vector<Vector2f> cursors;
    std::vector<Mesh*> meshes;
    const auto build = [&](const GUIContent& content)
    {
        vertices.resize_initialized(size_t(content.m_Text.length) * 4 + 4, UI::UIVertex());
        TextRenderingPrivate::NativeTextGenerator generator(content.m_Text, scene.font, ColorRGBA32(255, 255, 255, 255),
                                                            0, 1.0f, Vector2f(0.0f, FLT_MAX), true, 0, 1.0f, 0, 16,
                                                            true, 1.0f, 1.0f, false, false, &vertices);
        generator.Setup();
        generator.ProcessString();
        const Rectf bounds = generator.GetBounds();
        auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        const auto count = static_cast<uint32_t>(vertices.size());
        mesh->ResizeVertices(count, TextRenderingPrivate::kTextMeshChannels);
        positions.resize(count);
        colors.resize(count);
        uvs.resize(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const UI::UIVertex& v = vertices[i];
            positions[i] = Vector3f(v.position[0], v.position[1], v.position[2]);
            colors[i] = v.color;
            uvs[i] = Vector2f(v.uv0[0], v.uv0[1]);
        }
        mesh->SetVertices(positions.data(), count);
        mesh->SetColors(colors.data(), count);
        mesh->SetUv(0, uvs.data(), count);
        const int materials = std::clamp(generator.GetMaterialCount(), 1, TextRenderingPrivate::kMaxTextMaterials);
        mesh->SetSubMeshCount(materials, false);
        for (int m = 0; m < materials; ++m)
        {
            const std::vector<uint16_t>& indices = generator.GetIndices(m);
            if (!indices.empty())
                mesh->SetIndicesComplex(indices.data(), static_cast<uint32_t>(indices.size()), m, kPrimitiveTriangles,
                                        Mesh::k16BitIndices);
        }
        const float w = bounds.width, h = bounds.height;
        mesh->SetBounds(
            AABB(Vector3f(bounds.x + w / 2.0f, bounds.y + h / 2.0f, 0.0f), Vector3f(w / 2.0f, h / 2.0f, 0.0f)));
        mesh->SetChannelsDirty(TextRenderingPrivate::kTextMeshChannels, false);
        cursors.assign(generator.GetCursorPositions().begin(), generator.GetCursorPositions().end());
        meshes.push_back(mesh);
    };
    const auto release = [&]
    {
        for (Mesh* mesh : meshes)
            DestroySingleObject(mesh);
        meshes.clear();
    };
    for (int i = 0; i < kControls; ++i)
    {
        build(scene.labels[size_t(i)]);
        build(scene.buttons[size_t(i)]);
    }
    release();
    for (auto _ : state)
    {
        for (int i = 0; i < kControls; ++i)
        {
            build(scene.labels[size_t(i)]);
            build(scene.buttons[size_t(i)]);
        }
        state.PauseTiming();
        release();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kControls);
    ReleaseCachedText();
}
BENCHMARK(BM_DirectTextGeneratorRunsIntoMeshes)->Unit(benchmark::kMicrosecond);
} // namespace
