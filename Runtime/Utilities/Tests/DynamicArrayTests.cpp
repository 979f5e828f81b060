/*
 * Checks an array that carries a memory label and can either own its storage or borrow a caller's.
 * The tests watch size, capacity, data pointer and label together, because a wrong growth step
 * often shows in just one of them. Borrowed memory is used in place until an operation needs more
 * room; the elements are then copied into owned storage and the caller's memory is left alone.
 * Several tests pass the array its own elements, which must survive the reallocation or shifting
 * they cause.
 */
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Copies the elements out so that a test can compare contents and order in one expectation,
// whatever the alignment parameter is.
template<typename T, size_t A>
std::vector<T> ToVector(const dynamic_array<T, A>& a)
{
    return std::vector<T>(a.begin(), a.end());
}

TEST(DynamicArray, DefaultLabelAndLabelConstructor)
{
    dynamic_array<int> a;
    EXPECT_EQ(a.get_memory_label(), kMemDynamicArray);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.data(), nullptr);

    dynamic_array<int> b(kMemGeometry);
    b.push_back(1);
    EXPECT_EQ(b.get_memory_label(), kMemGeometry);

    // Copy construction takes over the source's label, unlike copy assignment, which keeps the
    // label of the target.
    dynamic_array<int> copy(b);
    EXPECT_EQ(copy.get_memory_label(), kMemGeometry);
    EXPECT_NE(copy.data(), b.data());
}

TEST(DynamicArray, PushBackDoublesCapacityFromOne)
{
    dynamic_array<int> a;
    // Capacity after each push. The fifth push finds 4 slots full and doubles to 8, and the ninth
    // doubles 8 to 16.
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i)
    {
        a.push_back() = static_cast<int>(i);
        EXPECT_EQ(a.capacity(), expected[i]) << "after push " << i + 1;
    }
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i], static_cast<int>(i));
    EXPECT_EQ(a.back(), 8);
}

TEST(DynamicArray, StorageHonoursAlignment)
{
    dynamic_array<uint16_t> shorts;
    shorts.resize_initialized(3, 7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(shorts.data()) % alignof(uint16_t), 0u);

    dynamic_array<float, 64> wide;
    // Forty pushes take the capacity from 1 up to 64 by doubling, so the alignment is checked on
    // every new block and not just on the first.
    for (int i = 0; i < 40; ++i)
    {
        wide.push_back(float(i));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(wide.data()) % 64, 0u);
    }
    EXPECT_EQ(wide[39], 39.0f);
}

// Bytes kept 16-aligned (blocks of vectors laid out in them) stay aligned through every growth,
// whichever allocator the label picks, the reallocating path included.
TEST(DynamicArray, ByteStorageKeepsItsAlignmentThroughGrowthUnderEveryLabel)
{
    for (MemLabelIdentifier label : {kMemTempAlloc, kMemRenderer, kMemDefault})
    {
        dynamic_array<uint8_t, 16> bytes(label);
        for (int i = 0; i < 5000; ++i)
        {
            bytes.push_back(uint8_t(i));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(bytes.data()) % 16, 0u) << "label " << label << ", size " << i + 1;
        }
        // The stored byte is 4999 modulo 256, which is 135.
        EXPECT_EQ(bytes[4999], uint8_t(4999));
    }
}

TEST(DynamicArray, ReserveOnOutsideMemoryCopiesAndLeavesItUntouched)
{
    int outside[4] = {1, 2, 3, 4};
    dynamic_array<int> a;
    // Three of the four ints are lent. The fourth lies just past the borrowed range and would show
    // a write beyond it.
    a.assign_external(outside, outside + 3);
    EXPECT_FALSE(a.owns_data());
    EXPECT_EQ(a.capacity(), 3u);
    EXPECT_EQ(a.data(), outside);

    a.reserve(2); // within capacity: nothing changes
    EXPECT_EQ(a.data(), outside);
    EXPECT_FALSE(a.owns_data());

    // An explicit reserve gives exactly the requested 10, where doubling from 3 would have given 6
    // or 12.
    a.reserve(10);
    EXPECT_TRUE(a.owns_data());
    EXPECT_NE(a.data(), outside);
    EXPECT_EQ(a.capacity(), 10u);
    EXPECT_EQ(ToVector(a), (std::vector<int>{1, 2, 3}));

    a[0] = 100;
    a.push_back(5);
    EXPECT_EQ(outside[0], 1);
    EXPECT_EQ(outside[3], 4);
}

TEST(DynamicArray, OutsideMemoryIsNeverFreedOrShrunk)
{
    std::string outside[2] = {"a long string that does not fit in place", "b"};
    {
        // The inner scope destroys the array before the outside strings are read again, so a
        // destructor that touched borrowed elements would show.
        dynamic_array<std::string> a;
        a.assign_external(outside, 2);
        a.shrink_to_fit();
        EXPECT_EQ(a.data(), outside);
        a.push_back("c"); // grows: copies, the outside strings keep their values
        EXPECT_TRUE(a.owns_data());
        EXPECT_EQ(ToVector(a), (std::vector<std::string>{"a long string that does not fit in place", "b", "c"}));
    }
    EXPECT_EQ(outside[0], "a long string that does not fit in place");
}

