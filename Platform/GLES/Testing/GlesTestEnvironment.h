#pragma once
// What a test program that draws through the headless display tears down before main
// returns: the display, so the driver's threads (Mesa's rasterisers, its shader-cache queue)
// are joined then, not while the leak checker stops the world at exit. A context a test left
// alive fails the program, since it keeps the display open.
#include "Platform/GLES/GlesContext.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace GlesTesting
{
// The names of the process's threads, the calling one included.
inline std::vector<std::string> ProcessThreadNames()
{
    std::vector<std::string> names;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return names;
    while (const dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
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
