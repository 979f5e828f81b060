// Reading stored objects: the activation queue and early integration, a dereference inside a
// read, scene ID ranges (and their fallback), progress, no re-reads, 64-bit local IDs,
// preallocation, reloading and production failures.
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Serialize/BehaviourScriptHook.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/PersistentManagerFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/serialized-file/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace PersistentManagerTesting
{
namespace
{
// Compares whole lines, so "threaded 3" does not count "threaded 30". It reads the journal without
// the mutex, so no load may be running.
size_t CountInJournal(const std::string& line)
{
    return size_t(std::count(Journal().begin(), Journal().end(), line));
}
} // namespace

// Follows three objects from the threaded read through the queue to integration, first one on
// demand and then the rest.
TEST_F(PersistentManagerTest, AReadCompletedOnTheQueueIsIntegratedOnDemandWithoutTheFile)
{
    WriteStoredFile("level", {{1, 1}, {2, 2}, {3, 3}});
    const int second = Manager().GetInstanceIDFromPathAndFileID("level", 2);
    LoadProgress progress;
    // False means success here; the scene test below gets true for a missing file. Null arrays
    // with a count of -1 load the whole file.
    EXPECT_FALSE(Manager().LoadFileCompletelyThreaded("level", nullptr, nullptr, -1, false, progress));
    EXPECT_EQ(Manager().GetActivationQueueSize(), 3u);
    EXPECT_EQ(Object::IDToPointer(second), nullptr); // invisible until integrated
    // The queue gives out the object while IDToPointer still hides it. The pointer is kept to show
    // later that integration publishes this same object and does not read a new one.
    Object* queued = Manager().GetPartiallyLoadedObject(second);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"threaded 1", "threaded 2", "threaded 3"}));

    Journal().clear();
    // With the stream unloaded, the lookup below has to be served from the queue.
    ASSERT_TRUE(Manager().UnloadStream("level"));
    EXPECT_EQ(InstanceIDToObject(second), queued);
    EXPECT_EQ(Object::IDToPointer(second), queued);
    // There is no second "threaded 2", so the object was not read again. Objects 1 and 3 stay
    // queued, hence the size of 2 below.
    EXPECT_EQ(Journal(), std::vector<std::string>{"awake 2 3"});
    EXPECT_EQ(Manager().GetActivationQueueSize(), 2u);

    Journal().clear();
    Manager().IntegrateAllThreadedObjects();
    EXPECT_EQ(Journal(), (std::vector<std::string>{"awake 1 3", "awake 3 3"}));
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
}

TEST_F(PersistentManagerTest, DereferencingInsideAReadLogsTheRecursionAndYieldsNull)
{
    // The first object's strong reference is file index 0, local ID 2: the second object in the
    // same file.
    WriteStoredFile("recursive", {{1, 1, 0, 2}, {2, 2}});
    gDereferenceWhileReading = true;
    CapturedLog log;
    StoredThing* first = LoadedThing(Manager().GetInstanceIDFromPathAndFileID("recursive", 1));
    // Cleared before the last check, which reads object 2 and would otherwise run the dereference
    // inside that read as well.
    gDereferenceWhileReading = false;
    ASSERT_NE(first, nullptr);
    // Exactly one entry also shows that object 2 was not read in this call: its own strong
    // reference is null and would have added the same line.
    EXPECT_EQ(CountInJournal("dereferenced null"), 1u);
    EXPECT_EQ(log.Count("Recursive Serialization is not supported. You can't dereference a PPtr while loading."), 1u)
        << log.Text();
    // Outside a read the same reference loads.
    EXPECT_NE(first->fields.strong.operator->(), nullptr);
}

