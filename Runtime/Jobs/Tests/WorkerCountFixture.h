#pragma once
// A test run once per worker count: a job system of that many workers exists while it runs;
// with 0 there is none, and jobs run on the calling thread.
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

class WorkerCountTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (GetParam() > 0)
            CreateJobSystem(GetParam());
    }
    void TearDown() override
    {
        if (GetParam() > 0)
            DestroyJobSystem();
    }
};
