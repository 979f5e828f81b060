#pragma once
// PointerInputModule: what mouse and touch modules share. One pointer data object per pointer
// id lives across frames (touches by finger id; -1, -2, -3 the left, right and middle mouse
// buttons); each frame samples the mouse or a touch and raycasts through the event system;
// drags start once the pointer moved the system's pixel threshold from the press.
#include "scripting-api/Input.h"
#include "scripting-api/UI/EventSystems/BaseInputModule.h"

#include <map>
#include <memory>

namespace OrvaneEngine::EventSystems
{
class PointerInputModule : public BaseInputModule
{
public:
    static constexpr int kMouseLeftId = -1;
    static constexpr int kMouseRightId = -2;
    static constexpr int kMouseMiddleId = -3;

    class MouseButtonEventData
    {
    public:
        PointerEventData::FramePressState buttonState = PointerEventData::FramePressState::NotChanged;
        PointerEventData* buttonData = nullptr;
        bool PressedThisFrame() const;
        bool ReleasedThisFrame() const;
    };
    struct ButtonState
    {
        PointerEventData::InputButton button = PointerEventData::InputButton::Left;
        MouseButtonEventData eventData;
    };
    class MouseState
    {
    public:
        bool AnyPressesThisFrame() const;
        bool AnyReleasesThisFrame() const;
        ButtonState& GetButtonState(PointerEventData::InputButton button);
        void SetButtonState(PointerEventData::InputButton button, PointerEventData::FramePressState stateForMouseButton,
                            PointerEventData* data);

    private:
        std::vector<std::unique_ptr<ButtonState>> m_TrackedButtons;
    };

    // True when the data was created; with create false a missing id gives null.
    bool GetPointerData(int id, PointerEventData*& data, bool create);
    void RemovePointerData(PointerEventData& data);
    PointerEventData& GetTouchPointerEventData(const Touch& input, bool& pressed, bool& released);
    static void CopyFromTo(const PointerEventData& from, PointerEventData& to);
    static PointerEventData::FramePressState StateForMouseButton(int buttonId);
    MouseState& GetMousePointerEventData() { return GetMousePointerEventData(0); }
    virtual MouseState& GetMousePointerEventData(int id);
    PointerEventData* GetLastPointerEventData(int id);
    virtual void ProcessMove(PointerEventData& pointerEvent);
    virtual void ProcessDrag(PointerEventData& pointerEvent);
    bool IsPointerOverGameObject(int pointerId) override;
    static bool ShouldStartDrag(const Vector2& pressPos, const Vector2& currentPos, float threshold,
                                bool useDragThreshold);
    std::string ToString() override;

    static MonoClass* Register(MonoClass* baseInputModule);

    // One touch of the frame: press and release, then move and drag or the pointer's removal.
    void ProcessOneTouch(const Touch& touch);

protected:
    void ClearSelection();
    void DeselectIfSelectionChanged(const GameObjectRef& currentOverGo, BaseEventData& pointerEvent);
    // The steps of a press and a release shared by the touch and the mouse.
    void ProcessPressSteps(PointerEventData& data, const GameObjectRef& currentOverGo);
    void ProcessReleaseSteps(PointerEventData& data, const GameObjectRef& currentOverGo);
    void ProcessTouchPress(PointerEventData& pointerEvent, bool pressed, bool released);

    std::map<int, ScriptRef<PointerEventData>> m_PointerData;

private:
    void RaycastInto(PointerEventData& data);
    MouseState m_MouseState;
};
} // namespace OrvaneEngine::EventSystems
