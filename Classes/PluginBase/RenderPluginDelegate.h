#pragma once
// The rendering plug-in delegate: told when the main display's surface exists, before and
// after it is rebuilt and when a frame is resolved. Being told of the main display registers
// it as a life-cycle listener. An array delegate lets several plug-ins share the one slot.
#include "Classes/PluginBase/LifeCycleListener.h"

#include <vector>

struct OrvaneDisplaySurfaceBase;
struct RenderingSurfaceParams;

class RenderPluginDelegate : public LifeCycleListener
{
public:
    enum RenderMethod : uint32_t
    {
        kOnBeforeMainDisplaySurfaceRecreate = 1u << 8,
        kOnAfterMainDisplaySurfaceRecreate = 1u << 9,
        kOnFrameResolved = 1u << 10,
    };
    // The base implements no optional method.
    uint32_t RespondsTo() const override { return 0; }
    virtual void MainDisplayInited(OrvaneDisplaySurfaceBase* surface);
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnFrameResolved() {}

    OrvaneDisplaySurfaceBase* mainDisplaySurface = nullptr; // not owned
};

// Members are not owned and are called in order, each only for what it responds to. Members
// hear the life-cycle events through the array only (they do not register themselves).
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    uint32_t RespondsTo() const override;
    void MainDisplayInited(OrvaneDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;
    void DidBecomeActive(const Notification& n) override;
    void WillResignActive(const Notification& n) override;
    void DidEnterBackground(const Notification& n) override;
    void WillEnterForeground(const Notification& n) override;
    void WillTerminate(const Notification& n) override;

    std::vector<RenderPluginDelegate*> delegateArray;
};
