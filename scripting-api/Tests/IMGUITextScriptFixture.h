#pragma once
// The GUI script harness with text that measures: a static font whose glyphs (printable ASCII,
// é, Ж, 字; nothing else) are 10 pixels wide on 16-pixel lines, and a style over it without
// padding, so every caret position is column * 10, line * 16.
#include "scripting-api/Font.h"
#include "scripting-api/GUIStyle.h"
#include "scripting-api/Tests/IMGUIScriptFixture.h"

class InputManager;

namespace IMGUIScriptTesting
{
class IMGUITextScriptTest : public IMGUIScriptTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    OrvaneEngine::Font m_Font{nullptr};
    ScriptRef<OrvaneEngine::GUIStyle> m_Style;
    InputManager* m_Input = nullptr; // made here when the harness has none
};
} // namespace IMGUIScriptTesting
