/*
 * Checks the reserved-name table and its ids against zlib's CRC-32, which serves as an independent
 * reference. Ids computed at compile time, ids stored in the table and names hashed at run time
 * must all agree with it. A second test reads one id from several threads at once and expects the
 * same value in each.
 */
#include "Runtime/torvik/generic/crc32.h"
#include "Runtime/torvik/generic/stringtable.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace StringTableTests
{
namespace
{
uint32_t Zlib(const char* name)
{
    // Hashes the characters without the terminating null; 0 is zlib's start value for a fresh
    // checksum.
    return uint32_t(::crc32(0L, reinterpret_cast<const Bytef*>(name), uInt(std::strlen(name))));
}

// The table holds its ids as constants, so a name hashed before any start-up call is right.
constexpr uint32_t kCompileTimeId = torvik::crc32("GravityWeight", 13);
static_assert(kCompileTimeId != 0, "ids are computed at compile time");
static_assert(torvik::crc32_table_t<79764919>::table[1] == 0x77073096u, "the one compile-time table");
} // namespace

TEST(ReservedKeys, IdsAreTheStandardCrcOfTheNames)
{
    const torvik::ReserveKeyword* table = torvik::ReserveKeywordTable();
    EXPECT_STREQ(table[0].m_Name, "T");
    EXPECT_EQ(torvik::CRCKey(torvik::eT), Zlib("T"));
    EXPECT_STREQ(table[102].m_Name, "DynamicCurve");
    EXPECT_EQ(torvik::CRCKey(torvik::eDynamicCurve), Zlib("DynamicCurve"));
    EXPECT_STREQ(table[torvik::eGravityWeight].m_Name, "GravityWeight");
    EXPECT_EQ(torvik::eGravityWeight, 43);
    EXPECT_EQ(torvik::ePositionX, 92);
    EXPECT_STREQ(table[torvik::eLeftFootWeightT].m_Name, "LeftFoot.WeightT");
    EXPECT_EQ(kCompileTimeId, Zlib("GravityWeight"));
    // Two names with the same id would leave this set smaller than the table.
    std::set<uint32_t> ids;
    for (int i = 0; i < torvik::eLastString; ++i)
    {
        EXPECT_EQ(table[i].m_ID, Zlib(table[i].m_Name)) << table[i].m_Name;
        ids.insert(table[i].m_ID);
    }
    EXPECT_EQ(ids.size(), 103u) << "all ids are distinct";
    EXPECT_EQ(torvik::crc32("RangeA"), Zlib("RangeA"));
}

TEST(ReservedKeys, ConcurrentFirstCallsSeeTheSameTable)
{
    std::vector<uint32_t> seen(4);
    std::vector<std::thread> threads;
    // Each thread writes its own element of a vector that is already full size, so no lock is
    // needed; i is captured by value because the loop changes it.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = torvik::CRCKey(torvik::eStateTime); });
    for (std::thread& t : threads)
        t.join();
    for (uint32_t id : seen)
        EXPECT_EQ(id, Zlib("StateTime"));
    // A call after ids have already been read must still be allowed.
    torvik::crc32_table_t<79764919>::init_table();
    EXPECT_TRUE(torvik::crc32_table_t<79764919>::initialized);
}
} // namespace StringTableTests
