// What the server-choice pages hand each other: a version, a section (a server is the game
// manager's ServerScrollerData), and the two rules of their lists: how a section list splits
// into two columns and which load indicator a server's load lights.
#pragma once

#include <cstdint>
#include <string>

namespace VqGUI::ServerChoice
{
struct VersionScrollerData
{
    std::string name;
    std::string secondText;
    int32_t versionKey = 0;
};

struct SectionScrollerData
{
    std::string name;
    std::string displayName;
    std::string versionName;
    int32_t sectionKey = 0;
    int32_t versionKey = 0;
};

// Of n sections the left column takes the first half, rounded up; the right the rest.
constexpr size_t LeftColumnCount(size_t sections)
{
    return (sections + 1) / 2;
}

// The indicator a load lights: 0 (light), 1 (busy) or 2 (full). An unknown load (-1) lights
// the first. Light loads are shown a little busier than they are.
constexpr int ServerLoadLevel(int load)
{
    if (load == -1)
        return 0;
    int shown = load;
    if (load >= 1 && load <= 49)
        shown += 20;
    else if (load >= 50 && load <= 59)
        shown += 15;
    else if (load >= 60 && load <= 69)
        shown += 10;
    else if (load >= 70 && load <= 79)
        shown += 5;
    if (shown < 50)
        return 0;
    return shown < 75 ? 1 : 2;
}
} // namespace VqGUI::ServerChoice
