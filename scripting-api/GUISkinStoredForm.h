#pragma once
// The stored form of a GUI skin, as skins arrive from outside: the font, the twenty built-in
// styles in the skin's field order, the custom styles and the settings. Every style goes
// through the native style's checked read; a count past the data reads as empty.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <vector>

namespace OrvaneEngine
{
class GUISkin;

struct GUISkinStoredForm
{
    DECLARE_SERIALIZE(GUISkinStoredForm)

    static constexpr int kBuiltinStyles = 20;
    PPtr<Object> m_Font;
    ::GUIStyle m_Styles[kBuiltinStyles];
    std::vector<::GUIStyle> m_CustomStyles;
    bool m_DoubleClickSelectsWord = true;
    bool m_TripleClickSelectsLine = true;
    ColorRGBAf m_CursorColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_CursorFlashSpeed = -1.0f;
    ColorRGBAf m_SelectionColor{0.5f, 0.5f, 1.0f, 1.0f};
};

// A skin made from the stored values; a style's missing texture leaves it without background.
ScriptRef<GUISkin> MakeGUISkin(const GUISkinStoredForm& stored);

template<class TransferFunction>
void GUISkinStoredForm::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[kBuiltinStyles] = {"m_box",
                                                       "m_button",
                                                       "m_toggle",
                                                       "m_label",
                                                       "m_textField",
                                                       "m_textArea",
                                                       "m_window",
                                                       "m_horizontalSlider",
                                                       "m_horizontalSliderThumb",
                                                       "m_verticalSlider",
                                                       "m_verticalSliderThumb",
                                                       "m_horizontalScrollbar",
                                                       "m_horizontalScrollbarThumb",
                                                       "m_horizontalScrollbarLeftButton",
                                                       "m_horizontalScrollbarRightButton",
                                                       "m_verticalScrollbar",
                                                       "m_verticalScrollbarThumb",
                                                       "m_verticalScrollbarUpButton",
                                                       "m_verticalScrollbarDownButton",
                                                       "m_ScrollView"};
    transfer.TransferWithTypeString(m_Font, "m_Font", "PPtr<Font>");
    for (int i = 0; i < kBuiltinStyles; ++i)
        transfer.Transfer(m_Styles[i], kNames[i]);
    transfer.Transfer(m_CustomStyles, "m_CustomStyles");
    transfer.Transfer(m_DoubleClickSelectsWord, "m_DoubleClickSelectsWord");
    transfer.Transfer(m_TripleClickSelectsLine, "m_TripleClickSelectsLine");
    transfer.Align();
    transfer.Transfer(m_CursorColor, "m_CursorColor");
    transfer.Transfer(m_CursorFlashSpeed, "m_CursorFlashSpeed");
    transfer.Transfer(m_SelectionColor, "m_SelectionColor");
}
} // namespace OrvaneEngine
