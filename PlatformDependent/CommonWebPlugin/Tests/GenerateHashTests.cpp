/*
 * Compares GenerateHash with known digests for an empty text, a short one and a file name.
 */
#include "PlatformDependent/CommonWebPlugin/GenerateHash.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GenerateHash, KnownDigestsAsLowerCaseHex)
{
    struct Case
    {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"level.bundle", "ea93c7507b836ec421c01a7deed40e13c7a8932f"},
    };
    // strlen keeps the terminating zero out of the hash.
    for (const Case& c : cases)
        EXPECT_EQ(GenerateHash(c.text, std::strlen(c.text)), c.digest) << c.text;
}