// Covers the two ways a scene's objects get instance IDs: computed from one range, or handed out
// by the remapper when a local ID does not fit.
TEST_F(PersistentManagerTest, ASceneTakesOneRangeOfInstanceIDsAndNegativeIDsFallBack)
{
    WriteStoredFile("scene", {{1, 1}, {2, 2}, {5, 5}});
    Manager().GetRemapper().SetHighestInstanceID(20000);
    LoadProgress progress;
    EXPECT_FALSE(Manager().LoadFileCompletelyThreaded("scene", nullptr, nullptr, -1, true, progress));
    // Starting from 20000 the IDs are 20002 + 2 * local ID, so local IDs 1, 2 and 5 give 20004,
    // 20006 and 20012. The unused local IDs 3 and 4 leave a gap.
    for (int id : {20004, 20006, 20012})
        EXPECT_NE(Manager().GetFromActivationQueue(id), nullptr) << id;
    // The highest ID moves up to that of the last object, so IDs handed out later do not collide
    // with the scene's.
    EXPECT_EQ(Manager().GetRemapper().GetHighestInstanceID(), 20012);
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(20004, identifier)); // range cleared
    // Integration needs just the queue, so it still works after the range has been cleared.
    Manager().IntegrateAllThreadedObjects();
    ASSERT_NE(Object::IDToPointer(20012), nullptr);
    EXPECT_FALSE(Object::IDToPointer(20012)->IsPersistent());

    WriteStoredFile("negative", {{-3, 7}, {4, 8}});
    CapturedLog log;
    // The local ID -3 is logged but is no failure: the load still returns false and the object is
    // found under the ID the remapper gives it.
    EXPECT_FALSE(Manager().LoadFileCompletelyThreaded("negative", nullptr, nullptr, -1, true, progress));
    EXPECT_TRUE(log.Contains("The scene 'negative' has local IDs that do not fit")) << log.Text();
    EXPECT_NE(Manager().GetFromActivationQueue(Manager().GetInstanceIDFromPathAndFileID("negative", -3)), nullptr);
    EXPECT_TRUE(Manager().LoadFileCompletelyThreaded("missing", nullptr, nullptr, -1, true, progress));
}

TEST_F(PersistentManagerTest, ProgressIsTheProcessedShareAndOneForAnEmptyTotal)
{
    // The expected value is items * scale / total, limited to 1. Four items at scale 0.5 of a
    // total of 4 give 0.5, three items of a total of 2 stop at 1, and a total of 0 gives 1 instead
    // of a division by zero. The results are exact in binary, so EXPECT_EQ is enough.
    const struct
    {
        float total, scale;
        int items;
        float expected;
    } cases[] = {{0, 1, 1, 1.0f}, {4, 1, 2, 0.5f}, {4, 0.5f, 4, 0.5f}, {2, 1, 3, 1.0f}};
    for (const auto& c : cases)
    {
        // Starts outside the range 0 to 1, so a progress value that was not written would show.
        float value = -1;
        LoadProgress progress;
        progress.progress = &value;
        progress.totalItems = c.total;
        progress.scale = c.scale;
        for (int i = 0; i < c.items; ++i)
            progress.ItemProcessed();
        EXPECT_EQ(value, c.expected) << c.total << " " << c.items;
    }
}

