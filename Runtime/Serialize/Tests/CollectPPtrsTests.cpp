// Collecting the objects reachable through strong references: a cycle ends and each object
// is there once, a reference without flag 64 is not followed, null and dead references are
// left out.
#include "Runtime/Serialize/Tests/PersistentManagerFixture.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <gtest/gtest.h>

namespace PersistentManagerTesting
{
TEST_F(PersistentManagerTest, CollectedReferencesFollowOnlyStrongOnesThroughACycle)
{
    auto make = [](int value)
    {
        auto* thing =
            static_cast<StoredThing*>(Object::Produce(StoredThing::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        thing->fields.value = value;
        return thing;
    };
    StoredThing* a = make(1);
    StoredThing* b = make(2);
    StoredThing* c = make(3);
    StoredThing* weakOnly = make(4);
    StoredThing* outside = make(5);
    a->fields.strong.SetInstanceID(b->GetInstanceID());
    a->fields.weak.SetInstanceID(weakOnly->GetInstanceID());
    b->fields.strong.SetInstanceID(c->GetInstanceID());
    c->fields.strong.SetInstanceID(a->GetInstanceID()); // the cycle
    c->fields.weak.SetInstanceID(outside->GetInstanceID());
    weakOnly->fields.strong.SetInstanceID(outside->GetInstanceID());
    std::set<int> collected;
    CollectPPtrs(*a, collected);
    EXPECT_EQ(collected, (std::set<int>{a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()}));

    // A dead reference (no such object) is not collected; the start object always is.
    b->fields.strong.SetInstanceID(-123456);
    collected.clear();
    CollectPPtrs(*b, collected);
    EXPECT_EQ(collected, std::set<int>{b->GetInstanceID()});
}
} // namespace PersistentManagerTesting
