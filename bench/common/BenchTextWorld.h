// The text benchmarks' world: the script runtime with the engine's and the UI's classes over
// the null device, DejaVu Sans in memory (for the engine's fonts and for FreeType's baselines),
// and one script Text component on a rect of the given size.
#pragma once

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "bench/common/NoPlatformFonts.h"
#include "scripting-api/ScriptingApiRegistration.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"
#include "scripting-api/UI/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The rect a world's Text component fills.
struct BenchTextArea
{
    float width;
    float height;
};

struct BenchTextWorld
{
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    GfxDeviceNull device;
    std::vector<char> fontData;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    OrvaneEngine::UI::Text* text = nullptr;

    BenchTextWorld(const char* name, BenchTextArea area)
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        TextRenderingPrivate::SetFontPlatformOperations(&BenchFonts::kNoPlatformFonts);
        RegisterScriptingApiClasses();
        mono_thread_attach(mono_domain_get());
        if (Object::ClassIDToRTTI(TextRenderingPrivate::Font::kClassID) == nullptr)
            InitializeObjectModel(
                []()
                {
                    RegisterClass_Material();
                    RegisterClass_Font();
                });
        if (!Prismel::CommonPropertyNames::IsInitialized())
            Prismel::CommonPropertyNames::StaticInitialize();
        GetGraphicsCaps().maxTextureSize = 4096;
        SetGfxDevice(&device);
        HeadlessUI::InstallScriptingManager();

        std::ifstream in(kFontPath, std::ios::binary);
        fontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(fontData.data()),
                           static_cast<FT_Long>(fontData.size()), 0, &face);

        Orvane::GameObject& go = CreateGameObject(name, "RectTransform", nullptr);
        static_cast<UI::RectTransform&>(go.GetComponentTransform()).SetSizeDelta(Vector2f(area.width, area.height));
        MonoClass* klass =
            mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "Text");
        auto* behaviour =
            static_cast<MonoBehaviour*>(Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->SetScript(PPtr<MonoScript>(CreateMonoScriptFromScriptingType(klass)));
        Orvane::GameObject::AddComponentInternal(go, behaviour);
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        text = static_cast<OrvaneEngine::UI::Text*>(behaviour->GetInstance());
    }
};

// HarfBuzz over a world's face at the size set on it, for the baselines: one font and one buffer
// a row, the text shaped afresh each time.
class BenchShaper
{
public:
    explicit BenchShaper(FT_Face face) : m_Font(hb_ft_font_create_referenced(face)), m_Buffer(hb_buffer_create()) {}
    ~BenchShaper()
    {
        hb_buffer_destroy(m_Buffer);
        hb_font_destroy(m_Font);
    }
    BenchShaper(const BenchShaper&) = delete;
    BenchShaper& operator=(const BenchShaper&) = delete;

    // The glyphs' positions, count of them.
    const hb_glyph_position_t* Shape(const std::string& text, unsigned& count) const
    {
        hb_buffer_clear_contents(m_Buffer);
        hb_buffer_add_utf8(m_Buffer, text.data(), static_cast<int>(text.size()), 0, -1);
        hb_buffer_guess_segment_properties(m_Buffer);
        hb_shape(m_Font, m_Buffer, nullptr, 0);
        return hb_buffer_get_glyph_positions(m_Buffer, &count);
    }

private:
    hb_font_t* m_Font;
    hb_buffer_t* m_Buffer;
};
