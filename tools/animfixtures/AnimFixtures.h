#pragma once
// Stored animation clips and avatar constants for tests and fuzz seeds, as serialised files (one
// object, local ID 1, with its type tree) written by the engine's own writers. Versions older
// than the running code's are written by small test-only records that transfer the old field
// list under the old names and version.
#include <cstdint>
#include <string>
#include <vector>

struct ClipFixtureOptions
{
    std::string kind = "legacy"; // legacy, humanoid or generic
    int version = 6;             // 4, 5 or 6
    bool compressed = false;
    bool swap = false;     // the other byte order
    int muscleVersion = 2; // 1 or 2
};

struct AvatarFixtureOptions
{
    std::string rig = "humanoid"; // humanoid or generic
    int version = 3;              // 1, 2 or 3
    bool swap = false;
    bool oldNames = false; // "m_Skeleton" and "m_SkeletonPose" for the first two fields
};

// Empty with the reason in error for an option outside the lists above. Needs the object model.
std::vector<uint8_t> WriteClipFixture(const ClipFixtureOptions& options, std::string& error);
std::vector<uint8_t> WriteAvatarFixture(const AvatarFixtureOptions& options, std::string& error);
