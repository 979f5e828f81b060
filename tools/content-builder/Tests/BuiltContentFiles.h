#pragma once
// Content sources built and written as the files a scene load opens, for tests that load what
// the content builder wrote.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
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

// The renderer of the loaded object of that name, or null.
inline Renderer* RendererNamed(const char* name)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(Renderer::kClassID, objects, false);
    for (Object* object : objects)
    {
        auto* renderer = static_cast<Renderer*>(object);
        if (renderer->GetGameObjectPtr() != nullptr && std::string(renderer->GetGameObject().GetName()) == name)
            return renderer;
    }
    return nullptr;
}
} // namespace BuiltContentFiles
