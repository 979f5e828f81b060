/*
 * Checks the indexed set and the object and list pools built for reuse. The set keeps its items in
 * a sequence next to an index lookup, so after changes the tests compare the items and call
 * CheckConsistency(). A removal fills the gap with the last item, which changes the order. The
 * pools hand back the last released element first, and the pool tests reset the UI statics on both
 * sides so that pooled lists do not carry over between tests.
 */
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/UI/Collections/IndexedSet.h"
#include "scripting-api/UI/ListPool.h"
#include "scripting-api/UI/ObjectPool.h"
#include "scripting-api/UI/UIStatics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using OrvaneEngine::UI::ListPool;
using OrvaneEngine::UI::ObjectPool;
using Set = OrvaneEngine::UI::Collections::IndexedSet<std::string>;

Set Of(std::initializer_list<const char*> items)
{
    Set set;
    for (const char* item : items)
        set.Add(item);
    return set;
}

// Reads by index, because the set's GetEnumerator throws.
std::vector<std::string> Items(const Set& set)
{
    std::vector<std::string> items;
    for (int i = 0; i < set.Count(); ++i)
        items.push_back(set[i]);
    return items;
}

TEST(IndexedSetTest, RemovalMovesTheLastItemIntoTheGap)
{
    struct Case
    {
        const char* removed;
        std::vector<std::string> expected;
    };
    // Removing b from a b c d e puts e at index 1, and c and d keep their indices.
    const Case cases[] = {
        {"e", {"a", "b", "c", "d"}}, // the last: the others keep their order
        {"b", {"a", "e", "c", "d"}},
        {"a", {"e", "b", "c", "d"}},
    };
    for (const Case& c : cases)
    {
        // Built again for each row, since a removal changes the order for the next one.
        Set set = Of({"a", "b", "c", "d", "e"});
        EXPECT_TRUE(set.Remove(c.removed));
        EXPECT_EQ(Items(set), c.expected) << c.removed;
        EXPECT_TRUE(set.CheckConsistency()) << c.removed;
        EXPECT_EQ(set.IndexOf(c.removed), -1);
        EXPECT_FALSE(set.Contains(c.removed));
    }
}

TEST(IndexedSetTest, RemoveAllRetestsTheItemMovedIntoAFreedPlace)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> matching;
        std::vector<std::string> expected;
    };
    // In the second row the predicate sees a, b, e, d, c: an index moves on only after its item is
    // kept.
    const Case cases[] = {
        {"all", {"a", "b", "c", "d", "e"}, {}},
        // b goes, e moves into its place and goes too, then d moves there and goes.
        {"middle and last two", {"b", "d", "e"}, {"a", "c"}},
        {"none", {}, {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases)
    {
        Set set = Of({"a", "b", "c", "d", "e"});
        std::vector<std::string> tested;
        set.RemoveAll(
            [&](const std::string& item)
            {
                tested.push_back(item);
                return std::find(c.matching.begin(), c.matching.end(), item) != c.matching.end();
            });
        EXPECT_EQ(Items(set), c.expected) << c.what;
        EXPECT_TRUE(set.CheckConsistency()) << c.what;
        // Every item is tested once.
        EXPECT_EQ(tested.size(), 5u) << c.what;
    }
}

TEST(IndexedSetTest, MembershipAndIndicesFollowAddsAndSorts)
{
    Set set = Of({"d", "b", "c"});
    EXPECT_FALSE(set.AddUnique("b"));
    EXPECT_EQ(set.Count(), 3);
    EXPECT_TRUE(set.AddUnique("a"));
    EXPECT_EQ(set.IndexOf("zz"), -1);
    // The comparer is three-way: negative, zero or positive, as std::string::compare returns.
    set.Sort([](const std::string& x, const std::string& y) { return x.compare(y); });
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Sorting moves items, so the lookup has to be brought in line with the new positions.
    for (int i = 0; i < set.Count(); ++i)
        EXPECT_EQ(set.IndexOf(set[i]), i);
    // Replacing b must also take its old key out of the lookup, or Contains would still find it.
    set.Set(1, "x");
    EXPECT_FALSE(set.Contains("b"));
    EXPECT_EQ(set.IndexOf("x"), 1);
    EXPECT_TRUE(set.CheckConsistency());
    // The set has four items, so 4 is the first index past the end.
    EXPECT_THROW(set.RemoveAt(4), System::ArgumentException);
    EXPECT_THROW(set.RemoveAt(-1), System::ArgumentException);
    EXPECT_EQ(set.Count(), 4);
    // No insertion at a position and no enumerator; neither changes the set.
    EXPECT_THROW(set.Insert(0, "y"), System::NotSupportedException);
    EXPECT_THROW(set.GetEnumerator(), System::NotImplementedException);
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "x", "c", "d"}));
    EXPECT_TRUE(set.CheckConsistency());
}

