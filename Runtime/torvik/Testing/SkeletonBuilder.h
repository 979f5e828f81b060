#pragma once
// Test skeletons built from parent lists: node i is named "n<i>", its id is the CRC-32 of its
// path from the root ("n0/n2/n5"). The skeleton lives in a chained allocator the builder owns.
#include "Runtime/torvik/generic/crc32.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <string>
#include <vector>

namespace torvik_testing
{
struct BuiltSkeleton
{
    explicit BuiltSkeleton(const std::vector<int32_t>& parents, int32_t axesCount = 0) : blob(4096)
    {
        skeleton = torvik::skeleton::CreateSkeleton(int32_t(parents.size()), axesCount, blob);
        std::vector<std::string> paths(parents.size());
        for (size_t i = 0; i < parents.size(); ++i)
        {
            const int32_t p = parents[i];
            // A parent that does not come first (the malformed skeletons of validation tests)
            // gives no path prefix.
            const bool prefix = p >= 0 && size_t(p) < i;
            paths[i] = (prefix ? paths[size_t(p)] + "/" : std::string()) + "n" + std::to_string(i);
            skeleton->m_Node[i].m_ParentId = p;
            skeleton->m_ID[i] = torvik::crc32(paths[i].c_str());
        }
    }
    BuiltSkeleton(const BuiltSkeleton&) = delete;

    torvik::memory::ChainedAllocator blob;
    torvik::skeleton::Skeleton* skeleton;
};

// A chain 0 <- 1 <- ... <- n-1.
inline std::vector<int32_t> ChainParents(int32_t n)
{
    std::vector<int32_t> parents;
    for (int32_t i = 0; i < n; ++i)
        parents.push_back(i - 1);
    return parents;
}
} // namespace torvik_testing