// A read that preallocates the objects it names grows the activation queue while it runs (the
// queue's table is rebuilt under it): the entry completed afterwards must be the object's own,
// and every object is still read and awoken once.
TEST_F(PersistentManagerTest, AReadThatGrowsTheQueueStillCompletesItsOwnEntry)
{
    constexpr int kCount = 600; // the queue's table grows from 32 slots through 2,048
    std::vector<StoredObject> objects;
    for (int64_t local = 1; local <= kCount; ++local)
        objects.push_back({local, int(local) * 10});
    WriteStoredFile("grows", objects);
    std::vector<int> ids;
    // The IDs are requested in local-ID order, so they rise with the local IDs. The comparison of
    // awakes at the end depends on this.
    for (int64_t local = 1; local <= kCount; ++local)
        ids.push_back(Manager().GetInstanceIDFromPathAndFileID("grows", local));
    // Acts on value 10 alone, the object with local ID 1; later reads pass through without effect.
    // The ASSERT inside leaves the lambda, not the test.
    gWhileReading = [&](int value)
    {
        if (value == 10)
            for (size_t i = 1; i < ids.size(); ++i)
            {
                ASSERT_NE(PreallocateObjectFromPersistentManager(ids[i], true), nullptr) << i;
            }
    };

    Object* first = Manager().ReadObjectThreaded(ids[0]);
    ASSERT_NE(first, nullptr);
    // One object that has been read plus 599 that are preallocated.
    EXPECT_EQ(Manager().GetActivationQueueSize(), size_t(kCount));
    EXPECT_EQ(Manager().GetPartiallyLoadedObject(ids[0]), first);   // read and completed
    EXPECT_EQ(Manager().GetPartiallyLoadedObject(ids[1]), nullptr); // only preallocated
    EXPECT_EQ(Object::IDToPointer(ids[0]), nullptr);                // not integrated yet

    // Reads the 599 objects still waiting and integrates them together with the first.
    Manager().LoadAndIntegrateAllPreallocatedObjects();
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
    std::vector<std::string> awakes;
    for (int i = 0; i < kCount; ++i)
    {
        const int value = (i + 1) * 10;
        StoredThing* thing = LoadedThing(ids[size_t(i)]);
        ASSERT_NE(thing, nullptr) << i;
        EXPECT_EQ(thing->fields.value, value);
        // Two lines would mean that an object was read twice, none that its entry was lost when
        // the table grew.
        EXPECT_EQ(CountInJournal("threaded " + std::to_string(value)), 1u) << value;
        awakes.push_back("awake " + std::to_string(value) + " 3");
    }
    std::vector<std::string> seenAwakes;
    // Threaded and main-thread awakes share the journal; rfind from position 0 is a prefix test
    // that keeps the latter.
    for (const std::string& line : Journal())
        if (line.rfind("awake ", 0) == 0)
            seenAwakes.push_back(line);
    EXPECT_EQ(seenAwakes, awakes); // by instance ID, which follows the local IDs here
}

TEST_F(PersistentManagerTest, AListReadsNothingThatIsLoadedOrQueuedAndCallsBackPerObject)
{
    WriteStoredFile("list", {{1, 1}, {2, 2}, {3, 3}});
    const int ids[] = {Manager().GetInstanceIDFromPathAndFileID("list", 1),
                       Manager().GetInstanceIDFromPathAndFileID("list", 2),
                       Manager().GetInstanceIDFromPathAndFileID("list", 3),
                       Manager().GetInstanceIDFromPathAndFileID("list", 9)}; // not in the file
    // Loads the first object completely and, on the next line, puts the second into the queue,
    // which leaves the third as the one object the list has to read.
    ASSERT_NE(InstanceIDToObject(ids[0]), nullptr);
    ASSERT_NE(Manager().ReadObjectThreaded(ids[1]), nullptr);
    // Drops the lines of these two preparing reads, so the journal shows what the list itself
    // causes.
    Journal().clear();
    LoadProgress progress;
    progress.totalItems = 4;
    std::vector<int> calledBack;
    // The lambda captures nothing and reaches the vector through the user pointer, so the vector
    // must live until the load is over.
    progress.callbacks.push_back({[](Object& object, void* user)
                                  { static_cast<std::vector<int>*>(user)->push_back(object.GetInstanceID()); },
                                  &calledBack});
    Manager().LoadObjectsThreaded(ids, 4, progress);
    EXPECT_EQ(Journal(), std::vector<std::string>{"threaded 3"});
    EXPECT_EQ(calledBack, std::vector<int>{ids[2]});
    // Loaded, queued and missing entries count as processed too; otherwise progress would stop
    // short of its total of 4.
    EXPECT_EQ(progress.processedItems, 4.0f);
    Manager().IntegrateAllThreadedObjects();
    EXPECT_EQ(CountInJournal("awake 2 3") + CountInJournal("awake 3 3"), 2u);
}

