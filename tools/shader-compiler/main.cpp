// shader-compiler: turns authored shader texts into the stored form the engine loads.
//   shader-compiler --out DIR [--stages DIR] FILE.shader...
// writes DIR/NAME.shader (the text with GpuProgramIndex lines), DIR/NAME.blob (the framed
// compiled programs) and DIR/NAME.blob.lz4; with --stages, every program stage as
// NAME.N.vert / NAME.N.frag for a GLSL compiler to check. Exits 1 on the first refused file.
#include "tools/shader-compiler/ShaderCompiler.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
bool WriteFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(file);
}

std::string StemOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
} // namespace

int main(int argc, char** argv)
{
    std::string outDir;
    std::string stagesDir;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
            outDir = argv[++i];
        else if (std::strcmp(argv[i], "--stages") == 0 && i + 1 < argc)
            stagesDir = argv[++i];
        else
            files.push_back(argv[i]);
    }
    if (outDir.empty() || files.empty())
    {
        std::fprintf(stderr, "usage: shader-compiler --out DIR [--stages DIR] FILE.shader...\n");
        return 1;
    }
    for (const std::string& path : files)
    {
        shadercompiler::CompiledShader compiled;
        std::string error;
        if (!shadercompiler::CompileShaderFile(path, compiled, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        const std::string stem = StemOf(path);
        const std::string base = outDir + "/" + stem;
        if (!WriteFile(base + ".shader", compiled.text.data(), compiled.text.size()) ||
            !WriteFile(base + ".blob", compiled.blob.data(), compiled.blob.size()) ||
            !WriteFile(base + ".blob.lz4", compiled.compressedBlob.data(), compiled.compressedBlob.size()))
        {
            std::fprintf(stderr, "%s: cannot write into %s\n", path.c_str(), outDir.c_str());
            return 1;
        }
        if (stagesDir.empty())
            continue;
        for (size_t i = 0; i < compiled.stages.size(); ++i)
        {
            const shadercompiler::CompiledStage& stage = compiled.stages[i];
            const std::string name = stagesDir + "/" + stem + "." + std::to_string(i / 2) + "." + stage.stage;
            if (!WriteFile(name, stage.source.data(), stage.source.size()))
            {
                std::fprintf(stderr, "%s: cannot write %s\n", path.c_str(), name.c_str());
                return 1;
            }
        }
    }
    return 0;
}
