#pragma once
// What a GUI control shows: a text, a tooltip and an image. Conversions from the scripts'
// content copy the strings, so nothing here outlives a script string it borrowed.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/UTF16String.h"

class Texture;

struct GUIContent
{
    UTF16String m_Text;
    UTF16String m_Tooltip;
    PPtr<Texture> m_Image;
};
