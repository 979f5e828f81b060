// gi-precompute SCENE.txt --out GIFOLDER --mapping OUT.json [--corrupt magic|version|truncate|
//   count|chart|atlas] [--seed FILE]
// Reads a text scene of quads, boxes and probes (GIScene.h), casts its own rays for each
// cluster's view of the sky, and writes every hashed GI file of each object's system (and of the
// probe set) with the kit's writers, and the scene mapping of the level as JSON. --seed also
// writes the first system and the probes as one input of the GI data files' fuzz target.
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "tools/gi-precompute/GIScene.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
int Fail(const std::string& text)
{
    std::fprintf(stderr, "gi-precompute: %s\n", text.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    std::string scenePath, out, mappingPath, corruptText, seedPath;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool value = i + 1 < argc;
        if (arg == "--out" && value)
            out = argv[++i];
        else if (arg == "--mapping" && value)
            mappingPath = argv[++i];
        else if (arg == "--corrupt" && value)
            corruptText = argv[++i];
        else if (arg == "--seed" && value)
            seedPath = argv[++i];
        else if (scenePath.empty() && arg[0] != '-')
            scenePath = arg;
        else
            return Fail("unknown argument " + arg);
    }
    if (scenePath.empty() || out.empty() || mappingPath.empty())
        return Fail("usage: gi-precompute SCENE.txt --out GIFOLDER --mapping OUT.json [--corrupt KIND] [--seed FILE]");
    gitool::SceneOptions options;
    options.corruptAtlas = corruptText == "atlas";
    if (!corruptText.empty() && !options.corruptAtlas && !gitool::ParseCorruption(corruptText, options.corruption))
        return Fail("unknown --corrupt " + corruptText);

    std::ifstream file(scenePath);
    if (!file)
        return Fail("cannot read " + scenePath);
    std::ostringstream sceneText;
    sceneText << file.rdbuf();

    FileSystem::Start();
    gitool::SceneResult result;
    std::string error;
    if (!gitool::PrecomputeScene(sceneText.str(), scenePath, out, options, result, error))
        return Fail(error);
    for (const std::string& line : result.report)
        std::printf("%s\n", line.c_str());
    std::ofstream mapping(mappingPath, std::ios::trunc);
    mapping << result.mapping;
    if (!mapping)
        return Fail("cannot write " + mappingPath);
    if (!seedPath.empty() && !result.systems.empty())
    {
        const std::vector<uint8_t> seed = gitool::FuzzSeed(result.systems[0], result.probes, options.corruption);
        std::ofstream seedFile(seedPath, std::ios::binary | std::ios::trunc);
        seedFile.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        if (!seedFile)
            return Fail("cannot write " + seedPath);
    }
    FileSystem::Shutdown();
    return 0;
}