// What a faster whole-file load must keep: every object under the instance ID the remapper
// gives it (IDs handed out before the load stay, the rest follow in local-ID order), threaded
// awakes in the file's local-ID order, and awakes by kind (managers first), each kind in
// instance-ID order, with an object that was loaded already neither read nor awoken again.
TEST_F(PersistentManagerTest, AWholeFileKeepsItsObjectsTheirIDsAndTheAwakeOrder)
{
    constexpr int kCount = 3001; // prime: the stride below visits every local ID once
    std::vector<StoredObject> objects;
    for (int i = 0; i < kCount; ++i)
    {
        // The first local IDs written are 1, 1918 and 834.
        const int64_t local = int64_t(i) * 7919 % kCount + 1; // written out of order
        StoredObject object{local, int(local) * 10};
        if (local % 5 == 0)
            object.classID = StoredManager::kClassID;
        if (local % 11 == 0 && local < kCount)
            object.strongID = local + 1; // a followed reference to a later object
        objects.push_back(object);
    }
    WriteStoredFile("many", objects);
    std::map<int64_t, int> ids;
    // Requests 3001, 2994 and so on down to 5. This passes over 10, so the preloaded object below
    // gets a new ID, the highest so far.
    for (int64_t local = kCount; local > 0; local -= 7) // falling: IDs do not follow the file
        ids[local] = Manager().GetInstanceIDFromPathAndFileID("many", local);
    const int64_t preloaded = 10;
    ids[preloaded] = Manager().GetInstanceIDFromPathAndFileID("many", preloaded);
    // Object 10 has no references, so loading it hands out no further IDs and the count can
    // continue from its own.
    ASSERT_NE(InstanceIDToObject(ids[preloaded]), nullptr);
    int next = ids[preloaded];
    // emplace leaves an existing entry alone and reports false, so IDs handed out earlier stay and
    // just the new ones advance by 2. Local IDs 1 to 4 get 2, 4, 6 and 8 more than object 10; 5
    // has its ID already, and 6 gets 10 more.
    for (int64_t local = 1; local <= kCount; ++local)
        if (ids.emplace(local, next + 2).second)
            next += 2;
    Journal().clear();

    ASSERT_EQ(Manager().LoadFileCompletely("many"), 0);
    const std::vector<std::string> firstLoad = Journal();

    std::vector<std::string> expected;
    std::vector<std::pair<int, int>> managers, things; // (instance ID, value)
    // The map iterates by local ID, which is the order expected of the threaded awakes, although
    // the file was written in another order.
    for (const auto& [local, id] : ids)
    {
        const int value = int(local) * 10;
        Object* object = Object::IDToPointer(id);
        ASSERT_NE(object, nullptr) << local;
        ASSERT_EQ(object->GetInstanceID(), id);
        const bool isManager = local % 5 == 0;
        ASSERT_EQ(object->GetClassID(), isManager ? StoredManager::kClassID : StoredThing::kClassID) << local;
        const StoredFields& fields =
            isManager ? static_cast<StoredManager*>(object)->fields : static_cast<StoredThing*>(object)->fields;
        ASSERT_EQ(fields.value, value) << local;
        // The preloaded object is checked for its class and value like the others, but must leave
        // no line in the journal.
        if (local == preloaded)
            continue;
        expected.push_back("threaded " + std::to_string(value));
        (isManager ? managers : things).push_back({id, value});
    }
    // Pairs compare by instance ID first. The sort is needed because the pairs were collected by
    // local ID, while local ID 3001 received its instance ID before the lower ones.
    std::sort(managers.begin(), managers.end());
    std::sort(things.begin(), things.end());
    for (const auto* kind : {&managers, &things})
        for (const auto& [id, value] : *kind)
            expected.push_back("awake " + std::to_string(value) + " 3");
    EXPECT_EQ(firstLoad, expected);
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);

    // Loaded again after an unload (the queue's arrays now reused), it keeps all of that.
    for (const auto& [local, id] : ids)
        if (local != preloaded)
            UnloadObject(Object::IDToPointer(id));
    Journal().clear();
    ASSERT_EQ(Manager().LoadFileCompletely("many"), 0);
    // The awake order depends on the instance IDs, so an equal journal also means that the objects
    // came back under the same ones.
    EXPECT_EQ(Journal(), expected);
    for (const auto& [local, id] : ids)
        ASSERT_NE(Object::IDToPointer(id), nullptr) << local;
}

