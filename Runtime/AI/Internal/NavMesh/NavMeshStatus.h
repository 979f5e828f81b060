#pragma once
// The status word every navigation operation returns: the top bits say how the call ended, the
// low 24 bits carry details (why it failed, or what was cut short).
#include <cstdint>

typedef uint32_t NavStatus;

constexpr NavStatus kNavFailure = 0x80000000u;
constexpr NavStatus kNavSuccess = 0x40000000u;
constexpr NavStatus kNavInProgress = 0x20000000u;
constexpr NavStatus kNavDetailMask = 0x00FFFFFFu;
constexpr NavStatus kNavWrongMagic = 1;
constexpr NavStatus kNavWrongVersion = 2;
constexpr NavStatus kNavOutOfMemory = 4;
constexpr NavStatus kNavInvalidParam = 8;
constexpr NavStatus kNavBufferTooSmall = 16;
constexpr NavStatus kNavOutOfNodes = 32;
constexpr NavStatus kNavPartialResult = 64;

inline bool NavStatusFailed(NavStatus status)
{
    return (status & kNavFailure) != 0;
}
inline bool NavStatusSucceeded(NavStatus status)
{
    return (status & kNavSuccess) != 0;
}
inline bool NavStatusInProgress(NavStatus status)
{
    return (status & kNavInProgress) != 0;
}
inline bool NavStatusHas(NavStatus status, NavStatus detail)
{
    return (status & detail) != 0;
}
