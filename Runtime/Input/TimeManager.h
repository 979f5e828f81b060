#pragma once
// TimeManager: the game's clocks. The dynamic clock advances once per frame; the fixed clock
// follows it in equal steps through the fixed-step loop; the active clock is a copy of the
// fixed one inside a fixed step and of the dynamic one otherwise, so code that asks for the
// time sees fixed-step values inside a fixed step without knowing it. Frame advances are
// bounded by the maximum timestep and scaled by the time scale; game time is re-anchored to
// real time every frame, so clamping and scaling never drift.
#include "Runtime/BaseClasses/GameManager.h"

class TimeManager : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(TimeManager, GlobalGameManager, 5, "TimeManager")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    struct TimeHolder
    {
        double m_CurFrameTime = 0.0;
        double m_LastFrameTime = 0.0;
        float m_DeltaTime = 0.0f;
        float m_SmoothDeltaTime = 0.0f;
        float m_SmoothingWeight = 0.0f;
        float m_InvDeltaTime = 0.0f;
    };

    TimeManager(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // One frame of the dynamic clock.
    virtual void Update();

    // Advances the fixed clock by one step when the dynamic clock allows it.
    bool StepFixedTime();
    void ResetTime(bool isPlaying);
    // Whatever the argument: the next frame is the first after a pause.
    void SetPause(bool pause);
    // The load's duration never becomes a frame's delta.
    void DidFinishLoadingScene();

    // Clamped to [0.0001, 10]; raises the maximum timestep to it when larger.
    void SetFixedDeltaTime(float fixedDeltaTime);
    // The larger of the value and the fixed timestep.
    void SetMaximumDeltaTime(float maximumDeltaTime);
    // 0 to 100 inclusive; anything else is refused with an error and changes nothing.
    void SetTimeScale(float scale);

    // ---- The active clock ----
    double GetCurTime() const { return m_ActiveTime.m_CurFrameTime; }
    float GetDeltaTime() const { return m_ActiveTime.m_DeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.m_SmoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.m_InvDeltaTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.m_CurFrameTime + m_LevelLoadOffset; }

    // ---- The other clocks ----
    double GetFixedTime() const { return m_FixedTime.m_CurFrameTime; }
    float GetFixedDeltaTime() const { return m_FixedTime.m_DeltaTime; }
    double GetDynamicTime() const { return m_DynamicTime.m_CurFrameTime; }
    double GetUnscaledTime() const { return m_UnscaledTime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    // Time since start-up minus the real zero time.
    double GetRealtime() const;
    const TimeHolder& GetFixedTimeHolder() const { return m_FixedTime; }
    const TimeHolder& GetDynamicTimeHolder() const { return m_DynamicTime; }

    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }
    int GetCaptureFramerate() const { return m_CaptureFramerate; }
    void SetCaptureFramerate(int rate) { m_CaptureFramerate = rate; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetTimeScale() const { return m_TimeScale; }
    bool IsUsingFixedTimeStep() const { return m_IsInsideFixedStep; }

    static float CalcInvDeltaTime(float dt);
    // Tests only: the active clock at current, the fixed clock's last step at fixedTime.
    void SetTimesForTests(double current, double fixedTime)
    {
        m_ActiveTime.m_CurFrameTime = current;
        m_FixedTime.m_CurFrameTime = fixedTime;
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrameAfterReset = false;
    bool m_FirstFrameAfterPause = false;
    bool m_FirstFixedFrameAfterReset = false;
    int m_FrameCount = 0;
    int m_RenderFrameCount = 0;
    int m_CaptureFramerate = 0;
    double m_ZeroTime = 0.0;
    double m_RealZeroTime = 0.0;
    double m_LevelLoadOffset = 0.0;
    double m_UnscaledTime = 0.0;
    double m_UnscaledDeltaTime = 0.0;
    bool m_IsInsideFixedStep = false;
    float m_TimeScale = 0.0f;
    float m_MaximumTimestep = 0.0f;
};

// The manager in its manager-context slot; GetTimeManagerPtr is null while there is none.
TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();

void RegisterClass_TimeManager();
