/*
 * Sets up and takes down the process-wide state that text mesh and GUI text tests run against:
 * object model, graphics device, screen manager, time manager and the generator's cached meshes
 * and default font. SetUp starts the object model before it produces the time manager, and
 * TearDown undoes the globals around the base teardown. MakeGlyphFont then gives a test a font
 * with known metrics.
 */
#include "Runtime/TextRendering/Tests/TextMeshTestFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMesh.h"

namespace FontTesting
{
namespace
{
void RegisterTextMeshTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_Material();
    RegisterClass_Font();
    RegisterClass_GUIText();
    RegisterClass_TextMesh();
}
} // namespace

void TextMeshTest::SetUp()
{
    ObjectModelTesting::Journal().clear();
    UseNoPlatformFonts();
    ObjectModelTesting::StartObjectModel(&RegisterTextMeshTestClasses);
    // The device and screen are members of the fixture, so the globals set here must be cleared
    // before it is destroyed.
    SetGfxDevice(&m_Device);
    m_Screen.width = 1024;
    m_Screen.height = 768;
    SetScreenManager(&m_Screen);
    m_Time = static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Time->Reset();
    m_Time->ResetTime(true);
    m_Time->SetCaptureFramerate(4);
    SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    TextRenderingPrivate::TextMeshGenerator::ResetDefaultFontForTests();
}

void TextMeshTest::TearDown()
{
    // Cached meshes go while the object model that owns them is up.
    TextRenderingPrivate::TextMeshGenerator::Flush();
    // The object model is torn down without the destruction protocol, from a list taken
    // first: components give up the meshes they own before that list is made.
    dynamic_array<Object*> textMeshes(kMemTempAlloc);
    Object::FindObjectsOfType(TextRenderingPrivate::TextMesh::kClassID, textMeshes, false);
    for (Object* object : textMeshes)
        object->MainThreadCleanup();
    // Reset at both ends, so a default font from one test's object model is not carried into the
    // next.
    TextRenderingPrivate::TextMeshGenerator::ResetDefaultFontForTests();
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    SetScreenManager(nullptr);
    FontTest::TearDown();
    // Comes after the base teardown, which therefore still runs with a device set.
    SetGfxDevice(nullptr);
}

TextRenderingPrivate::Font& TextMeshTest::MakeGlyphFont()
{
    TextRenderingPrivate::Font& font = MakeStaticFont();
    // Codes 32 to 126, so 95 glyphs from space to tilde; 127 is left out.
    for (unsigned ch = 32; ch < 127; ++ch)
        font.GetCharacterRects().push_back(MakeRecord(ch, 10.0f));
    font.SetLineSpacing(16.0f);
    font.SetFontSize(16);
    // Called once the records are all in, as the rects are cached from them.
    font.CacheRects();
    auto* material = static_cast<Orvane::Material*>(
        Object::Produce(Orvane::Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    font.SetMaterial(material);
    return font;
}
} // namespace FontTesting