TEST(DynamicArray, ResizeInitialized)
{
    struct Case
    {
        size_t start, capacity, n;
        bool doubleOnGrowth;
        size_t expectedCapacity;
    };
    // With doubling on, 4 grows to 8 for a request of 5, but a request of 9 exceeds 8 and is met
    // exactly. With it off, growth is exact. Shrinking from 6 to 2 keeps the capacity of 8.
    const Case cases[] = {
        {0, 0, 5, false, 5}, {2, 4, 3, false, 4}, {4, 4, 5, false, 5},
        {4, 4, 5, true, 8},  {4, 4, 9, true, 9},  {6, 8, 2, false, 8},
    };
    for (const Case& c : cases)
    {
        dynamic_array<int> a;
        a.reserve(c.capacity);
        a.resize_initialized(c.start, 1);
        a.resize_initialized(c.n, 9, c.doubleOnGrowth);
        EXPECT_EQ(a.size(), c.n);
        EXPECT_EQ(a.capacity(), c.expectedCapacity) << c.start << "->" << c.n;
        // The first fill wrote 1 and the second 9, so the value tells whether an element was kept
        // or added by the second call.
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i], i < c.start ? 1 : 9) << i;
    }
}

// Storage for elements the caller writes next: earlier elements stay, new ones are not
// constructed (a zeroing default constructor does not run), and outside memory is left as it was.
TEST(DynamicArray, ResizeForOverwriteKeepsElementsAndConstructsNone)
{
    // Zeroed by its default constructor, which the new elements must not run.
    struct Point
    {
        Point() = default;
        Point(int inX, int inY) : x(inX), y(inY) {}
        int x = 0, y = 0;
    };
    struct Case
    {
        size_t start, capacity, n, expectedCapacity;
    };
    const Case cases[] = {{0, 0, 5, 5}, {2, 4, 3, 4}, {4, 4, 5, 5}, {6, 8, 2, 8}, {3, 3, 3, 3}};
    for (const Case& c : cases)
    {
        dynamic_array<Point> a;
        a.reserve(c.capacity);
        // Neither coordinate is ever 0, so a default constructor run over a kept element could not
        // go unnoticed.
        for (size_t i = 0; i < c.start; ++i)
            a.push_back(Point(int(i) + 1, -int(i) - 1));
        a.resize_for_overwrite(c.n);
        EXPECT_EQ(a.size(), c.n);
        EXPECT_EQ(a.capacity(), c.expectedCapacity) << c.start << "->" << c.n;
        for (size_t i = 0; i < std::min(c.start, c.n); ++i)
            EXPECT_TRUE(a[i].x == int(i) + 1 && a[i].y == -int(i) - 1) << c.start << "->" << c.n << " #" << i;
    }

    // Within the capacity the storage is the same, so the values written before come back: no
    // element was constructed over them.
    dynamic_array<Point> b;
    for (int i = 0; i < 6; ++i)
        b.push_back(Point(7 * i + 3, 11 * i + 5));
    const Point* storage = b.data();
    // Dropping to 0 and returning to 6 makes all six elements count as new without a reallocation.
    // The stored values are all nonzero, so a zeroing constructor would show.
    b.resize_for_overwrite(0);
    b.resize_for_overwrite(6);
    EXPECT_EQ(b.data(), storage);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(b[size_t(i)].x == 7 * i + 3 && b[size_t(i)].y == 11 * i + 5) << i;

    int outside[3] = {4, 5, 6};
    dynamic_array<int> e;
    e.assign_external(outside, outside + 3);
    e.resize_for_overwrite(8);
    EXPECT_TRUE(e.owns_data());
    EXPECT_EQ(e.size(), 8u);
    // Just the three carried-over elements are compared. The other five have not been written yet
    // and must not be read.
    EXPECT_TRUE(e[0] == 4 && e[1] == 5 && e[2] == 6);
    e[0] = 40;
    EXPECT_EQ(outside[0], 4);
}

TEST(DynamicArray, ResizeInitializedWithOwnElementAcrossGrowth)
{
    dynamic_array<std::string> a;
    a.push_back("value long enough to live on the heap");
    // The fill value is a reference into the storage that this call replaces, so it has to stay
    // valid until the 19 new copies exist.
    a.resize_initialized(20, a[0]);
    for (const std::string& s : a)
        EXPECT_EQ(s, "value long enough to live on the heap");
}

TEST(DynamicArray, PushBackOfOwnElementAcrossGrowth)
{
    dynamic_array<std::string> a;
    a.push_back("first element, long enough for the heap");
    // With doubling from one, these pushes reallocate at sizes 1, 2, 4 and 8, each time with the
    // argument inside the old block.
    for (int i = 0; i < 8; ++i)
        a.push_back(a[0]);
    EXPECT_EQ(a.size(), 9u);
    EXPECT_EQ(a.back(), "first element, long enough for the heap");
}

