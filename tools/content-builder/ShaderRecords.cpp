/*
 * Compiles the shader files that a content source's objects name, and later puts the compiled
 * programs into the written records. Collect reads one source's JSON and appends to the table, so
 * calls for several sources build up one set in which shader names are unique. The dependency
 * names come from parsing the compiled text, not the source file. PutShaderBlobIntoRecord is a
 * separate, later step: it needs the object's bytes already written, with an empty blob and the
 * dependency list in place.
 */
#include "tools/content-builder/ShaderRecords.h"

#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "tools/serialized-file/SerializedFileWriter.h"
#include "tools/shader-compiler/ShaderCompiler.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
// A plain file name below the shader folder.
bool IsPlainFileName(const std::string& name)
{
    // "Internal-ErrorShader.shader" passes; "sub/A.shader", ".." and an empty name do not.
    return !name.empty() && name.find('/') == std::string::npos && name[0] != '.';
}

// Keeps the place of the first mention, so a later repeat does not change the order of the list.
void AddUnique(std::vector<std::string>& names, const std::string& name)
{
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
}

// Fallback first, then the use-pass targets in text order, then the named dependencies: the
// loaded shader finds every one of them through this list alone, since a baked shader never asks
// the name registry.
bool ReadDependencyNames(const std::string& text, const std::string& fileName, ContentShader& shader,
                         std::string& error)
{
    ShaderErrors errors;
    std::unique_ptr<Prismel::ParserShader> parsed(Prismel::PreParseShader(text.data(), text.size(), 4, errors));
    if (!parsed)
    {
        error = fileName + ": the compiled text does not parse";
        return false;
    }
    shader.name = parsed->name;
    // A shader that names itself as fallback gets no dependency on itself.
    if (!parsed->fallbackName.empty() && parsed->fallbackName != parsed->name)
        AddUnique(shader.dependencyNames, parsed->fallbackName);
    for (const auto& subShader : parsed->subShaders)
        for (const auto& pass : subShader->passes)
        {
            if (pass->kind != Prismel::ParserBasePass::kUsePass)
                continue;
            // The pass name follows the last slash, as shader names may hold slashes themselves:
            // "Legacy/Diffuse/FORWARD" gives "Legacy/Diffuse". A slash at position 0 would leave
            // an empty shader name.
            const std::string& usePass = static_cast<const Prismel::ParserUsePass&>(*pass).name;
            const size_t slash = usePass.rfind('/');
            if (slash == std::string::npos || slash == 0)
            {
                error = fileName + ": UsePass \"" + usePass + "\" names no shader";
                return false;
            }
            AddUnique(shader.dependencyNames, usePass.substr(0, slash));
        }
    for (const auto& dependency : parsed->dependencies)
        if (!dependency.second.empty() && dependency.second != parsed->name)
            AddUnique(shader.dependencyNames, dependency.second);
    return true;
}

uint32_t ReadUInt32(const uint8_t* p)
{
    // Copied rather than read through a cast pointer, because the offset in the record need not be
    // a multiple of 4. The byte order is the host's, as in PutUInt32.
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void PutUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + 4);
}
} // namespace

