#pragma once
// Test fixture of the engine's start-up and shut-down: starts from nothing, lets the test run
// the real sequences, and afterwards undoes whatever a test left running (engine, graphics
// flag, modules, screen, run-time registry entries), so the next test starts clean. A hook
// class writes its class hooks into the journal, with the state seen at that moment.
#include "Runtime/BaseClasses/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EngineTesting
{
std::vector<std::string>& EngineJournal();

// Class 46: "initialize class screen=<0|1>", "post initialize class", "cleanup class".
class EngineHookComponent : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(EngineHookComponent, Orvane::Component, 46, "EngineHookComponent")
public:
    EngineHookComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
};

void RegisterEngineTestClasses();

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The engine's start-up as the player runs it, for tests that start from a running engine.
    void StartEngine(bool withGraphics);
    bool m_EngineRunning = false;
    bool m_StartedRuntime = false;
};
} // namespace EngineTesting
