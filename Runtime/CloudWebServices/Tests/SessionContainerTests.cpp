#include "Runtime/CloudWebServices/Container/SessionContainer.h"

#include <gtest/gtest.h>

TEST(SessionContainer, Placeholder)
{
    SessionContainer container;
    EXPECT_FALSE(container.m_InUse);
}
