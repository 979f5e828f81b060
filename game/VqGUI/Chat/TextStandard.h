// The chat's font metrics: the width of one full-width character in the chat font, measured on
// a sample text, and the line height, which is the font size.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <string>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class Text;
}

namespace VqGUI::Chat
{
class TextStandard : public OrvaneEngine::MonoBehaviour
{
public:
    // The font size the sample text is set in.
    static constexpr int kSampleFontSize = 26;

    void Awake();
    void OnDestroy();
    // The sample's preferred width at the sample's size, else the size itself.
    float GetSbcCaseWidth(int fontSize) const;
    float GetFontHeight(int fontSize) const { return static_cast<float>(fontSize); }
    static std::string GetSbcCase() { return "\xE4\xB8\xAD"; } // a CJK ideograph, full width
    void SetSample(OrvaneEngine::UI::Text* sample);

    static TextStandard* Instance() { return s_Instance; }
    static MonoClass* Register(MonoImage* image);

private:
    ScriptRef<MonoObject> m_Sample;
    static TextStandard* s_Instance;
};
} // namespace VqGUI::Chat
