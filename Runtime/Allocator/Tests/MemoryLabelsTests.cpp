/*
 * Checks label names against numeric labels, the shared name for labels past the built-in range,
 * and which labels count as temporary.
 */
#include "Runtime/Allocator/MemoryLabels.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MemoryLabels, NamesFollowTheLabelTable)
{
    struct Case
    {
        MemLabelIdentifier label;
        const char* name;
    };
    const Case cases[] = {
        {kMemTempLabels, "TempLabels"}, {kMemTempOverflow, "TempOverflow"}, {kMemNewDelete, "NewDelete"},
        {kMemDynamicArray, "DynamicArray"}, {kMemMessageLoop, "MessageLoop"}, {kMemEditorMetric, "EditorMetric"},
        {122, "Custom"},                {5000, "Custom"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.name, GetMemLabelName(c.label)) << c.label;
    // Pins the numbers themselves: the built-in labels end at 121, so 122 is the first named
    // Custom.
    EXPECT_EQ(68, kMemDynamicArray);
    EXPECT_EQ(121, kMemEditorMetric);
}

TEST(MemoryLabels, TemporaryGroupIsLabelsZeroToThree)
{
    for (MemLabelIdentifier l = 0; l < 8; ++l)
        EXPECT_EQ(l < 4, IsTempLabel(l)) << l;
}
