// A frame animation on an image: the sprites follow one another every 0.2 s of frame time
// and start over after the last.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
// Complete: whoever destroys an animation releases its counted sprite references.
#include "scripting-api/Sprite.h"

#include <vector>

struct MonoImage;
struct MonoClass;

namespace VqGUI::GUICtrl
{
class ImageAni : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void Start();
    // Not an engine call: the owner restarts the frame's time when it shows the animation.
    void Enable() { m_Time = 0.0f; }
    void Update();

    void SetSprites(std::vector<ScriptRef<OrvaneEngine::Sprite>> sprites) { m_Sprites = std::move(sprites); }
    void set_frameInterval(float seconds) { m_FrameInterval = seconds; }
    int GetFrameIndex() const { return m_FrameIndex; }

    static MonoClass* Register(MonoImage* image);

private:
    void ShowFrame();

    std::vector<ScriptRef<OrvaneEngine::Sprite>> m_Sprites;
    ScriptRef<MonoObject> m_Image;
    float m_FrameInterval = 0.2f;
    int m_FrameIndex = 0;
    float m_Time = 0.0f;
};
} // namespace VqGUI::GUICtrl
