#pragma once
// The disk cache of generated textures (loading behaviours 4 and 5): one folder per package
// hash in the current download cache, one "%u.cache" file per output (its package UID):
//   u32 preamble 0xF0000D01, u16 width, u16 height, u8 kit pixel format, u8 channel order,
//   u8 mip count as the kit gave it (0: the full chain), u8 reserved,
//   u32 compressed size, u32 uncompressed size, then the LZ4 block of every mip level.
// A file is valid when its length is exactly 20 + the compressed size, its uncompressed size
// is the byte size of its level chain, and the block decompresses to exactly that many bytes.
#include "Platform/ProceduralTextures/SubstanceKit.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ProceduralTextureData;

constexpr uint32_t kSubstanceCachePreamble = 0xF0000D01;

std::string GetProceduralCacheFilename(const ProceduralTextureData& record);

// Decodes cache file bytes into a result whose buffer comes from the system's allocator (the
// caller frees it). False for anything that breaks the rules above; with checkOnly nothing is
// decompressed beyond what the check needs.
bool DecodeProceduralCacheFile(const uint8_t* bytes, size_t size, SubstanceTexture_& out, bool checkOnly);
// The file bytes of a result whose texture format is RGBA32; empty on failure (logged).
std::vector<uint8_t> EncodeProceduralCacheFile(const SubstanceTexture_& texture);

bool ReadCachedTexture(std::string& path, std::map<int, SubstanceTexture_>& results, const std::string& folder,
                       const ProceduralTextureData& record, bool checkOnly);
bool WriteCachedTexture(std::string& path, const std::string& folder, const ProceduralTextureData& record,
                        const SubstanceTexture_& texture);
