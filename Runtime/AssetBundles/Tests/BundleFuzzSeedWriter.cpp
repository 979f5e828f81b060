// Writes the seed inputs of the bundle fuzz targets (run by hand with
// --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder).
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/AssetBundles/Tests/BundleLoadFixture.h"
#include "Runtime/AssetBundles/Tests/ObjectTransferHelpers.h"

#include <cstdio>
#include <cstdlib>

namespace BundleFuzzSeedWriter
{
using namespace BundleTesting;
using BundleTesting::WriteObject;

namespace
{
// The selector is written as one byte in front of the payload; 0xFF means no such byte, so the
// file holds just the payload. The target's folder has to exist already, because fopen with "wb"
// creates or truncates the file but makes no directories.
void WriteSeed(const char* target, const char* name, uint8_t selector, const uint8_t* bytes, size_t size)
{
    const std::string path = std::string(std::getenv("ORVANE_FUZZ_CORPUS")) + "/" + target + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    // A failed assertion here leaves just this helper, so the test goes on to try the remaining
    // seeds.
    ASSERT_NE(file, nullptr) << path;
    if (selector != 0xFF)
        std::fwrite(&selector, 1, 1, file);
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
}

class BundleFuzzSeeds : public BundleLoadTest
{
};

TEST_F(BundleFuzzSeeds, DISABLED_Write)
{
    // WriteSeed builds a std::string straight from this variable, which is undefined for null, so
    // the test stops here first.
    ASSERT_NE(std::getenv("ORVANE_FUZZ_CORPUS"), nullptr);
    const struct
    {
        const char* name;
        ArchiveForm form;
    } forms[] = {{"bundle_lz4", ArchiveForm::kLz4Chunks},
                 {"bundle_none", ArchiveForm::kUncompressed},
                 {"bundle_lzma", ArchiveForm::kStreamedLzma}};
    for (const auto& form : forms)
    {
        // The same sources go out in three archive forms, so these seeds differ in container
        // layout and not in content.
        const Bytes bytes = BuildBundle(form.name, ThingBundleSources(), form.form);
        WriteSeed("bundle_from_memory", form.name, 0, bytes.data(), bytes.size());
    }
    auto* bundle =
        static_cast<AssetBundle*>(Object::Produce(AssetBundle::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    AssetBundle::AssetInfo info;
    // One preload entry, to match the single pointer pushed into the table below.
    info.preloadSize = 1;
    bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(4));
    bundle->m_Container.emplace("assets/a.png", info);
    bundle->m_Dependencies.emplace_back("shared", kMemString);
    const dynamic_array<uint8_t> object = WriteObject(*bundle);
    WriteSeed("bundle_from_memory", "object_streamed", 1, object.data(), object.size());
    // Same payload as the seed before; the selector alone differs, 1 | 8 = 9.
    WriteSeed("bundle_from_memory", "object_checked", 1 | 8, object.data(), object.size());
    auto* manifest = static_cast<AssetBundleManifest*>(
        Object::Produce(AssetBundleManifest::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Entries 0 and 1 name each other in their index lists, so the table contains a cycle.
    manifest->AddAssetBundle(0, "a", Hash128(1, 2), {1}, true);
    manifest->AddAssetBundle(1, "b", Hash128(3, 4), {0}, false);
    const dynamic_array<uint8_t> table = WriteObject(*manifest);
    WriteSeed("bundle_from_memory", "manifest_streamed", 2, table.data(), table.size());
    WriteSeed("bundle_from_memory", "manifest_checked", 2 | 8, table.data(), table.size());
}
} // namespace
} // namespace BundleFuzzSeedWriter
