#pragma once
// Test fixture of bundle loads: the scene-load fixture (object model with the stored test
// classes, file system, read thread, persistent manager, build settings), a library folder of
// its own for the bundle cache, and bundles built from content sources by the content
// builder's bundle mode, in any archive form.
#include "PlatformDependent/CommonWebPlugin/WebPluginHost.h"
#include "Runtime/PreloadManager/Tests/SceneLoadFixture.h"
#include "Runtime/Utilities/Compression/Compression.h"

#include <cstdint>
#include <string>
#include <vector>

class AssetBundle;
class AssetBundleLoadFromAsyncOperation;

namespace BundleTesting
{
using Bytes = std::vector<uint8_t>;

enum class ArchiveForm
{
    kLz4Chunks,    // opened in place
    kUncompressed, // opened in place
    kStreamedLzma, // must be converted before it can be read
};

// A bundle "ui": its AssetBundle offers "assets/thing.asset" (a StoredThing of value 7, with a
// second StoredThing of value 8 as its preload) and has it as its main asset.
std::vector<std::string> ThingBundleSources();

class BundleLoadTest : public SceneLoadTesting::SceneLoadTest
{
protected:
    // Downloaded bundles decode through the web plugin's streams, and the bundle cache's
    // folders are named by it.
    ScopedWebPluginHost m_WebPlugin;
    void SetUp() override;
    void TearDown() override;

    // The archive bytes of the sources; the CRC-32 of their uncompressed data in crc.
    Bytes BuildBundle(const std::string& name, const std::vector<std::string>& sources, ArchiveForm form,
                      uint32_t* crc = nullptr);
    // The same, written into the test folder; returns the path.
    std::string WriteBundle(const std::string& file, const Bytes& bytes);
    // Runs the preload manager until the operation is done (bounded).
    static bool Complete(AssetBundleLoadFromAsyncOperation& operation);
    static bool Logged(const std::string& piece);
    static std::string Value(AssetBundle& bundle, const char* path);

    std::string m_CacheRoot;
};
} // namespace BundleTesting
