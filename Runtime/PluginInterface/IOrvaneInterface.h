#pragma once
// The C interface registry handed to native plug-ins: interface tables looked up and
// registered by a 128-bit GUID, and the engine's own graphics interface, through which a
// plug-in learns the renderer and hears of device initialisation and shut-down. Plain C
// layouts: plug-ins are built apart from the engine.
#include <cstdint>

struct OrvaneInterfaceGUID
{
    uint64_t high;
    uint64_t low;
};

inline bool operator<(const OrvaneInterfaceGUID& a, const OrvaneInterfaceGUID& b)
{
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}
inline bool operator==(const OrvaneInterfaceGUID& a, const OrvaneInterfaceGUID& b)
{
    return a.high == b.high && a.low == b.low;
}

struct IOrvaneInterface;

struct IOrvaneInterfaces
{
    // The table registered under the GUID, or null.
    IOrvaneInterface* (*GetInterface)(OrvaneInterfaceGUID guid);
    // A GUID already registered keeps its first table.
    void (*RegisterInterface)(OrvaneInterfaceGUID guid, IOrvaneInterface* ptr);
};

enum OrvaneGfxDeviceEventType : int
{
    kOrvaneGfxDeviceEventInitialize = 0,
    kOrvaneGfxDeviceEventShutdown = 1,
};

using IOrvaneGraphicsDeviceEventCallback = void (*)(OrvaneGfxDeviceEventType eventType);

struct IOrvaneGraphics
{
    // The renderer of the device initialised last (a GfxDeviceRenderer value).
    int (*GetRenderer)();
    void (*RegisterDeviceEventCallback)(IOrvaneGraphicsDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(IOrvaneGraphicsDeviceEventCallback callback);
};

constexpr OrvaneInterfaceGUID kIOrvaneGraphicsGUID = {0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL};
