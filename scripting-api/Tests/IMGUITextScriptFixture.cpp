/*
 * Prepares a font, a style and the input state for GUI tests that measure text, and takes them
 * down again. SetUp runs the base fixture first, starts the text module, fills a font with fixed
 * glyphs, gives it a material and puts the style on top. It then resets state shared between
 * tests: the repeat clock, the key actions, the pasteboard, touch keyboard support and, where none
 * exists, the input manager. TearDown lets go of the style and font before it cleans up the text
 * module, and runs the base fixture's part last.
 */
#include "scripting-api/Tests/IMGUITextScriptFixture.h"

#include "Platform/Application/SystemServices.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "scripting-api/GUIRepeatClock.h"
#include "scripting-api/TextEditor.h"
#include "scripting-api/TouchScreenKeyboard.h"

namespace IMGUIScriptTesting
{
namespace
{
// Every glyph has the same box and advance and differs in its code alone, so a caret's x follows
// from its column.
TextRenderingPrivate::CharacterInfo GlyphOf(unsigned code)
{
    TextRenderingPrivate::CharacterInfo info;
    info.index = code;
    info.advance = 10.0f;
    info.vert = Rectf(0.0f, 0.0f, 10.0f, -10.0f);
    info.uv = Rectf(0.0f, 0.0f, 0.01f, 0.01f);
    return info;
}
} // namespace

void IMGUITextScriptTest::SetUp()
{
    IMGUIScriptTest::SetUp();
    InitializeTextRenderingModule();
    auto* font = static_cast<TextRenderingPrivate::Font*>(
        ::Object::Produce(TextRenderingPrivate::Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    for (unsigned code = 32; code < 127; ++code)
        font->GetCharacterRects().push_back(GlyphOf(code));
    for (unsigned code : {0xE9u, 0x416u, 0x5B57u})
        font->GetCharacterRects().push_back(GlyphOf(code));
    font->SetLineSpacing(16.0f);
    font->SetFontSize(16);
    font->CacheRects();
    auto* material = static_cast<Orvane::Material*>(
        ::Object::Produce(Orvane::Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    material->Reset();
    font->SetMaterial(material);
    m_Font = OrvaneEngine::Font::Of(font);
    m_Style = ScriptRef<OrvaneEngine::GUIStyle>(new OrvaneEngine::GUIStyle());
    m_Style->set_name("text");
    m_Style->set_font(m_Font);
    OrvaneEngine::GUIRepeatClock::ResetForTests();
    OrvaneEngine::TextEditor::ResetKeyActionsForTests();
    SystemServices::SetPasteboardString(std::string());
    OrvaneEngine::TouchScreenKeyboard::SetSupportedForTests(false);
    // The composition string and the text-input flag live in the input manager.
    if (GetInputManagerPtr() == nullptr)
    {
        // Made only when none is registered. A non-null m_Input later tells TearDown that the
        // registration is its own to remove.
        m_Input = ObjectTransferTesting::Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
    }
}

void IMGUITextScriptTest::TearDown()
{
    // Cleared in whichever manager is registered, including one that outlives this test, so that
    // no composition text reaches the next.
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionString(std::string());
    if (m_Input != nullptr)
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
    m_Input = nullptr;
    SystemServices::SetPasteboardString(std::string());
    OrvaneEngine::TouchScreenKeyboard::ResetForTests();
    m_Style = nullptr;
    m_Font = OrvaneEngine::Font(nullptr);
    TextRenderingPrivate::TextMeshGenerator::Flush();
    CleanupTextRenderingModule();
    ResetGUIStyleResourcesForTests();
    IMGUIScriptTest::TearDown();
}
} // namespace IMGUIScriptTesting
