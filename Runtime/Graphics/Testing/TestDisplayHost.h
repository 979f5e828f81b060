#pragma once
// Test host: the display host a test registers in place of the application. It hands out the
// test's contexts and surfaces, answers the display queries from its fields and counts what
// the engine asked of it. Registers itself while it lives.
#include "Platform/GLES/GlesContext.h"
#include "Runtime/Graphics/DisplayHost.h"

#include <map>
#include <utility>

class TestDisplayHost : public DisplayHost
{
public:
    TestDisplayHost() { SetDisplayHost(this); }
    ~TestDisplayHost() override { SetDisplayHost(nullptr); }
    TestDisplayHost(const TestDisplayHost&) = delete;
    TestDisplayHost& operator=(const TestDisplayHost&) = delete;

    // The rendering context, and the data context of its share group (null: the rendering one).
    // A test without GL passes any non-null handle.
    void UseContext(GlesContext* rendering, GlesContext* data = nullptr)
    {
        context = rendering;
        dataContext = data;
    }

    GlesContext* context = nullptr;
    GlesContext* dataContext = nullptr;
    // With a real context: making it current really makes it current on the calling thread,
    // so the device can move to another thread. Otherwise nothing reaches the platform.
    bool contextFollowsOwnership = false;
    int selectedGLESVersion = 0;
    void* metalDevice = nullptr;
    void* metalQueue = nullptr;
    void* metalBundle = nullptr;
    RenderSurfaceBase* backColor = nullptr;
    RenderSurfaceBase* backDepth = nullptr;
    unsigned screenWidth = 0;
    unsigned screenHeight = 0;
    int displayCount = 1;
    // Rendering sizes of the displays the host knows; index 0 is active as well.
    std::map<unsigned, std::pair<int, int>> displaySizes;

    int mainScreenInits = 0;
    int frameStarts = 0;
    int presents = 0;
    DisplayFrameStats lastStats;
    int resolutionRequests = 0;
    unsigned requestedWidth = 0;
    unsigned requestedHeight = 0;

    void InitMainScreenRendering() override { ++mainScreenInits; }
    GlesContext* GetDataContext() override { return dataContext != nullptr ? dataContext : context; }
    GlesContext* GetMainScreenContext() override { return context; }
    GlesContext* GetContext() override { return context; }
    GlesContext* GetCurrentContext() override { return context; }
    bool MakeCurrentContext(GlesContext* made) override
    {
        return !contextFollowsOwnership || GlesContext::SetCurrent(made);
    }
    int GetSelectedGLESVersion() override { return selectedGLESVersion; }
    void* GetMetalDevice() override { return metalDevice; }
    void* GetMetalCommandQueue() override { return metalQueue; }
    void* GetMetalBundle() override { return metalBundle; }
    void StartFrameRendering() override { ++frameStarts; }
    RenderSurfaceBase* GetBackbufferColor() override { return backColor; }
    RenderSurfaceBase* GetBackbufferDepth() override { return backDepth; }
    void Present(const DisplayFrameStats& stats) override
    {
        ++presents;
        lastStats = stats;
    }
    void GetMainScreenSize(unsigned& width, unsigned& height) override
    {
        width = screenWidth;
        height = screenHeight;
    }
    int GetDisplayCount() override { return displayCount; }
    bool IsDisplayActive(int index) override
    {
        return index == 0 || (index > 0 && displaySizes.count(static_cast<unsigned>(index)) != 0);
    }
    bool GetDisplayRenderingSize(unsigned index, int& width, int& height) override
    {
        const auto found = displaySizes.find(index);
        if (found == displaySizes.end())
            return false;
        width = found->second.first;
        height = found->second.second;
        return true;
    }
    void RequestRenderingResolution(unsigned width, unsigned height) override
    {
        ++resolutionRequests;
        requestedWidth = width;
        requestedHeight = height;
    }
};
