/*
 * Paints a texture pixel by pixel in Start and shows it through the RawImage on the same object.
 * The texture is finished before the image is looked up, so without a RawImage it still exists but
 * only a warning is logged.
 */
#include "scripting-api/SampleScreen.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/RawImage.h"
#include "scripting-api/UI/ScriptComponents.h"

namespace Samples
{
void SampleScreen::Start()
{
    using OrvaneEngine::Color;
    m_Texture = Scripting::New<OrvaneEngine::Texture2D>(kSize, kSize);
    // Filtered with repeat, each edge would blend in the opposite quadrant's colour.
    m_Texture->set_wrapMode(OrvaneEngine::TextureWrapMode::Clamp);
    const int half = kSize / 2;
    // Rows count from the bottom.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            // With a size of 64, half is 32: rows 32 to 63 are the top and columns 0 to 31 the
            // left, so pixel (10, 50) comes out red.
            const bool top = y >= half;
            const bool left = x < half;
            const Color color =
                top ? (left ? Color(1, 0, 0, 1) : Color(0, 1, 0, 1)) : (left ? Color(0, 0, 1, 1) : Color(1, 1, 1, 1));
            m_Texture->SetPixel(x, y, color);
        }
    // SetPixel changes only the script-side pixels; one Apply after the loops sends them all to
    // the texture that is drawn.
    m_Texture->Apply();
    Orvane::GameObject* go = OrvaneEngine::UI::GameObjectOf(this);
    auto* image = go != nullptr ? OrvaneEngine::UI::GetComponent<OrvaneEngine::UI::RawImage>(*go) : nullptr;
    if (image == nullptr)
    {
        OrvaneEngine::Debug::LogWarning("SampleScreen: no RawImage on the object to show the texture");
        return;
    }
    image->set_texture(m_Texture.Get());
}

MonoClass* RegisterSampleScreen(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleScreen")
        .Parent(monoBehaviour)
        .CppType<SampleScreen>()
        .Method<&SampleScreen::Start>("Start");
}
} // namespace Samples
