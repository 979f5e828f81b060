#pragma once
// Content sources built and written as the files a scene load opens, for tests that load what
// the content builder wrote.
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "tools/content-builder/ContentBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace BuiltContentFiles
{
// Builds the source and writes it into the folder under the source's own "file" name.
inline void WriteBuiltContent(const std::string& json, TemporaryFolder& folder)
{
    const size_t at = json.find("\"file\": \"") + 9;
    const std::string name = json.substr(at, json.find('"', at) - at);
    const std::string path = folder.Path(name);
    // Building resolves references through the manager, so the name is mapped first.
    GetPersistentManager().SetPathRemap(name, path);
    ContentFile file;
    std::string error;
    ASSERT_TRUE(BuildContentFile(json, file, error)) << error;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
    out.close();
    ASSERT_TRUE(out) << "cannot write " << path;
}
} // namespace BuiltContentFiles
