/*
 * Declares two modules that share the pointer handling of their base and differ in what else they
 * read. Both keep the last two mouse positions and a force flag that scripts can reach under two
 * names. The standalone module adds the input names, the repeat settings and the state of the
 * current run of moves, which only SendMoveEventToSelectedObject changes.
 */
#pragma once
// StandaloneInputModule: touches when there are any, the mouse otherwise, and navigation of
// the selection from the input axes: move events with key-repeat timing, submit and cancel.
#include "scripting-api/UI/EventSystems/PointerInputModule.h"

#include <string>

namespace OrvaneEngine::EventSystems
{
class StandaloneInputModule : public PointerInputModule
{
public:
    // The name is looked up both as an axis and as a button, so the input settings need it to work
    // as both.
    const std::string& get_horizontalAxis() const { return m_HorizontalAxis; }
    void set_horizontalAxis(const std::string& value) { m_HorizontalAxis = value; }
    const std::string& get_verticalAxis() const { return m_VerticalAxis; }
    void set_verticalAxis(const std::string& value) { m_VerticalAxis = value; }
    const std::string& get_submitButton() const { return m_SubmitButton; }
    void set_submitButton(const std::string& value) { m_SubmitButton = value; }
    const std::string& get_cancelButton() const { return m_CancelButton; }
    void set_cancelButton(const std::string& value) { m_CancelButton = value; }
    // Used as a divisor: the wait between repeats is 1 / value seconds, so 10 gives 0.1 s.
    float get_inputActionsPerSecond() const { return m_InputActionsPerSecond; }
    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
    float get_repeatDelay() const { return m_RepeatDelay; }
    void set_repeatDelay(float value) { m_RepeatDelay = value; }
    bool get_forceModuleActive() const { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    // A second name for the force flag: setting either property changes both.
    bool get_allowActivationOnMobileDevice() const { return m_ForceModuleActive; }
    void set_allowActivationOnMobileDevice(bool value) { m_ForceModuleActive = value; }
    int get_inputMode() const { return 0; }

    void UpdateModule() override;
    bool IsModuleSupported() override { return true; }
    bool ShouldActivateModule() override;
    void ActivateModule() override;
    void DeactivateModule() override;
    void Process() override;
    void ProcessMouseEvent() { ProcessMouseEvent(0); }
    void ProcessMouseEvent(int id);

    static MonoClass* Register(MonoClass* pointerInputModule);

protected:
    // The three senders return whether a handler used the event; Process relies on this to stop
    // after the first use.
    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();
    bool ProcessTouchEvents();
    void ProcessMousePress(MouseButtonEventData& data);

private:
    Vector2 GetRawMoveVector();

    std::string m_HorizontalAxis = "Horizontal";
    std::string m_VerticalAxis = "Vertical";
    std::string m_SubmitButton = "Submit";
    std::string m_CancelButton = "Cancel";
    // Unscaled time of the last move sent, so repeats go on while the game's time scale is zero.
    float m_PrevActionTime = 0.0f;
    // Raw movement of the last move sent, compared with the new one to tell a repeat from a turn.
    Vector2 m_LastMoveVector;
    // Moves sent in the current run; the value 1 selects the repeat delay instead of the short
    // interval.
    int m_ConsecutiveMoveCount = 0;
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    float m_InputActionsPerSecond = 10.0f;
    // Seconds between the first and second move of a held direction.
    float m_RepeatDelay = 0.5f;
    bool m_ForceModuleActive = false;
};

// TouchInputModule: touches only; no mouse, no navigation, and activation selects nothing.
class TouchInputModule : public PointerInputModule
{
public:
    bool get_forceModuleActive() const { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    // Shares its field with forceModuleActive, as in the standalone module.
    bool get_allowActivationOnStandalone() const { return m_ForceModuleActive; }
    void set_allowActivationOnStandalone(bool value) { m_ForceModuleActive = value; }

    void UpdateModule() override;
    bool IsModuleSupported() override { return true; }
    bool ShouldActivateModule() override;
    void DeactivateModule() override;
    void Process() override;
    std::string ToString() override;

    static MonoClass* Register(MonoClass* pointerInputModule);

private:
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    bool m_ForceModuleActive = false;
};
} // namespace OrvaneEngine::EventSystems
