// The two rows of the lock dialog: the game lock (a switch, its status text and, while locked,
// the countdown of the time left) and the logon lock (a switch and its status text). Pressing a
// switch asks the dialog in the scene to change the lock; the answer sets the row.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <cstdint>
#include <string>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine
{
struct Color;
}

namespace AppLogic::MainScene::SecretTool
{
// What both rows share: the switch ("Switch") and the status text ("StatusText").
class GuiLockPanelBase : public OrvaneEngine::MonoBehaviour
{
public:
    void SetWaitingStatus();
    void SetQueryingStatus();
    // 0 off, 1 on, 2 busy; -1 without a switch.
    int SwitchState() const;
    std::string StatusText() const;

    static constexpr const char* kSwitchPart = "Switch";
    static constexpr const char* kStatusPart = "StatusText";
    static constexpr int kWaitingTextId = 10156;
    static constexpr int kQueryingTextId = 10164;

protected:
    void SetRow(int switchState, const std::string& text, const OrvaneEngine::Color& colour);
    bool IsBusy() const { return SwitchState() == 2; }
};

class GuiGameLockPanel : public GuiLockPanelBase
{
public:
    void SetLockStatue(int32_t remainSeconds);
    void RestoreLockStatus();
    void SetUnLockStatue();
    void Update();
    void BtnSwitchClick();
    void StartCountDown();
    void DoCountDown();
    std::string GetShowText() const;
    // The row's text for a remaining time: whole days from one day on, else hours, minutes and
    // seconds; a time below zero reads as zero.
    static std::string ShowTextFor(int32_t remainSeconds);

    int32_t RemainSeconds() const { return m_Remain; }

    static constexpr int kDaysTextId = 10155;
    static constexpr int kTimeTextId = 10157;
    static constexpr int kUnlockedTextId = 10154;
    static MonoClass* Register(MonoImage* image);

private:
    float m_StartTime = 0.0f;
    int32_t m_StartRemain = 0;
    int32_t m_Remain = 0;
};

class GuiLogonLockPanel : public GuiLockPanelBase
{
public:
    void SetLockStatue();
    void SetUnLockStatue();
    void BtnSwitchClick();

    static constexpr int kOnTextId = 10204;
    static constexpr int kOffTextId = 10205;
    static MonoClass* Register(MonoImage* image);
};
} // namespace AppLogic::MainScene::SecretTool
