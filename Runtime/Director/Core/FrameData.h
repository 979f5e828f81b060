#pragma once
// The clock of one playable controller, handed by reference to every node of its graph, and
// the value form of it that script callbacks receive.
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

struct FrameData
{
    enum Flags : uint32_t
    {
        // The graph's topology changed in the current frame.
        kTopologyChanged = 1u << 0,
    };

    uint32_t m_UpdateId = 0; // 0 after binding, +1 at every time advance
    double m_Time = 0.0;
    double m_LastTime = 0.0;
    float m_TimeScale = 1.0f;
    bool m_Multithreadable = true; // every node reached at binding can prepare off the main thread
    uint32_t m_Flags = 0;          // cleared at every advance
    ScriptingObjectPtr m_PlayerData = nullptr;
};

// What script callbacks see: one layout on both sides, packed at 4 as the script value type is.
#pragma pack(push, 4)
struct ScriptingFrameData
{
    int32_t m_UpdateId = 0;
    double m_Time = 0.0;
    double m_LastTime = 0.0;
    double m_TimeScale = 0.0;

    static ScriptingFrameData From(const FrameData& data)
    {
        return ScriptingFrameData{static_cast<int32_t>(data.m_UpdateId), data.m_Time, data.m_LastTime,
                                  static_cast<double>(data.m_TimeScale)};
    }

    int get_updateId() const { return m_UpdateId; }
    float get_time() const { return static_cast<float>(m_Time); }
    float get_lastTime() const { return static_cast<float>(m_LastTime); }
    // From the float-rounded times, as older scripts computed it.
    float get_deltaTime() const { return static_cast<float>(m_Time) - static_cast<float>(m_LastTime); }
    float get_timeScale() const { return static_cast<float>(m_TimeScale); }
    double get_dTime() const { return m_Time; }
    double get_dLastTime() const { return m_LastTime; }
    double get_dDeltaTime() const { return m_Time - m_LastTime; }
    double get_dtimeScale() const { return m_TimeScale; }
};
#pragma pack(pop)
static_assert(sizeof(ScriptingFrameData) == 28, "the script value type is 28 bytes");
static_assert(offsetof(ScriptingFrameData, m_Time) == 4 && offsetof(ScriptingFrameData, m_LastTime) == 12 &&
                  offsetof(ScriptingFrameData, m_TimeScale) == 20,
              "fields at 0, 4, 12 and 20");
