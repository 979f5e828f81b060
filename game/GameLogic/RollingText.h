// A marquee: a text wider than its frame waits five seconds, slides left at 50 units a second
// until its right end meets the frame's, rests five seconds and starts again. A text that fits
// only counts its rest and reports itself finished (the news line then shows the next text).
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/RectTransformRef.h"

#include <string>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class Text;
}

namespace GameLogic
{
class RollingText : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr float kWaitTime = 5.0f;
    static constexpr float kSpeed = 50.0f;

    void LateUpdate();
    // One frame of the marquee (LateUpdate with the frame's time).
    void Step(float deltaTime);

    void SetData(const std::string& text);
    void Reset();
    bool IsNeedRoll() const;
    bool CheckIsRolledToEnd() const;
    bool HasFinished() const { return m_HasFinished; }

    // The frame, the text's rectangle and the text; a missing one makes the marquee idle.
    void SetParts(const OrvaneEngine::RectTransformRef& viewport, const OrvaneEngine::RectTransformRef& textRect,
                  OrvaneEngine::UI::Text* text);

    static MonoClass* Register(MonoImage* image);

private:
    float TextX() const;

    ScriptRef<MonoObject> m_Viewport;
    ScriptRef<MonoObject> m_TextRect;
    ScriptRef<MonoObject> m_Text;
    float m_EndTime = 0.0f;
    float m_StartTime = 0.0f;
    bool m_HasFinished = false;
};
} // namespace GameLogic
