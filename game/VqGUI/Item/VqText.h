// A text label inside a scrolling area that goes back to the top whenever its text is set,
// even to the same text again.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <string>

struct MonoImage;
struct MonoClass;

namespace VqGUI::ItemGui
{
class VqText : public OrvaneEngine::MonoBehaviour
{
public:
    void set_text(const std::string& value);
    std::string get_text() const;
    void RestY();

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> text;
    // The text's rectangle, looked up on first use.
    ScriptRef<MonoObject> rect;
};
} // namespace VqGUI::ItemGui
