#pragma once
// Test fixture of animation assets written to files and loaded back by the persistent manager:
// the object model with the manager and the read manager, a private file system and a temporary
// folder to write into.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

namespace AnimationTesting
{
class StoredAnimationTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        InitPathNamePersistentManager();
        InitializeAsyncReadManager();
    }
    void TearDown() override
    {
        CleanupAsyncReadManager();
        CleanupPersistentManager();
        ObjectModelTest::TearDown();
    }
    ScopedFileSystem fileSystem;
    TemporaryFolder folder;
};
} // namespace AnimationTesting