// A whole-file load keeps the integration lock from one object to the next when no progress
// callback runs between them; either way each object's read runs without it (another thread
// can take it then), it is free after the load, and the same objects, IDs and awakes come out.
// The list names objects of both kinds with references, one local ID twice and two the file
// lacks.
TEST_F(PersistentManagerTest, AWholeFileReadsEachObjectWithoutTheIntegrationLockWithOrWithoutCallbacks)
{
    constexpr int kCount = 120;
    std::vector<StoredObject> objects;
    for (int64_t local = 1; local <= kCount; ++local)
    {
        StoredObject object{local, int(local) * 10};
        // The kind changes in groups of four: 1 to 3 are things, 4 to 7 managers, 8 to 11 things
        // again.
        if ((local / 4) % 2 == 1)
            object.classID = StoredManager::kClassID;
        // 120 is divisible by 3 as well; without the limit it would name object 121, which the
        // file does not have.
        if (local % 3 == 0 && local < kCount)
            object.strongID = local + 1;
        if (local % 7 == 0)
            object.weakID = local - 1;
        objects.push_back(object);
    }
    std::vector<int64_t> list;
    // Lists the objects from last to first, so the request order differs from the local-ID order.
    // With the two missing IDs and the repeated 33 there are 123 entries.
    for (int64_t local = kCount; local >= 1; --local)
    {
        list.push_back(local);
        if (local == 60)
            list.push_back(kCount + 5); // not in the file
    }
    list.push_back(33);      // again
    list.push_back(-kCount); // not in the file
    // Tries the lock from a second thread, so the answer does not depend on what the calling
    // thread may do with a lock it holds itself. TryLock does not wait; a blocking Lock could hang
    // against the join. The join also makes it valid to read taken afterwards.
    const auto threadCanTakeTheLock = [&]
    {
        bool taken = false;
        std::thread probe(
            [&]
            {
                Mutex& integration = Manager().GetIntegrationMutex();
                taken = integration.TryLock();
                if (taken)
                    integration.Unlock();
            });
        probe.join();
        return taken;
    };
    int readsUnderTheLock = 0;
    // Runs in the middle of an object's transfer and counts the reads during which another thread
    // could not get the lock.
    gWhileReading = [&](int) { readsUnderTheLock += threadCanTakeTheLock() ? 0 : 1; };

    struct Outcome
    {
        std::vector<std::string> journal;
        std::vector<int> instanceIDs;
        std::map<int, int> values; // instance ID -> value read
        size_t queued = 0;
        std::vector<int> calledBack;
    };
    // Loads the same objects under a new file name and returns what can be compared between two
    // runs. The callback decides whether the load has to step out between objects.
    const auto load = [&](const std::string& name, bool withCallback)
    {
        WriteStoredFile(name, objects);
        Outcome outcome;
        // Resets what the previous run recorded; the journal and the counter are shared by both
        // runs.
        Journal().clear();
        readsUnderTheLock = 0;
        LoadProgress progress;
        if (withCallback)
            progress.callbacks.push_back({[](Object& object, void* user)
                                          { static_cast<std::vector<int>*>(user)->push_back(object.GetInstanceID()); },
                                          &outcome.calledBack});
        // A copy for each run, so both start from the same list whatever the load does with the
        // array.
        std::vector<int64_t> locals = list;
        outcome.instanceIDs.assign(locals.size(), 0);
        EXPECT_FALSE(Manager().LoadFileCompletelyThreaded(name, locals.data(), outcome.instanceIDs.data(),
                                                          int(locals.size()), false, progress));
        EXPECT_EQ(readsUnderTheLock, 0);
        EXPECT_TRUE(threadCanTakeTheLock());
        // Taken before the integration below, which empties the queue.
        outcome.queued = Manager().GetActivationQueueSize();
        // Local IDs that the file lacks yield no object and add no value; the repeated 33 writes
        // the same key twice, so 120 values remain. The key is the offset from the first listed
        // object's ID and must be computed before the IDs are rewritten below.
        for (int id : outcome.instanceIDs)
            if (Object* object = Manager().GetPartiallyLoadedObject(id))
                outcome.values[id - outcome.instanceIDs.front()] =
                    object->GetClassID() == StoredManager::kClassID ? static_cast<StoredManager*>(object)->fields.value
                                                                    : static_cast<StoredThing*>(object)->fields.value;
        Manager().IntegrateAllThreadedObjects();
        outcome.journal = Journal();
        // Copied first, because the loop changes the front element to 0 on its first step.
        const int first = outcome.instanceIDs.front();
        for (int& id : outcome.instanceIDs)
            id -= first; // each file has its own IDs: compared by offset
        return outcome;
    };
    const Outcome held = load("held", false);
    const Outcome stepwise = load("stepwise", true);
    // One queue entry per object: 33 is listed twice but queued once, and the two missing IDs add
    // nothing.
    EXPECT_EQ(held.queued, size_t(kCount));
    EXPECT_EQ(held.values.size(), size_t(kCount));
    EXPECT_EQ(held.journal, stepwise.journal);
    EXPECT_EQ(held.instanceIDs, stepwise.instanceIDs);
    EXPECT_EQ(held.values, stepwise.values);
    EXPECT_EQ(held.queued, stepwise.queued);
    EXPECT_EQ(stepwise.calledBack.size(), size_t(kCount) + 1); // the object named twice is read twice
    // The journal now holds the second run alone. Object 33 has the value 330: it was read twice
    // but is a single queue entry, so it is awoken once.
    EXPECT_EQ(CountInJournal("threaded 330"), 2u);
    EXPECT_EQ(CountInJournal("awake 330 3"), 1u);
}

