#pragma once
// The shell over a recording engine: a fresh application object, run loop, controller and
// entry-point state for each test, and the rendering probe answering from a fixed list.
#include "Classes/OrvaneAppController.h"
#include "PlatformDependent/iPhonePlayer/Testing/RecordingPlayerEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ShellTesting
{
using Calls = std::vector<std::string>;

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Launch (finish launching) without activating.
    void Launch();
    // Activate and run the deferred start in the next turn.
    void LaunchAndStart();
    void Dispatch(ApplicationEvent event);
    // One run-loop turn.
    void Turn();
    // `count` display-link ticks (refreshes times the frame interval).
    void Frames(int count);
    // The engine calls since the last Take, without the per-frame input step.
    Calls Take();

    RecordingPlayerEngine engine;
    std::unique_ptr<OrvaneAppController> controller;
};
} // namespace ShellTesting
