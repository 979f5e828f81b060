#pragma once
// Test fixture of scene loads: the object model with the stored and recording test classes,
// the file system and read thread, the persistent manager, build settings with two scenes,
// and stored files built from JSON by the content builder into a fresh folder.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/Tests/PersistentManagerFixture.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace SceneLoadTesting
{
// Class 318: a texture kind, so loads integrate it as soon as it is read.
class StoredTexture : public Texture
{
    ORVANE_DECLARE_OBJECT(StoredTexture, Texture, 318, "StoredTexture")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    StoredTexture(MemLabelIdentifier label, ObjectCreationMode mode) : Texture(label, mode) {}
    bool ExtractImageImpl(ImageReference*, int, bool, int) const override { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
    int32_t value = 0;
};

// Builds the source with the content builder, maps its file name to the file written into the
// folder and writes it; fails the test on a refusal.
void WriteContentInto(const TemporaryFolder& folder, const std::string& json);

// Every log entry as "<type> <message>".
std::vector<std::string>& LogLines();

class SceneLoadTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the source and maps its file name to the written file; fails the test on error.
    void WriteContent(const std::string& json);
    // The live game object of that name, or null.
    static Orvane::GameObject* FindGameObject(const std::string& name);
    static std::vector<std::string> ErrorLines();

    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
};

// A scene of two roots ("Root" with a catch-all component and a child "Child"; "Other"), a
// global manager that scene loads must skip, and shared assets whose preload list names a
// stored asset.
extern const char* const kLevel0Source;
extern const char* const kSharedAssets0Source;
// A second scene: one root "Second" with a catch-all component.
extern const char* const kLevel1Source;
} // namespace SceneLoadTesting
