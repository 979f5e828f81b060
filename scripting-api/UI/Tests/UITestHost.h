#pragma once
// The UI test host: the scripting runtime and object model with the script API and the UI
// registered, a clock stepped in frames of 0.25 s, a screen whose size and dots per inch tests
// set, and every UI static reset before and after each test. Frame() steps a frame as the
// player loop does: update, late update, then the canvases' will-render (the UI's rebuild).
// Build() makes a hierarchy of rectangle objects from a short description:
//
//   Canvas: Canvas CanvasScaler
//     Row: HorizontalLayoutGroup size=100x50
//       A: LayoutElement MessageProbe
//       B: -inactive
//
// one object per line, children indented by two spaces under their parent, then the script
// classes to attach by name (UI classes, "Canvas", the host's probes), "size=WxH" for the size
// delta and "-inactive" for an inactive object. MessageProbe records every UI notification it
// receives in Events() as "<object>:<message>".
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/EventSystems/UIBehaviour.h"
#include "scripting-api/UI/Graphic.h"

#include <map>
#include <optional>
#include <string>

namespace UITesting
{
class HostScreen : public RecordingScreenManager
{
public:
    float GetDPI() const override { return dpi; }
    float dpi = 0.0f;
};

struct MessageProbe : OrvaneEngine::EventSystems::UIBehaviour
{
    void OnEnable() override { Record("OnEnable"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnRectTransformDimensionsChange() override { Record("OnRectTransformDimensionsChange"); }
    void OnBeforeTransformParentChanged() override { Record("OnBeforeTransformParentChanged"); }
    void OnTransformParentChanged() override { Record("OnTransformParentChanged"); }
    void OnCanvasHierarchyChanged() override { Record("OnCanvasHierarchyChanged"); }
    void OnTransformChildrenChanged() { Record("OnTransformChildrenChanged"); }
    void Record(const std::string& message);
};

// The plain quad of the graphic base; "TestGraphic" in descriptions.
struct TestGraphic : OrvaneEngine::UI::Graphic
{
};

// A canvas renderer whose draw order and move flag a test sets over the engine's;
// "TestCanvasRenderer" in descriptions.
struct TestCanvasRenderer : OrvaneEngine::CanvasRenderer
{
    int get_absoluteDepth() const override { return depth ? *depth : CanvasRenderer::get_absoluteDepth(); }
    bool get_hasMoved() const override { return moved ? *moved : CanvasRenderer::get_hasMoved(); }
    std::optional<int> depth;
    std::optional<bool> moved;
};

class UIHostTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    void Frame();
    void Frames(int count);
    // Returns the first object of the description.
    Orvane::GameObject& Build(const std::string& description);
    Orvane::GameObject& Object(const std::string& name) const;
    OrvaneEngine::RectTransformRef Rect(const std::string& name) const;
    // The first script component of the type on the named object; fails the test when none.
    template<class T>
    T& Get(const std::string& name) const
    {
        T* found = FindScript<T>(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    template<class T>
    T* FindScript(const std::string& name) const
    {
        for (MonoObject* script : ScriptsOf(name))
            if (T* found = dynamic_cast<T*>(script))
                return found;
        return nullptr;
    }
    // A script class of the UI, the engine library or the tests, by name.
    MonoClass* ScriptClass(const std::string& name) const;
    // Attaches a script class to an object, enabled.
    MonoObject& AddScript(Orvane::GameObject& go, const std::string& className);
    // A rectangle object under the parent (none: a root), with its size delta.
    Orvane::GameObject& MakeRect(const std::string& name, Orvane::GameObject* parent = nullptr, float width = 100.0f,
                                 float height = 100.0f);
    void SetScreen(int width, int height, float dpi = 0.0f);

    HostScreen screen;
    // The engine canvases batch every frame on this device.
    RecordingGfxDevice device;

private:
    bool m_StartedPropertyNames = false;
    std::vector<MonoObject*> ScriptsOf(const std::string& name) const;

    std::map<std::string, Orvane::GameObject*> m_Objects;
    MonoClass* m_MessageProbe = nullptr;
    MonoClass* m_TestGraphic = nullptr;
    MonoClass* m_TestCanvasRenderer = nullptr;
};
} // namespace UITesting