TEST(DynamicArray, InsertAndEraseKeepOrder)
{
    dynamic_array<int> a = {1, 2, 3};
    a.insert(a.begin() + 1, 10);
    EXPECT_EQ(ToVector(a), (std::vector<int>{1, 10, 2, 3}));
    a.insert(a.end(), size_t(2), 7);
    EXPECT_EQ(ToVector(a), (std::vector<int>{1, 10, 2, 3, 7, 7}));
    const int more[] = {5, 6};
    a.insert(a.begin(), more, more + 2);
    EXPECT_EQ(ToVector(a), (std::vector<int>{5, 6, 1, 10, 2, 3, 7, 7}));
    // Inserting a range of the array into itself.
    a.insert(a.begin() + 2, a.begin(), a.begin() + 3);
    // The source 5, 6, 1 straddles the insertion point at index 2, so its last element is shifted
    // while the gap opens. The inserted run must still read 5, 6, 1.
    EXPECT_EQ(ToVector(a), (std::vector<int>{5, 6, 5, 6, 1, 1, 10, 2, 3, 7, 7}));

    a.erase(a.begin());
    a.erase(a.begin() + 3, a.begin() + 6);
    EXPECT_EQ(ToVector(a), (std::vector<int>{6, 5, 6, 2, 3, 7, 7}));
    // The last element, 7, fills the hole at the front. This avoids shifting the rest but gives up
    // the order.
    a.erase_swap_back(a.begin());
    EXPECT_EQ(ToVector(a), (std::vector<int>{7, 5, 6, 2, 3, 7}));
}

TEST(DynamicArray, AssignAndInsertFromOwnElements)
{
    // Strings long enough to live on the heap, so a destroyed source would show.
    dynamic_array<std::string> a;
    for (int i = 0; i < 4; ++i)
        a.push_back(std::string(40, char('a' + i)));
    // From a, b, c, d the tail c, d goes in before b, giving a, c, d, b, c, d. The source itself
    // moves while room is made.
    a.insert(a.begin() + 1, a.begin() + 2, a.end());
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[1], std::string(40, 'c'));
    EXPECT_EQ(a[2], std::string(40, 'd'));
    EXPECT_EQ(a[3], std::string(40, 'b'));

    // The array is replaced by its own tail b, c, d, so clearing it before copying would destroy
    // the source.
    a.assign(a.begin() + 3, a.end());
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], std::string(40, 'b'));
    EXPECT_EQ(a[2], std::string(40, 'd'));
    EXPECT_EQ(a.get_memory_label(), kMemDynamicArray);
}

TEST(DynamicArray, NonTrivialElementsAreConstructedAndDestroyed)
{
    dynamic_array<std::string> a;
    for (int i = 0; i < 10; ++i)
        a.emplace_back(std::string(30, char('a' + i)));
    a.insert(a.begin() + 2, std::string(40, 'z'));
    a.erase(a.begin(), a.begin() + 2);
    EXPECT_EQ(a[0], std::string(40, 'z'));
    // Ten strings a to j, with z inserted at index 2 and the first two erased, start z, c, d.
    // Cutting to three keeps those, so c is last after the later pop.
    a.resize_uninitialized(3);
    EXPECT_EQ(a.size(), 3u);
    dynamic_array<std::string> b(std::move(a));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.size(), 3u);
    b.shrink_to_fit();
    EXPECT_EQ(b.capacity(), 3u);
    b.pop_back();
    EXPECT_EQ(b.back(), std::string(30, 'c'));
}

TEST(DynamicArray, AssignCopySwapAndMove)
{
    const int src[] = {4, 5, 6};
    dynamic_array<int> a(kMemGeometry);
    a.assign(src, src + 3);
    EXPECT_EQ(ToVector(a), (std::vector<int>{4, 5, 6}));
    a.assign(size_t(2), 8);
    EXPECT_EQ(ToVector(a), (std::vector<int>{8, 8}));

    dynamic_array<int> b(kMemDefault);
    b = a;
    EXPECT_EQ(b.get_memory_label(), kMemDefault);
    EXPECT_EQ(ToVector(b), (std::vector<int>{8, 8}));

    dynamic_array<int> c = {1};
    c.swap(a);
    // The label travels with the storage in a swap, so each block stays paired with the label it
    // was allocated under.
    EXPECT_EQ(c.get_memory_label(), kMemGeometry);
    EXPECT_EQ(a.get_memory_label(), kMemDynamicArray);
    EXPECT_EQ(ToVector(a), (std::vector<int>{1}));

    // Move-assigning storage of another label keeps this array's label and copies.
    dynamic_array<int> d(kMemDefault);
    d = std::move(c);
    EXPECT_EQ(d.get_memory_label(), kMemDefault);
    EXPECT_EQ(ToVector(d), (std::vector<int>{8, 8}));
    EXPECT_TRUE(c.empty());

    d.clear();
    EXPECT_TRUE(d.empty());
    // Clearing drops the elements but keeps the storage for reuse; clear_dealloc is the call that
    // gives it back.
    EXPECT_GE(d.capacity(), 2u);
    d.clear_dealloc();
    EXPECT_EQ(d.capacity(), 0u);
}
} // namespace
