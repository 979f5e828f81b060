#pragma once
// What a test program that draws through the headless display tears down before main
// returns: the display, so the driver's threads (Mesa's rasterisers, its shader-cache queue)
// are joined then, not while the leak checker stops the world at exit. A context a test left
// alive fails the program, since it keeps the display open.
#include "Platform/GLES/GlesContext.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace GlesTesting
{
// Whether the thread has begun to exit: a joined thread can still be listed for a moment after
// pthread_join returns, but it carries the kernel's exiting flag (PF_EXITING) by then.
inline bool ThreadIsExiting(const char* task)
{
    FILE* file = std::fopen((std::string("/proc/self/task/") + task + "/stat").c_str(), "r");
    if (file == nullptr)
        return true; // gone meanwhile
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof(line), file) != nullptr;
    std::fclose(file);
    const char* rest = read ? std::strrchr(line, ')') : nullptr;
    char state = 0;
    unsigned long flags = 0;
    // After the name: state, parent, group, session, terminal, terminal group, flags.
    if (rest == nullptr || std::sscanf(rest + 1, " %c %*d %*d %*d %*d %*d %lu", &state, &flags) != 2)
        return false;
    constexpr unsigned long kExiting = 0x4;
    return (flags & kExiting) != 0 || state == 'Z' || state == 'X';
}

// The names of the process's threads that are not exiting, the calling one included.
inline std::vector<std::string> ProcessThreadNames()
{
    std::vector<std::string> names;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return names;
    while (const dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.' || ThreadIsExiting(entry->d_name))
            continue;
        FILE* file = std::fopen((std::string("/proc/self/task/") + entry->d_name + "/comm").c_str(), "r");
        if (file == nullptr)
            continue; // the thread ended meanwhile
        char name[64] = {};
        if (std::fgets(name, sizeof(name), file) != nullptr)
        {
            std::string text = name;
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            names.push_back(text);
        }
        std::fclose(file);
    }
    closedir(tasks);
    return names;
}

// Threads whose name starts with prefix.
inline int CountThreadsNamed(const std::string& prefix)
{
    int count = 0;
    for (const std::string& name : ProcessThreadNames())
        count += name.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
    return count;
}

class GlesTestEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        EXPECT_EQ(GlesContext::LiveContextCount(), 0) << "a test left an OpenGL ES context alive";
        EXPECT_TRUE(GlesContext::ReleaseDisplay());
    }
};

// Registers the environment with the test framework, which owns it.
inline bool InstallGlesTestEnvironment()
{
    ::testing::AddGlobalTestEnvironment(new GlesTestEnvironment);
    return true;
}
} // namespace GlesTesting