bool ContentShaderTable::Collect(const std::string& json, const std::string& shaderFolder, std::string& error)
{
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError() || !document.IsObject() || !document.HasMember("file") ||
        !document["file"].IsString() || !document.HasMember("objects") || !document["objects"].IsArray())
        return true; // the build of the file reports it
    const std::string file = document["file"].GetString();
    for (const rapidjson::Value& object : document["objects"].GetArray())
    {
        if (!object.IsObject() || !object.HasMember("shader"))
            continue;
        const rapidjson::Value& shaderName = object["shader"];
        if (!shaderName.IsString() || !IsPlainFileName(shaderName.GetString()) || !object.HasMember("id") ||
            !object["id"].IsInt64())
        {
            error = file + ": a shader record names a plain shader file name and has an \"id\"";
            return false;
        }
        // Checked per shader record, so a source without any builds without a shader folder.
        if (shaderFolder.empty())
        {
            error = file + ": shader records need the shader folder (--shaders)";
            return false;
        }
        shadercompiler::InitializeShaderCompiler();
        shadercompiler::CompiledShader compiled;
        const std::string path = shaderFolder + "/" + shaderName.GetString();
        if (!shadercompiler::CompileShaderFile(path, compiled, error))
            return false;
        ContentShader shader;
        shader.file = file;
        shader.localID = object["id"].GetInt64();
        shader.text = compiled.text;
        shader.compressedBlob = compiled.compressedBlob;
        // The size before compression, taken from the raw blob, while the blob kept above is the
        // compressed one.
        shader.decompressedSize = static_cast<uint32_t>(compiled.blob.size());
        if (!ReadDependencyNames(compiled.text, shaderName.GetString(), shader, error))
            return false;
        // The name is known only after compiling and parsing. The check covers earlier sources
        // too, because FindByName returns the first match and a second shader of that name could
        // not be found. Shaders collected before a failure stay in the table.
        if (FindByName(shader.name))
        {
            error = file + ": two shaders are named '" + shader.name + "'";
            return false;
        }
        m_Shaders.push_back(std::move(shader));
    }
    return true;
}

// A local ID identifies an object only together with its file. The pointer leads into the vector,
// so a later Collect that adds a shader can invalidate it.
const ContentShader* ContentShaderTable::Find(const std::string& file, int64_t localID) const
{
    for (const ContentShader& shader : m_Shaders)
        if (shader.file == file && shader.localID == localID)
            return &shader;
    return nullptr;
}

const ContentShader* ContentShaderTable::FindByName(const std::string& name) const
{
    for (const ContentShader& shader : m_Shaders)
        if (shader.name == name)
            return &shader;
    return nullptr;
}

bool PutShaderBlobIntoRecord(SerializedFileDescription& description, const ContentShader& shader,
                             size_t dependencyCount, std::string& error)
{
    for (SerializedFileWriterObject& object : description.objects)
    {
        // Matched by local ID alone, so the description has to be that of the shader's own file.
        if (object.localID != shader.localID)
            continue;
        // The record ends: decompressedSize 0, an empty blob, the dependency list (count and
        // 12 bytes a reference) and the baked flag padded to 4 bytes.
        std::vector<uint8_t>& bytes = object.bytes;
        // With two dependencies this is 4 + 4 + 4 + 24 + 4 = 40 bytes; with none, 16.
        const size_t tail = 4 + 4 + 4 + 12 * dependencyCount + 4;
        // The length is tested first, so the offsets below cannot wrap under zero. The two zeros
        // and the matching count show that the blob is still empty and the tail starts where
        // expected; a second call for a record with a non-empty blob would normally fail here.
        if (bytes.size() < tail || ReadUInt32(&bytes[bytes.size() - tail]) != 0 ||
            ReadUInt32(&bytes[bytes.size() - tail + 4]) != 0 ||
            ReadUInt32(&bytes[bytes.size() - tail + 8]) != dependencyCount)
        {
            error = shader.file + ": object " + std::to_string(shader.localID) + " is not a shader record";
            return false;
        }
        std::vector<uint8_t> record(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(tail));
        PutUInt32(record, shader.decompressedSize);
        PutUInt32(record, static_cast<uint32_t>(shader.compressedBlob.size()));
        record.insert(record.end(), shader.compressedBlob.begin(), shader.compressedBlob.end());
        // The length written above excludes this padding. If the record stood at a multiple of 4
        // before a 10-byte blob, 2 zero bytes follow it.
        while (record.size() % 4 != 0)
            record.push_back(0);
        // Leaves out the old size and blob length, 8 bytes, and copies the rest. Of a 40-byte
        // tail, the last 32 are kept: count, two references and flag.
        record.insert(record.end(), bytes.end() - static_cast<std::ptrdiff_t>(tail - 8), bytes.end());
        bytes = std::move(record);
        return true;
    }
    error = shader.file + ": object " + std::to_string(shader.localID) + " was not written";
    return false;
}
