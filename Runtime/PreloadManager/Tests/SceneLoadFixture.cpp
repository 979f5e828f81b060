/*
 * Prepares scene load tests: JSON texts are built into content files in a temporary folder and
 * mapped by name in the persistent manager, so that loads read real files. SetUp starts the object
 * model before it produces the build settings object, and TearDown ends loading before it takes
 * the rest down. Log messages are collected between the two, and tests read them back through
 * LogLines or ErrorLines.
 */
#include "Runtime/PreloadManager/Tests/SceneLoadFixture.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "tools/content-builder/ContentBuilder.h"

#include <fstream>

namespace SceneLoadTesting
{
ORVANE_IMPLEMENT_OBJECT(StoredTexture, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(StoredTexture)

namespace
{
void RecordSceneLoadLog(const std::string& message, const std::string&, LogType type, bool)
{
    LogLines().push_back(std::to_string(static_cast<int>(type)) + " " + message);
}

void RegisterSceneLoadTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    PersistentManagerTesting::RegisterStoredClasses();
    RegisterInitializeClassCallback(StoredTexture::kClassID, &StoredTexture::RegisterClass, nullptr, nullptr, nullptr);
}
} // namespace

// Transform 5 names 2 as its parent, which puts Child under Root; Other is a second root. The
// BuildSettings object lists a different scene from those SetUp installs.
const char* const kLevel0Source = R"({"file": "level0", "objects": [
    {"id": 1, "class": "GameObject", "name": "Root", "fields": {"m_IsActive": true}},
    {"id": 2, "class": "Transform", "gameObject": 1},
    {"id": 3, "class": "CatchAllComponent", "gameObject": 1},
    {"id": 4, "class": "GameObject", "name": "Child", "fields": {"m_IsActive": true}},
    {"id": 5, "class": "Transform", "gameObject": 4, "parent": 2,
     "fields": {"m_LocalPosition": {"x": 1, "y": 2, "z": 3}}},
    {"id": 6, "class": "GameObject", "name": "Other", "fields": {"m_IsActive": true}},
    {"id": 7, "class": "Transform", "gameObject": 6},
    {"id": 9, "class": "BuildSettings", "fields": {"scenes": ["Assets/Stray.ext"]}}]})";

const char* const kSharedAssets0Source = R"({"file": "sharedassets0.assets", "objects": [
    {"id": 1, "class": "PreloadData", "fields": {"m_Assets": [{"id": 2}]}},
    {"id": 2, "class": "StoredThing", "fields": {"value": 7}}]})";

const char* const kLevel1Source = R"({"file": "level1", "objects": [
    {"id": 1, "class": "GameObject", "name": "Second", "fields": {"m_IsActive": true}},
    {"id": 2, "class": "Transform", "gameObject": 1},
    {"id": 3, "class": "CatchAllComponent", "gameObject": 1}]})";

std::vector<std::string>& LogLines()
{
    // Built on first use, so it does not depend on the order in which files initialise their
    // statics.
    static std::vector<std::string> s_Lines;
    return s_Lines;
}

void SceneLoadTest::SetUp()
{
    ObjectModelTesting::Journal().clear();
    PersistentManagerTesting::Journal().clear();
    LogLines().clear();
    ObjectModelTesting::StartObjectModel(&RegisterSceneLoadTestClasses);
    InitializeAsyncReadManager();
    InitPathNamePersistentManager();
    GetSceneManager().ResetForTests();
    GlobalCallbacks::Get().logMessage.Register(&RecordSceneLoadLog);
    auto* settings =
        static_cast<BuildSettings*>(Object::Produce(BuildSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->SetScenes({"Assets/Main.ext", "Assets/Second.ext"});
    SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
}

void SceneLoadTest::TearDown()
{
    // Goes first: stopping may integrate operations while the object model and the persistent
    // manager still exist.
    ReleasePreloadManager();
    GlobalCallbacks::Get().logMessage.Unregister(&RecordSceneLoadLog);
    CleanupPersistentManager();
    ObjectModelTesting::StopObjectModel();
    GetSceneManager().ResetForTests();
    ResetPlayerLoopCoreStepsForTests();
    ObjectModelTesting::Journal().clear();
}

// The assertions return from this function only, which must stay void for them; a caller goes on
// after a failure.
void WriteContentInto(const TemporaryFolder& folder, const std::string& json)
{
    ContentFile file;
    std::string error;
    // The name is mapped first: building resolves references through the manager.
    const size_t at = json.find("\"file\": \"") + 9;
    // The search is for the exact text with one space after the colon, 9 characters long. In a
    // source that opens with {"file": "level0", it is found at 1, so the name runs from 10 up to
    // the quote at 16.
    const std::string name = json.substr(at, json.find('"', at) - at);
    const std::string path = folder.Path(name);
    GetPersistentManager().SetPathRemap(name, path);
    ASSERT_TRUE(BuildContentFile(json, file, error)) << error;
    // Confirms that the name found by text search is the one the builder parsed, since the remap
    // was made under the former.
    ASSERT_EQ(file.name, name);
    // A write that fails (a full disk) is named here, not later as a level that cannot load.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
    // Closing flushes, so a failure to write the last bytes is seen by the check below.
    out.close();
    ASSERT_TRUE(out) << "cannot write " << path;
}

void SceneLoadTest::WriteContent(const std::string& json)
{
    WriteContentInto(m_Folder, json);
}

// With duplicate names the first one found wins; the result is null when there is none.
Orvane::GameObject* SceneLoadTest::FindGameObject(const std::string& name)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindObjectsOfType(kClassGameObject, objects, false);
    for (Object* object : objects)
    {
        if (name == object->GetName())
            return static_cast<Orvane::GameObject*>(object);
    }
    return nullptr;
}

std::vector<std::string> SceneLoadTest::ErrorLines()
{
    std::vector<std::string> errors;
    for (const std::string& line : LogLines())
    {
        // A line "0 text" gives "text", while "10 text" does not match because its first character
        // differs.
        if (line.rfind("0 ", 0) == 0)
            errors.push_back(line.substr(2));
    }
    return errors;
}
} // namespace SceneLoadTesting
