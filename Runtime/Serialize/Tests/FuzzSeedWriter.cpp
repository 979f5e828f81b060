// Writes the seed inputs of the serialization fuzz targets (run by hand with
// --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder).
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace serialize_test;

namespace
{
// Writes one file: the selector byte, then a, then b, with no length or separator between the
// parts. The target's folder must exist already, since fopen creates the file but no directory. A
// failed ASSERT in here leaves just this helper, so the test goes on to its next seed.
void WriteSeed(const std::string& target, const char* name, uint8_t selector, const dynamic_array<uint8_t>& a,
               const dynamic_array<uint8_t>& b = dynamic_array<uint8_t>())
{
    const std::string path = std::string(std::getenv("ORVANE_FUZZ_CORPUS")) + "/" + target + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(&selector, 1, 1, file);
    if (!a.empty())
        std::fwrite(a.data(), 1, a.size(), file);
    if (!b.empty())
        std::fwrite(b.data(), 1, b.size(), file);
    std::fclose(file);
}
} // namespace

TEST(SerializeFuzzSeeds, DISABLED_Write)
{
    // Has to come before the first WriteSeed, which builds a std::string straight from getenv and
    // must not get a null pointer.
    ASSERT_NE(std::getenv("ORVANE_FUZZ_CORPUS"), nullptr);
    AllFamilies object;
    object.Fill();
    TypeTree tree;
    GenerateTree(object, tree);
    const dynamic_array<uint8_t> blob = WriteTypeTreeBlob(tree);
    dynamic_array<uint8_t> nodes;
    WriteTypeTreeNodes(tree.Root(), nodes);
    WriteSeed("type_tree", "blob_v15", 15, blob);
    WriteSeed("type_tree", "blob_v10", 10, blob);
    WriteSeed("type_tree", "nodes_v9", 9, nodes);
    WriteSeed("type_tree", "nodes_v11", 11, nodes);

    dynamic_array<uint8_t> bytes = WriteToBytes(object);
    WriteSeed("streamed_binary_read", "all_families", 0, bytes);
    AllFamilies empty;
    WriteSeed("streamed_binary_read", "empty_object", 0, WriteToBytes(empty));
    // SwapStreamByTree works in place, so it gets a copy; bytes is still needed unswapped by the
    // seeds below.
    dynamic_array<uint8_t> swapped = bytes;
    SwapStreamByTree(tree.Root(), swapped, 0);
    WriteSeed("streamed_binary_read", "all_families_swapped", 1, swapped);

    // The type tree blob goes first and the object bytes it describes follow directly.
    WriteSeed("safe_binary_read", "all_families", 0, blob, bytes);
    TypeTree emptyTree;
    GenerateTree(empty, emptyTree);
    WriteSeed("safe_binary_read", "empty_object", 0, WriteTypeTreeBlob(emptyTree), WriteToBytes(empty));

    // The descriptions below hold a pointer to this tree, so it has to outlive the
    // WriteSerializedFile calls.
    TypeTree behaviour = tree;
    // Five versions in two byte orders give ten seeds.
    for (int version : {5, 8, 10, 13, 15})
        for (bool big : {false, true})
        {
            SerializedFileDescription file;
            file.version = version;
            file.bigEndian = big;
            file.types.push_back({});
            file.types[0].classID = 114;
            file.types[0].tree = &behaviour;
            SerializedFileWriterObject one;
            one.localID = 3;
            one.typeID = 114;
            one.classID = 114;
            one.bytes.assign(bytes.begin(), bytes.end());
            file.objects.push_back(one);
            file.scriptTypes.push_back({1, 12000});
            file.externals.push_back({"library/orvane default resources", 0, OrvaneGUID(0, 0, 14, 0)});
            const std::vector<uint8_t> written = WriteSerializedFile(file);
            dynamic_array<uint8_t> stored;
            stored.assign(written.begin(), written.end());
            // Version 5 gives "v5_little" and "v5_big". The names must differ, because opening
            // with "wb" truncates an existing file.
            const std::string name = "v" + std::to_string(version) + (big ? "_big" : "_little");
            WriteSeed("serialized_file", name.c_str(), big ? 1 : 0, stored);
        }
}