TEST_F(PersistentManagerTest, ObjectsAreFoundByTheirWhole64BitLocalID)
{
    // This is 4294967297, whose low 32 bits are 1 like the other local ID. A lookup that cut the
    // ID to 32 bits would mix up the two objects and could return the value 1.
    const int64_t high = (int64_t(1) << 32) + 1;
    WriteStoredFile("wide", {{1, 1}, {high, 2}});
    EXPECT_NE(Manager().GetInstanceIDFromPathAndFileID("wide", 1),
              Manager().GetInstanceIDFromPathAndFileID("wide", high));
    StoredThing* thing = LoadedThing(Manager().GetInstanceIDFromPathAndFileID("wide", high));
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->fields.value, 2);
}

TEST_F(PersistentManagerTest, PreallocatedObjectsAreReadAndIntegratedWithTheObjectThatNamedThem)
{
    WriteStoredFile("pre", {{1, 1}, {2, 2}});
    const int second = Manager().GetInstanceIDFromPathAndFileID("pre", 2);
    // Creates the object without reading it. Repeating the call returns the same pointer, and a
    // local ID the file lacks, such as 7 below, gives null.
    Object* empty = Manager().PreallocateObjectThreaded(second);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Manager().PreallocateObjectThreaded(second), empty);
    EXPECT_EQ(Manager().GetPartiallyLoadedObject(second), nullptr); // not read yet
    EXPECT_EQ(Manager().PreallocateObjectThreaded(Manager().GetInstanceIDFromPathAndFileID("pre", 7)), nullptr);
    // Object 1 holds no reference to object 2, yet loading it also reads and integrates the
    // preallocated one, at the address handed out before.
    ASSERT_NE(LoadedThing(Manager().GetInstanceIDFromPathAndFileID("pre", 1)), nullptr);
    EXPECT_EQ(Object::IDToPointer(second), empty);
    EXPECT_EQ(static_cast<StoredThing*>(empty)->fields.value, 2);
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
}

