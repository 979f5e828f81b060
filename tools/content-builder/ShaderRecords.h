#pragma once
// The shader records of a content build: each object of class Shader whose source names a
// shader file ({"id": 17, "class": "Shader", "shader": "Internal-ErrorShader.shader"}) is
// compiled by the build's shader compiler. Its record stores the rewritten text, the LZ4 blob
// of compiled programs with its size, every fallback and use-pass target as a baked
// dependency (a target no shader of the build has fails the build), and the baked flag. The
// engine's own writer stores no blob, so the builder puts it into the written record.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct SerializedFileDescription;

struct ContentShader
{
    std::string file; // the stored file holding the record
    int64_t localID = 0;
    std::string name; // as the shader text names itself
    std::vector<std::string> dependencyNames;
    std::string text;
    std::vector<uint8_t> compressedBlob;
    uint32_t decompressedSize = 0;
};

class ContentShaderTable
{
public:
    // Compiles the shader files the source's objects name, from shaderFolder. False with the
    // reason for a file that cannot be read or compiled, or a name two shaders share.
    bool Collect(const std::string& json, const std::string& shaderFolder, std::string& error);

    const ContentShader* Find(const std::string& file, int64_t localID) const;
    const ContentShader* FindByName(const std::string& name) const;
    bool Empty() const { return m_Shaders.empty(); }

private:
    std::vector<ContentShader> m_Shaders;
};

// Replaces the empty blob the engine's writer stored for the shader object with the
// record's; false when the object's bytes do not end as a shader's record does.
bool PutShaderBlobIntoRecord(SerializedFileDescription& description, const ContentShader& shader,
                             size_t dependencyCount, std::string& error);
