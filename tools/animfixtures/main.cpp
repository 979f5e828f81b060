// animfixtures clip OUT --kind legacy|humanoid|generic [--version 4|5|6] [--compressed] [--swap]
//                       [--muscle-version 1|2]
// animfixtures avatar OUT --rig humanoid|generic [--version 1|2|3] [--swap] [--old-names]
// animfixtures controller OUT [--condition trigger|bool | --desc FILE [--state-version 1|2|3]
//                             [--node-version 1|2] [--unsorted-ranges]] [--swap]
// animfixtures override OUT --controller FILE --pair ORIG=OVERRIDE ... [--swap]
// Writes one stored clip or avatar constant, the two-state wave controller with its two clips (or
// the controller and clips FILE describes, AnimFixtures.h giving the form), or
// an override controller over the controller of FILE with its override clips (Idle, Wave or Bow),
// as a serialised file. FILE is named in the override's externals as given.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "tools/animfixtures/AnimFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: animfixtures clip OUT --kind legacy|humanoid|generic [--version 4|5|6] "
                         "[--compressed] [--swap] [--muscle-version 1|2]\n"
                         "       animfixtures avatar OUT --rig humanoid|generic [--version 1|2|3] [--swap] "
                         "[--old-names]\n"
                         "       animfixtures controller OUT [--condition trigger|bool | --desc FILE "
                         "[--state-version 1|2|3] [--node-version 1|2] [--unsorted-ranges]] [--swap]\n"
                         "       animfixtures override OUT --controller FILE --pair ORIG=OVERRIDE ... [--swap]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    const char* out = argv[2];
    ClipFixtureOptions clip;
    AvatarFixtureOptions avatar;
    ControllerFixtureOptions controller;
    OverrideFixtureOptions overrides;
    std::string descriptionPath;
    DescribedControllerOptions described;
    for (int i = 3; i < argc; ++i)
    {
        const std::string flag = argv[i];
        const bool hasValue = i + 1 < argc;
        if (flag == "--kind" && hasValue)
            clip.kind = argv[++i];
        else if (flag == "--condition" && hasValue)
            controller.condition = argv[++i];
        else if (flag == "--desc" && hasValue)
            descriptionPath = argv[++i];
        else if (flag == "--controller" && hasValue)
            overrides.controllerPath = argv[++i];
        else if (flag == "--pair" && hasValue)
        {
            const std::string pair = argv[++i];
            const size_t equals = pair.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == pair.size())
                return Usage();
            overrides.pairs.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        }
        else if (flag == "--rig" && hasValue)
            avatar.rig = argv[++i];
        else if (flag == "--version" && hasValue)
            clip.version = avatar.version = std::atoi(argv[++i]);
        else if (flag == "--muscle-version" && hasValue)
            clip.muscleVersion = std::atoi(argv[++i]);
        else if (flag == "--compressed")
            clip.compressed = true;
        else if (flag == "--swap")
            clip.swap = avatar.swap = controller.swap = overrides.swap = true;
        else if (flag == "--unsorted-ranges")
            described.unsortedRanges = true;
        else if (flag == "--state-version" && hasValue)
            described.stateVersion = std::atoi(argv[++i]);
        else if (flag == "--node-version" && hasValue)
            described.nodeVersion = std::atoi(argv[++i]);
        else if (flag == "--old-names")
            avatar.oldNames = true;
        else
            return Usage();
    }
    if (command == "avatar" && !(avatar.version >= 1 && avatar.version <= 3))
        avatar.version = 3;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    InitializeObjectModel(nullptr);
    // The controller's clip list is stored as references into its own file.
    InitPathNamePersistentManager();
    std::string error;
    std::vector<uint8_t> bytes;
    if (command == "clip")
        bytes = WriteClipFixture(clip, error);
    else if (command == "avatar")
        bytes = WriteAvatarFixture(avatar, error);
    else if (command == "controller" && !descriptionPath.empty())
    {
        std::ifstream file(descriptionPath, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ControllerFileFixture description;
        if (!file.is_open())
            error = "cannot read " + descriptionPath;
        else if (ParseControllerDescription(text, description, error))
        {
            described.swap = controller.swap;
            bytes = WriteControllerFixture(description, described, error);
        }
    }
    else if (command == "controller")
        bytes = WriteControllerFixture(controller, error);
    else if (command == "override" && !overrides.controllerPath.empty() && !overrides.pairs.empty())
    {
        // The overridden controller's file is read from the current folder when it is relative.
        FileSystem::Start();
        InitializeAsyncReadManager();
        bytes = WriteOverrideFixture(overrides, error);
        CleanupAsyncReadManager();
        FileSystem::Shutdown();
    }
    else
        return Usage();
    CleanupPersistentManager();
    if (bytes.empty())
    {
        std::fprintf(stderr, "animfixtures: %s\n", error.c_str());
        return 1;
    }
    FILE* file = std::fopen(out, "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    {
        std::fprintf(stderr, "animfixtures: cannot write %s\n", out);
        if (file != nullptr)
            std::fclose(file);
        return 1;
    }
    std::fclose(file);
    return 0;
}
