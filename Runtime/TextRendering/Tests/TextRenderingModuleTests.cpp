/*
 * Checks the text rendering module's life cycle, first by calling its initialise and cleanup
 * functions directly, then through the callbacks it registers with the module manager. Both tests
 * look at the published interface pointer, which is process-wide and so must be null again between
 * tests.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Utilities/UTF16String.h"

using namespace FontTesting;
using TextRenderingPrivate::Font;

class TextRenderingModuleTest : public FontTest
{
protected:
    void TearDown() override
    {
        // Runs even when a failed ASSERT leaves a test early; after a test that has already
        // cleaned up, it is a second call.
        CleanupTextRenderingModule();
        FontTest::TearDown();
    }
};

TEST_F(TextRenderingModuleTest, InitialisationPublishesTheInterfaceAndHooksTheDeviceReset)
{
    ASSERT_EQ(TextRendering::GetITextRendering(), nullptr);
    InitializeTextRenderingModule();
    TextRendering::ITextRendering* text = TextRendering::GetITextRendering();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(GfxDevice::InitializeGfxDeviceResourcesCallbacks().IsRegistered(&Font::LoadAllFonts));

    Font& font = MakeStaticFont();
    for (unsigned ch : {unsigned('a'), unsigned('b'), unsigned('c')})
        font.GetCharacterRects().push_back(MakeRecord(ch, 10.0f));
    font.CacheRects();
    // Each glyph advances 10: two take 20 of the 25 units and a third would need 30, so 2 fit.
    EXPECT_EQ(text->FontGetNumCharactersThatFitWithinWidth(&font, UTF16String("abc"), 25.0f, 0, 0), 2);
    // A null font gives a count of 0.
    EXPECT_EQ(text->FontGetNumCharactersThatFitWithinWidth(nullptr, UTF16String("abc"), 25.0f, 0, 0), 0);

    CleanupTextRenderingModule();
    EXPECT_EQ(TextRendering::GetITextRendering(), nullptr);
    EXPECT_FALSE(GfxDevice::InitializeGfxDeviceResourcesCallbacks().IsRegistered(&Font::LoadAllFonts));
}

TEST_F(TextRenderingModuleTest, TheModuleRegistersItsFourCallbacks)
{
    ModuleManager::ResetForTests();
    ModuleManager& manager = ModuleManager::Get();
    // The initialise list may hold entries even after the reset, so its growth is measured; the
    // other three must end with exactly one.
    const uint32_t before = manager.m_InitializeModule.GetNumRegistered();
    RegisterModule_TextRendering();
    EXPECT_EQ(manager.m_InitializeModule.GetNumRegistered(), before + 1);
    EXPECT_EQ(manager.m_CleanupModule.GetNumRegistered(), 1u);
    EXPECT_EQ(manager.m_RegisterClasses.GetNumRegistered(), 1u);
    EXPECT_EQ(manager.m_RegisterICalls.GetNumRegistered(), 1u);
    // The old count is the index of the newly added callback: with 2 registered before, it is
    // entry 2.
    manager.m_InitializeModule[before]();
    EXPECT_NE(TextRendering::GetITextRendering(), nullptr);
    manager.m_CleanupModule[0]();
    EXPECT_EQ(TextRendering::GetITextRendering(), nullptr);
    ModuleManager::ResetForTests();
}
