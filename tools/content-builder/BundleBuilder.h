#pragma once
// The content builder's bundle mode: an asset bundle archive from JSON sources in the content
// builder's text format, one source per stored file of the bundle, in archive order. Sources
// name their files (and the files their references point into) by node name ("CAB-main",
// "BuildPlayer-level"); the builder places them under the bundle's virtual prefix, as a
// loaded bundle sees them. The first source holds the AssetBundle object at local ID 1; its
// "m_AssetBundleName" defaults to the bundle's name and "m_RuntimeCompatibility" to 1.
#include "Runtime/Utilities/Compression/Compression.h"

#include <cstdint>
#include <string>
#include <vector>

struct BundleBuildOptions
{
    CompressionType compression = kCompressionLz4;
    uint32_t chunkSize = 131072;
};

// The bytes a bundle's clips stream from, stored as a node of their own beside the files.
struct BundleResource
{
    std::string name;
    std::vector<uint8_t> bytes;
};

// Writes the archive at outPath (a path of the virtual file system, which must be started);
// the CRC-32 of its uncompressed data in crc. False with the reason in error.
// Each resource's name, as a stored resource reference's source, becomes its path in the bundle.
bool BuildBundle(const std::string& bundleName, const std::vector<std::string>& sources, const std::string& outPath,
                 const BundleBuildOptions& options, std::string& error, uint32_t* crc = nullptr,
                 const std::vector<BundleResource>& resources = {});