// The pool's hooks, as delegates bound to a recorder.
struct HookRecorder
{
    void OnGet(std::string&) { hooks.push_back("get"); }
    void OnRelease(std::string&) { hooks.push_back("release"); }
    std::vector<std::string> hooks;
};

class PoolTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        OrvaneEngine::UI::ResetUIStatics();
    }
    void TearDown() override
    {
        // Runs before the base tear-down, in the reverse order of SetUp.
        OrvaneEngine::UI::ResetUIStatics();
        ScriptingApiTest::TearDown();
    }
};

TEST_F(PoolTest, CountsFollowGetsAndReleases)
{
    HookRecorder recorder;
    // A reference, so it shows the calls recorded after this line.
    const std::vector<std::string>& hooks = recorder.hooks;
    ObjectPool<std::string> pool(ObjectPool<std::string>::Action::Bind<&HookRecorder::OnGet>(&recorder),
                                 ObjectPool<std::string>::Action::Bind<&HookRecorder::OnRelease>(&recorder));
    std::string* a = pool.Get();
    // The results are dropped, but both elements still count as handed out: 3 made, 1 released, 2
    // active.
    pool.Get();
    pool.Get();
    pool.Release(a);
    EXPECT_EQ(pool.countAll(), 3);
    EXPECT_EQ(pool.countInactive(), 1);
    EXPECT_EQ(pool.countActive(), 2);
    EXPECT_EQ(pool.Get(), a); // the last released comes back first
    // The get hook runs for a reused element as well as for a new one.
    EXPECT_EQ(hooks, (std::vector<std::string>{"get", "get", "get", "release", "get"}));
}

TEST_F(PoolTest, AnElementReleasedTwiceIsLoggedOnceAndNeverHandedOutTwice)
{
    // The repeated element is tried on top of the free stack and below another element, since a
    // check of the top alone would miss the second place.
    for (bool onTop : {true, false})
    {
        ObjectPool<std::string> pool({}, {});
        std::string* a = pool.Get();
        std::string* b = pool.Get();
        CapturedLog log;
        pool.Release(a);
        if (!onTop)
            pool.Release(b); // a is no longer on top of the free stack
        pool.Release(a);
        EXPECT_EQ(log.Count("released to its pool a second time"), 1u) << onTop;
        // The refused release adds nothing: the stack holds a, or a and b.
        EXPECT_EQ(pool.countInactive(), onTop ? 1 : 2);
        // With a alone on the stack, the second Get has to make a new element. A duplicate entry
        // would return a both times.
        std::string* first = pool.Get();
        std::string* second = pool.Get();
        EXPECT_NE(first, second) << onTop;
    }
}

TEST_F(PoolTest, AListFromTheListPoolComesBackEmptyWithItsCapacity)
{
    std::vector<int>* list = ListPool<int>::Get();
    list->assign(100, 7);
    const size_t capacity = list->capacity();
    ListPool<int>::Release(list);
    std::vector<int>* again = ListPool<int>::Get();
    // The same vector comes back: its contents are cleared on the way, but its storage is kept.
    EXPECT_EQ(again, list);
    EXPECT_TRUE(again->empty());
    EXPECT_GE(again->capacity(), capacity);
    ListPool<int>::Release(again);
}
} // namespace
} // namespace UITesting
