#pragma once
// Content sources built and written as the files a scene load opens, for tests that load what
// the content builder wrote, and the fixture such a test loads them in.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "tools/content-builder/ContentBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

// The object model with the test classes, the file reader, a path-name persistent manager over
// the test's own file system and folder, and build settings that list the scenes given, so a test
// can write built content into m_Folder and open it as scenes.
class SceneLoadTest : public ::testing::Test
{
protected:
    explicit SceneLoadTest(std::vector<std::string> scenes) : m_Scenes(std::move(scenes)) {}

    void SetUp() override
    {
        ObjectModelTesting::Journal().clear();
        InitializeObjectModel(&ObjectModelTesting::RegisterTestClasses);
        InitializeAsyncReadManager();
        InitPathNamePersistentManager();
        GetSceneManager().ResetForTests();
        auto* build = static_cast<BuildSettings*>(
            Object::Produce(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        build->SetScenes(m_Scenes);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, build);
    }

    void TearDown() override
    {
        ReleasePreloadManager();
        CleanupPersistentManager();
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
        ObjectModelTesting::StopObjectModel();
        GetSceneManager().ResetForTests();
        ResetPlayerLoopCoreStepsForTests();
        ObjectModelTesting::Journal().clear();
    }

    void WriteContent(const std::string& json) { WriteBuiltContent(json, m_Folder); }
    static Renderer* RendererNamed(const char* name) { return BuiltContentFiles::RendererNamed(name); }

    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;

private:
    std::vector<std::string> m_Scenes;
};
} // namespace BuiltContentFiles
