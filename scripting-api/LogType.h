#pragma once
// The five kinds of script log entry. 0 to 3 run from most to least severe (a logger's filter
// level lets through every type at most the level); Exception stands outside that order.
#include <cstdint>

namespace OrvaneEngine
{
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};
} // namespace OrvaneEngine
