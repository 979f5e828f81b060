#pragma once
// Tests of the navigation code derive from this: the allocation hooks are installed for the test
// and removed after it, so a test that forgets them fails instead of reaching another's.
#include "Runtime/AI/Internal/NavMesh/Testing/NavMeshTestAlloc.h"

#include <gtest/gtest.h>

class NavMeshAllocFixture : public testing::Test
{
protected:
    void SetUp() override { NavMeshTestAlloc::Install(); }
    void TearDown() override { NavMeshTestAlloc::Uninstall(); }
};
