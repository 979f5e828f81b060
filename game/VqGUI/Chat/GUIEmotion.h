// The emotion picker of the chat input: one button per emotion that has frames, each inserting
// its token (and a trailing space) into the input through the callback the chat dialog set,
// then closing the picker. And the system tip: a short text announced on the event bus, shown
// for two seconds.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/TransformRef.h"

#include <functional>
#include <string>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class Text;
}

namespace VqGUI::Chat
{
class GUIEmotion : public OrvaneEngine::MonoBehaviour
{
public:
    // Builds the buttons once, by emotion number; numbers without frames get none.
    void Start();
    void Awake();
    void OnClose();

    std::function<void(const std::string&)> Callback;
    OrvaneEngine::TransformRef Grid;

    static std::string TokenOf(int emotion);
    static MonoClass* Register(MonoImage* image);
};

class ChatEmotionItem : public OrvaneEngine::MonoBehaviour
{
public:
    void OnClick();

    std::string EmotionToken;
    OrvaneEngine::ObjectRef<GUIEmotion> Owner;

    static MonoClass* Register(MonoImage* image);
};

class GUISystemTip : public GUIBaseWindow
{
public:
    static constexpr float kShowSeconds = 2.0f;

    void Awake();
    void OnDestroy();
    void Start();
    void ShowSysTip(std::string text);
    void ShowText(const std::string& text);
    void OnShow(bool shown) override;
    void OnUpdate() override;

    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> TipText;
    float ShowSeconds = kShowSeconds;
    float ShownSeconds = 0.0f;

    static MonoClass* Register(MonoImage* image);

private:
    void SetShown(bool shown);
};
} // namespace VqGUI::Chat
