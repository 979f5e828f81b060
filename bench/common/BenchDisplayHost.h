#pragma once
// The display host of a benchmark: the benchmark's off-screen context is the device's, made
// current by the benchmark itself, and a finished frame goes nowhere, as in a headless tool.
// Registered while it lives.
#include "Runtime/Graphics/DisplayHost.h"

class BenchDisplayHost final : public DisplayHost
{
public:
    explicit BenchDisplayHost(GlesContext* context) : m_Context(context) { SetDisplayHost(this); }
    ~BenchDisplayHost() override { SetDisplayHost(nullptr); }
    BenchDisplayHost(const BenchDisplayHost&) = delete;
    BenchDisplayHost& operator=(const BenchDisplayHost&) = delete;

    GlesContext* GetDataContext() override { return m_Context; }
    GlesContext* GetMainScreenContext() override { return m_Context; }
    GlesContext* GetContext() override { return m_Context; }
    GlesContext* GetCurrentContext() override { return m_Context; }
    bool MakeCurrentContext(GlesContext*) override { return true; }

private:
    GlesContext* m_Context;
};
