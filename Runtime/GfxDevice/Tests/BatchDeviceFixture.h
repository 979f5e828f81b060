#pragma once
// The recording device installed over a started object model, with fresh graphics caps and
// dynamic-buffer frame counters: what the batching tests draw on.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

class BatchDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::StartObjectModel(nullptr);
        ResetGraphicsCapsForTests();
        DynamicVBO::ResetForTests();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        ObjectModelTesting::StopObjectModel();
        SetGfxDevice(nullptr);
        ResetGraphicsCapsForTests();
    }
    RecordingGfxDevice device;
};
