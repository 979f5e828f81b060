#pragma once
// FrameData (script side): the clock a graph's callbacks receive, with its float and double
// views. One layout with the value the engine builds, packed at 4.
#include "Runtime/Director/Core/FrameData.h"

#include <cstddef>
#include <type_traits>

namespace OrvaneEngine::Experimental::Director
{
using FrameData = ::ScriptingFrameData;
static_assert(std::is_standard_layout_v<FrameData>, "crosses to native code as it is");
static_assert(sizeof(FrameData) == 28 && offsetof(FrameData, m_UpdateId) == 0 && offsetof(FrameData, m_Time) == 4 &&
                  offsetof(FrameData, m_LastTime) == 12 && offsetof(FrameData, m_TimeScale) == 20,
              "update id, time, last time, time scale at 0, 4, 12, 20");
} // namespace OrvaneEngine::Experimental::Director
