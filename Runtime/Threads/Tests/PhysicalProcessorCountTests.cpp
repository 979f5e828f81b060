/*
 * Feeds short cpuinfo texts to the parser and holds the host's own count between one and its
 * number of configured logical processors.
 */
#include "Runtime/Threads/PhysicalProcessorCount.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

TEST(PhysicalProcessorCount, CpuInfoCountsDistinctCoresNotHyperThreads)
{
    struct Case
    {
        const char* name;
        std::string text;
        int expected;
    };
    // Cores are told apart by physical id and core id together: core id 0 on packages 0 and 1
    // gives 2, while two processors sharing both ids give 1. A malformed core id or an unknown key
    // adds nothing.
    const Case cases[] = {
        {"empty", "", 0},
        {"two hyper-threads of one core",
         "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\n\nprocessor\t: 1\nphysical id\t: 0\ncore id\t\t: 0\n", 1},
        {"two cores",
         "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\n\nprocessor\t: 1\nphysical id\t: 0\ncore id\t\t: 1\n", 2},
        {"same core id on two packages",
         "processor\t: 0\nphysical id\t: 0\ncore id\t\t: 0\n\nprocessor\t: 1\nphysical id\t: 1\ncore id\t\t: 0\n", 2},
        {"no core ids: one core per processor", "processor\t: 0\nBogoMIPS\t: 50\n\nprocessor\t: 1\n", 2},
        {"no trailing newline", "processor : 0\ncore id : 3", 1},
        {"garbage", "core id : x\nprocessorX : 1\n:::\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountPhysicalCoresInCpuInfo(c.text.data(), c.text.size()), c.expected) << c.name;
}

TEST(PhysicalProcessorCount, TheHostHasAtLeastOneAndNoMoreThanItsLogicalProcessors)
{
    const int count = GetPhysicalProcessorCountOfHost();
    EXPECT_GE(count, 1);
    EXPECT_LE(count, static_cast<int>(sysconf(_SC_NPROCESSORS_CONF)));
}