TEST_F(PersistentManagerTest, ReloadingRestoresTheStoredStateOrSaysWhyNot)
{
    WriteStoredFile("reload", {{1, 5}});
    StoredThing* thing = LoadedThing(Manager().GetInstanceIDFromPathAndFileID("reload", 1));
    ASSERT_NE(thing, nullptr);
    // Changes the object in memory alone, so the 5 seen after the reload can have come just from
    // the file.
    thing->fields.value = 99;
    EXPECT_TRUE(Manager().ReloadFromDisk(*thing));
    EXPECT_EQ(thing->fields.value, 5);

    CapturedLog log;
    // Produced directly and so without a stored file behind it, which gives the first of the two
    // failure messages.
    StoredThing* made =
        static_cast<StoredThing*>(Object::Produce(StoredThing::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_FALSE(Manager().ReloadFromDisk(*made));
    EXPECT_TRUE(log.Contains("Trying to reload asset from disk that is not stored on disk"));
    // Removes the object from the file while the one in memory stays usable, so the reload now
    // fails with the other message.
    Manager().DestroyFromFileInternal(thing->GetInstanceID());
    EXPECT_FALSE(Manager().ReloadFromDisk(*thing));
    EXPECT_TRUE(log.Contains("Trying to reload asset but can't find object on disk")) << log.Text();
}

TEST_F(PersistentManagerTest, AClassThatCannotBeProducedIsLoggedAndSkipped)
{
    SerializedFileDescription description;
    SerializedFileWriterObject raw;
    raw.localID = 1;
    // Neither recording class has this ID, so the file itself opens but its one object cannot be
    // produced.
    raw.classID = 999;
    raw.typeID = 999;
    description.objects.push_back(raw);
    description.typeTrees = false;
    WriteBytes("unknown", WriteSerializedFile(description));
    CapturedLog log;
    EXPECT_EQ(InstanceIDToObject(Manager().GetInstanceIDFromPathAndFileID("unknown", 1)), nullptr);
    EXPECT_EQ(log.Count("Could not produce class with ID 999."), 1u) << log.Text();
    EXPECT_FALSE(Manager().IsObjectAvailable(Manager().GetInstanceIDFromPathAndFileID("unknown", 1)));
    EXPECT_EQ(Manager().LoadFileCompletely("unknown"), 0); // nothing producible, nothing read
}
TEST_F(PersistentManagerTest, AScriptLayoutMismatchNamesTheBehavioursScriptWhenItIsKnown)
{
    // A stored script component (class 114) four bytes longer than the object reads.
    SerializedFileDescription description;
    description.typeTrees = false;
    StoredThing plain(kMemBaseObject, kCreateObjectDefault);
    AddSerializedFileObject(description, plain, 1);
    // Changes the stored class alone. The bytes are still those of a StoredThing, whose transfer
    // reads 28 of them; the four added next make the stored size 32, as the message reports.
    description.objects[0].classID = kClassMonoBehaviour;
    description.objects[0].bytes.resize(description.objects[0].bytes.size() + 4);
    const std::vector<uint8_t> written = WriteSerializedFile(description);
    dynamic_array<uint8_t> bytes;
    bytes.assign(written.begin(), written.end());
    SerializedFile* file = new SerializedFile();
    ASSERT_EQ(file->InitializeRead(std::make_unique<MemoryCacheReader>(bytes), ResourceImageGroup(), 0), 0);

    auto* script = static_cast<MonoScript*>(Object::Produce(kClassMonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    script->InitializeAndRegisterScript("", "Mover", "Game", "Assembly-Game.dll", false);
    // The hook is a plain function pointer, so its lambda cannot capture; a static variable can be
    // used without a capture.
    static int s_ScriptID;
    s_ScriptID = script->GetInstanceID();
    // Setting a hook returns the one before it, which is put back at the end so that later tests
    // do not run with this one.
    const BehaviourScriptInstanceIDFunction previous = SetBehaviourScriptInstanceIDHook(nullptr);
    for (bool known : {false, true})
    {
        // Without a hook the script stays unknown; with it the message names the script by
        // namespace and class. The cast turns the lambda into a pointer, which the conditional
        // needs beside nullptr.
        SetBehaviourScriptInstanceIDHook(
            known ? static_cast<BehaviourScriptInstanceIDFunction>([](Object&) { return s_ScriptID; }) : nullptr);
        StoredThing target(kMemBaseObject, kCreateObjectDefault);
        const TypeTree* tree = nullptr;
        bool safe = false;
        // A new log in each pass, so the first message cannot satisfy the second check.
        CapturedLog log;
        file->ReadObject(1, 0, true, &tree, &safe, target);
        EXPECT_TRUE(log.Contains(std::string("A script behaviour (") +
                                 (known ? "probably Game.Mover?" : "script unknown or not yet loaded") +
                                 ") has a different serialization layout when loading. (Read 28 bytes but expected "
                                 "32 bytes)"))
            << log.Text();
    }
    SetBehaviourScriptInstanceIDHook(previous);
    file->Release();
}
} // namespace PersistentManagerTesting
