/*
 * Exercises the object model from class registration to object destruction, using hand-computed
 * class IDs, instance IDs and log counts as expectations. The hook tests start and stop
 * BaseObjectManager themselves and compare a journal shared by the callbacks, so they clear it
 * first. The other tests run on the ObjectModelTest fixture and query its class table, produce
 * objects, resolve them by instance ID or through a fake persistent manager, and destroy them.
 * Many expected values are exact run-time IDs, so adding or reordering a Produce call in such a
 * test shifts the numbers after it.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tests/FakePersistentManager.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace ObjectModelTesting;

namespace
{
// ---- Hook passes ----

std::vector<std::string>& HookJournal()
{
    // Function-local, so it is built on first use and outlives each start and stop of the manager.
    // Whatever one test leaves here stays until the next clear().
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

// The registration call takes plain function pointers, which cannot carry data. Making the ID a
// template argument gives every ID its own set of functions, so a journal entry tells which
// class's callback ran.
template<int kID>
struct HookClass
{
    static void Register()
    {
        HookJournal().push_back("register " + std::to_string(kID));
        Object::RegisterClass(kID, kClassObject, "HookClass", 8, nullptr, true);
    }
    static void Initialize() { HookJournal().push_back("init " + std::to_string(kID)); }
    static void PostInitialize() { HookJournal().push_back("post " + std::to_string(kID)); }
    static void Cleanup() { HookJournal().push_back("cleanup " + std::to_string(kID)); }
    static void Add() { RegisterInitializeClassCallback(kID, &Register, &Initialize, &PostInitialize, &Cleanup); }
};

// Runs one full life cycle: the callbacks are added after StaticInitialize and before
// InitializeAllClasses, which invokes their register hooks. StaticDestroy at the end lets a later
// call add the same IDs again as first registrations. The journal is returned by value, so the
// next run's clear() leaves an earlier result intact.
std::vector<std::string> RunHookPasses(const std::vector<void (*)()>& adders)
{
    HookJournal().clear();
    BaseObjectManager::StaticInitialize();
    for (auto add : adders)
        add();
    Object::InitializeAllClasses();
    Object::CallInitializeClass();
    Object::CallPostInitializeClass();
    Object::CleanupAllClasses();
    BaseObjectManager::StaticDestroy();
    return HookJournal();
}
} // namespace

TEST(ClassRegistryHooks, EveryPassRunsInAscendingClassIDWhateverTheRegistrationOrder)
{
    // Entries are grouped by pass, not by class: all registers come before the first init. The
    // order inside a pass is numeric; sorted as text, 199 and 299 would come before 39.
    const std::vector<std::string> expected = {"register 39", "register 199", "register 299", "init 39",
                                               "init 199",    "init 299",     "post 39",      "post 199",
                                               "post 299",    "cleanup 39",   "cleanup 199",  "cleanup 299"};
    // The same three classes are added in two different orders, and both runs must give the
    // identical journal.
    EXPECT_EQ(RunHookPasses({&HookClass<299>::Add, &HookClass<39>::Add, &HookClass<199>::Add}), expected);
    EXPECT_EQ(RunHookPasses({&HookClass<39>::Add, &HookClass<199>::Add, &HookClass<299>::Add}), expected);
}

TEST(ClassRegistryHooks, DuplicateRegistrationLogsOnceAndKeepsTheSecondCallbacks)
{
    CapturedLog log;
    HookJournal().clear();
    BaseObjectManager::StaticInitialize();
    // Both calls register under 39 with the same register hook, but borrow their init hooks from
    // 199 and 299 as markers, so the journal shows which registration survived. The
    // post-initialize and cleanup hooks are null, and the cleanup pass below has to cope with
    // that.
    RegisterInitializeClassCallback(39, &HookClass<39>::Register, &HookClass<199>::Initialize, nullptr, nullptr);
    RegisterInitializeClassCallback(39, &HookClass<39>::Register, &HookClass<299>::Initialize, nullptr, nullptr);
    Object::InitializeAllClasses();
    Object::CallInitializeClass();
    Object::CleanupAllClasses();
    BaseObjectManager::StaticDestroy();
    EXPECT_EQ(log.Count("ClassID: 39 is already registered. ClassID's have to be unique"), 1u);
    // A single "register 39" shows that the second registration replaced the first instead of
    // adding a second entry; "init 299" shows that its callbacks are the ones kept.
    EXPECT_EQ(HookJournal(), (std::vector<std::string>{"register 39", "init 299"}));
}

// ---- Registry queries and derivation ----

using ObjectRegistryTest = ObjectModelTest;

TEST_F(ObjectRegistryTest, NamesAndIDsResolveBothWays)
{
    EXPECT_EQ(Object::StringToClassID("Transform"), 4);
    EXPECT_EQ(Object::StringToClassID(std::string("RectTransform")), 224);
    // The failure values differ by query: an unknown name gives -1, while an unregistered ID gives
    // an empty string for its name and null for its record. Callers can therefore print the name
    // unchecked but must test the record.
    EXPECT_EQ(Object::StringToClassID("ClusterInputManager"), -1);
    EXPECT_STREQ(Object::ClassIDToString(1), "GameObject");
    EXPECT_STREQ(Object::ClassIDToString(7), "");
    EXPECT_EQ(Object::ClassIDToRTTI(7), nullptr);
    EXPECT_EQ(Object::GetSuperClassID(224), 4);
    // The root class reports itself as its superclass, so a loop climbing the parents has to stop
    // at 0 rather than wait for an invalid ID.
    EXPECT_EQ(Object::GetSuperClassID(0), 0);
    EXPECT_TRUE(Object::IsClassIDSealed(224));
    EXPECT_FALSE(Object::IsClassIDSealed(4));
}

// Class records are found for every registered ID, on both sides of the IDs the registry
// indexes directly (0-4095), and for no other ID; a second registration keeps the first record.
TEST_F(ObjectRegistryTest, ClassRecordsAreFoundForEveryRegisteredIDAndOnlyForThose)
{
    // 4095 is the last directly indexed ID and 4096 the first beyond it, so these entries straddle
    // the boundary; 70001 lies far outside it.
    const struct
    {
        ClassIDType classID;
        const char* name;
    } registered[] = {
        {4094, "RegistryProbeA"}, {4095, "RegistryProbeB"}, {4096, "RegistryProbeC"}, {70001, "RegistryProbeD"}};
    for (const auto& r : registered)
        Object::RegisterClass(r.classID, kClassObject, r.name, 64, nullptr, true, false);
    // Name and size both differ from the first registration of 4095 (32 against 64), so the
    // className and size checks below would catch a replaced record.
    Object::RegisterClass(4095, kClassObject, "RegistryProbeLate", 32, nullptr, true, false);

    for (const auto& r : registered)
    {
        const Object::RTTI* rtti = Object::ClassIDToRTTI(r.classID);
        ASSERT_NE(rtti, nullptr) << r.classID;
        EXPECT_EQ(rtti->classID, r.classID);
        EXPECT_STREQ(rtti->className, r.name);
        EXPECT_EQ(rtti->size, 64);
        EXPECT_EQ(Object::StringToClassID(r.name), r.classID);
        EXPECT_EQ(Object::GetSuperClassID(r.classID), kClassObject);
    }
    // 4093, 4097 and 70000 are direct neighbours of registered IDs and would expose an off-by-one
    // or a nearest-match lookup. -2 must not be used as an index, and 7 is an unregistered ID
    // inside the direct range.
    for (const ClassIDType unregistered : {4093, 4097, 70000, -2, 7})
        EXPECT_EQ(Object::ClassIDToRTTI(unregistered), nullptr) << unregistered;
    // The name given in the rejected registration must not resolve either, or it would lead to a
    // class known under another name.
    EXPECT_EQ(Object::StringToClassID("RegistryProbeLate"), -1);
    EXPECT_STREQ(Object::ClassIDToRTTI(224)->className, "RectTransform");
    // The base is compared by address: a record points at its parent's own record, not at a copy.
    EXPECT_EQ(Object::ClassIDToRTTI(224)->base, Object::ClassIDToRTTI(4));
}

// Derivation is transitive and one-way: 224 derives from 4, 2, 18 and 0, but 4 does not derive
// from 224. An unregistered ID does not even derive from itself, as {7, 7} shows, and an ID
// outside the matrix answers false even for the root.
TEST_F(ObjectRegistryTest, DerivationIsOneBitOfTheMatrix)
{
    struct Case
    {
        ClassIDType classID, base;
        bool derives;
    } cases[] = {
        {224, 4, true},  {224, 2, true}, {224, 18, true}, {224, 0, true}, {4, 224, false},
        {1, 2, false},   {28, 27, true}, {28, 130, true}, {78, 6, true},  {78, 9, true},
        {78, 3, false},  {14, 10, true}, {10, 14, false}, {7, 7, false}, // not registered
        {400, 0, false},                                                 // outside the matrix
    };
    for (const Case& c : cases)
        EXPECT_EQ(Object::IsDerivedFromClassID(c.classID, c.base), c.derives) << c.classID << " from " << c.base;
}

TEST_F(ObjectRegistryTest, FindAllDerivedClassesListsAscendingAndCanSkipAbstractClasses)
{
    dynamic_array<ClassIDType> components(kMemTempAlloc);
    Object::FindAllDerivedClasses(kClassComponent, components, true);
    // An ASSERT rather than an EXPECT, because the next two checks index the array and must not
    // run on a shorter one.
    ASSERT_GE(components.size(), 2u);
    EXPECT_EQ(components[0], 2);
    EXPECT_EQ(components[1], 4);
    EXPECT_TRUE(std::is_sorted(components.begin(), components.end()));

    dynamic_array<ClassIDType> named(kMemTempAlloc);
    Object::FindAllDerivedClasses(kClassNamedObject, named, true);
    EXPECT_EQ(std::vector<ClassIDType>(named.begin(), named.end()),
              (std::vector<ClassIDType>{28,  43,  48,  49,  72,  74,  84,  89,  90,  91,  109, 115, 117,
                                        121, 142, 150, 156, 171, 200, 213, 221, 226, 228, 258, 290}));
    // The comparison covers the whole array, so results of the first query must not remain in it.
    named.clear();
    // With the flag off, 27, 93, 130 and 207 join the 25 IDs of the first list, each at its sorted
    // place rather than at the end.
    Object::FindAllDerivedClasses(kClassNamedObject, named, false);
    EXPECT_EQ(std::vector<ClassIDType>(named.begin(), named.end()),
              (std::vector<ClassIDType>{27,  28,  43,  48,  49,  72,  74,  84,  89,  90,  91,  93,  109, 115,
                                        117, 121, 130, 142, 150, 156, 171, 200, 207, 213, 221, 226, 228, 258, 290}));
}

TEST_F(ObjectRegistryTest, RenamesInDerivedTypesLandUnderEveryConcreteDerivedClass)
{
    // The rename is stated once for the base type but stored under derived class names, so a
    // lookup needs the concrete class. The lookup key is the new name, m_Width, not the old one.
    // PreloadData stands for a class that does not derive from Texture.
    RegisterAllowNameConversionInDerivedTypes("Texture", "m_OldWidth", "m_Width");
    const AllowNameConversions* table = GetGlobalAllowNameConversions();
    EXPECT_NE(GetAllowNameConversions(table, "Texture2D", "m_Width"), nullptr);
    EXPECT_EQ(GetAllowNameConversions(table, "Texture", "m_Width"), nullptr); // abstract
    EXPECT_EQ(GetAllowNameConversions(table, "PreloadData", "m_Width"), nullptr);
}

// ---- Production and instance IDs ----

TEST_F(ObjectRegistryTest, RunTimeInstanceIDsCountDownByTwoAndJumpWhenManagersAreLoaded)
{
    // An instance ID of 0 asks Produce for a fresh run-time ID. Here the counter yields -12 first,
    // then -14.
    Object* first = Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault);
    Object* second = Object::Produce(kClassTransform, 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    EXPECT_EQ(first->GetInstanceID(), -12);
    EXPECT_EQ(second->GetInstanceID(), -14);
    Object::DoneLoadingManagers();
    Object* third = Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectFromNonMainThread);
    // DoneLoadingManagers moved the counter down to -10000, and the next allocation took a further
    // step of two.
    EXPECT_EQ(third->GetInstanceID(), -10002);
    Object::DoneLoadingManagers(); // already below -9,999: nothing changes
    EXPECT_EQ(AllocateNextLowestInstanceID(), -10004);
    // All three objects are in the table although each was made in a different creation mode. With
    // a requested ID of 0, even the non-main-thread mode enters the object at once, unlike the
    // explicit ID 42 in the test on given IDs below.
    for (Object* o : {first, second, third})
        EXPECT_EQ(Object::IDToPointer(o->GetInstanceID()), o);
}

TEST_F(ObjectRegistryTest, ProduceRefusesUnknownAndAbstractClassesSilently)
{
    CapturedLog log;
    // Three refusals: an unregistered class, an abstract class with a fresh ID, and an abstract
    // class with an explicit ID. None may leave a table entry or a log line, so a caller learns of
    // the failure only from the null result.
    EXPECT_EQ(Object::Produce(7, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::Produce(kClassTexture, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::Produce(kClassNamedObject, 5, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(Object::GetLoadedObjectCount(), 0u);
    EXPECT_TRUE(log.Text().empty());
}

TEST_F(ObjectRegistryTest, GivenInstanceIDsAreEnteredByModeAndTheFlagsWordCarriesLabelAndClass)
{
    Object* mainThread = Object::Produce(kClassTexture2D, 40, kMemTexture, kCreateObjectDefault);
    Object* loading = Object::Produce(kClassTexture2D, 42, kMemTexture, kCreateObjectFromNonMainThread);
    EXPECT_EQ(Object::IDToPointer(40), mainThread);
    EXPECT_EQ(Object::IDToPointer(42), nullptr); // the loader registers it later
    Object::RegisterInstanceID(loading);
    EXPECT_EQ(Object::IDToPointer(42), loading);

    EXPECT_EQ(loading->GetClassID(), kClassTexture2D);
    EXPECT_EQ(loading->GetMemoryLabel(), kMemTexture);
    EXPECT_FALSE(loading->IsPersistent());
    loading->SetIsPersistent(true);
    // Hide flags keep six bits: 0xFF is stored as 0x3F. The checks that follow make sure the two
    // dropped bits did not spill into the persistent flag, the class ID or the memory label, which
    // share the word.
    loading->SetHideFlags(0xFF);
    EXPECT_TRUE(loading->IsPersistent());
    EXPECT_EQ(loading->GetHideFlags(), 0x3F);
    EXPECT_EQ(loading->GetClassID(), kClassTexture2D);
    EXPECT_EQ(loading->GetMemoryLabel(), kMemTexture);
    // The table never replaces an entry.
    Object* other = Object::Produce(kClassTexture2D, 40, kMemTexture, kCreateObjectFromNonMainThread);
    Object::RegisterInstanceID(other);
    EXPECT_EQ(Object::IDToPointer(40), mainThread);
    delete_object_internal(other); // must not take the other object's entry with it
    EXPECT_EQ(Object::IDToPointer(40), mainThread);
}

TEST_F(ObjectRegistryTest, FindObjectsOfTypeSortsByInstanceIDWithRunTimeObjectsFirst)
{
    Object* loaded = Object::Produce(kClassTexture2D, 8, kMemTexture, kCreateObjectDefault);
    Object* runtime1 = Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault);
    Object* runtime2 = Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault);
    // Takes ID -16 but is no texture, so it must be missing from both lists below.
    Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault);

    dynamic_array<Object*> textures(kMemTempAlloc);
    Object::FindObjectsOfType(kClassTexture, textures, true);
    // The IDs are 8, -12 and -14 in order of creation. Ascending order therefore puts the newest
    // run-time object first and the loaded one last.
    EXPECT_EQ(std::vector<Object*>(textures.begin(), textures.end()),
              (std::vector<Object*>{runtime2, runtime1, loaded}));
    dynamic_array<int> ids(kMemTempAlloc);
    Object::FindInstanceIDsOfType(kClassNamedObject, ids, true);
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), (std::vector<int>{-14, -12, 8}));
    EXPECT_TRUE(Object::FindAnyObjectOfType(kClassGameObject));
    EXPECT_FALSE(Object::FindAnyObjectOfType(kClassTransform));

    int check[] = {8, 9, -12};
    // The array is edited in place: IDs of loaded objects become 0, and 9, which has no object,
    // stays. Positions do not shift, so a caller can match results to its input by index.
    Object::CheckInstanceIDsLoaded(check, 3);
    EXPECT_EQ(check[0], 0);
    EXPECT_EQ(check[1], 9);
    EXPECT_EQ(check[2], 0);
}

// ---- Finding through the persistent manager ----

TEST_F(ObjectRegistryTest, ResolvingAskesThePersistentManagerOnlyForPositiveIDs)
{
    FakePersistentManager files;
    SetPersistentManager(&files);
    // Created in non-main-thread mode with an explicit ID, the texture is not in the table yet.
    // Resolving 30 therefore has to go through the manager.
    Object* onDisk = Object::Produce(kClassTexture2D, 30, kMemTexture, kCreateObjectFromNonMainThread);
    files.loadable[30] = onDisk;

    EXPECT_EQ(static_cast<Object*>(PPtr<Object>()), nullptr);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>::FromInstanceID(-400)), nullptr);
    // Neither the null reference nor the unknown negative ID may cost a read; negative IDs belong
    // to run-time objects, which no file can supply.
    EXPECT_EQ(files.readCount, 0);
    EXPECT_TRUE(IsObjectAvailable(30));
    EXPECT_EQ(static_cast<Texture2D*>(PPtr<Texture2D>::FromInstanceID(30)), onDisk);
    // The availability check and the conversion together cost a single read.
    EXPECT_EQ(files.readCount, 1);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>::FromInstanceID(30)), onDisk); // now in the table
    EXPECT_EQ(files.readCount, 1);
    // A reference of the wrong type converts to null, and member access through it finds
    // nothing instead of the texture taken for a game object.
    EXPECT_EQ(static_cast<Orvane::GameObject*>(PPtr<Orvane::GameObject>::FromInstanceID(30)), nullptr);
    EXPECT_EQ(PPtr<Orvane::GameObject>::FromInstanceID(30).operator->(), nullptr);
    EXPECT_EQ(PPtr<Texture2D>::FromInstanceID(30).operator->(), onDisk);
}

TEST_F(ObjectRegistryTest, ReferencesConvertToFileIdentifiersOnlyForFileStreams)
{
    FakePersistentManager files;
    SetPersistentManager(&files);
    int fileID = 0;
    // Starts at 1 so that the check for 0 below proves the function wrote it.
    int64_t pathID = 1;
    // Without the file flag, the instance ID travels unchanged in fileID and pathID is set to 0.
    // The way back ignores pathID, which is why 99 does no harm.
    PPtrToStreamedIdentifier(-1234, 0, fileID, pathID);
    EXPECT_EQ(fileID, -1234);
    EXPECT_EQ(pathID, 0);
    EXPECT_EQ(StreamedIdentifierToPPtr(-1234, 99, 0), -1234);

    // With the file flag, 77 becomes file 1, path 770, and that pair maps back to 77. Both
    // directions must be given the same flags, or the pair is read in the wrong form.
    PPtrToStreamedIdentifier(77, kTransferReadWriteFromSerializedFile, fileID, pathID);
    EXPECT_EQ(fileID, 1);
    EXPECT_EQ(pathID, 770);
    EXPECT_EQ(StreamedIdentifierToPPtr(1, 770, kTransferReadWriteFromSerializedFile), 77);
}

// ---- Destruction and events ----

namespace
{
// Passed as the listener's user data, so it must outlive its registration. The field order
// matters, because one test initializes a record by position.
struct EventRecord
{
    int calls = 0;
    int lastCode = -1;
    bool removeSelf = false;
};

// All listeners share this one callback, so only the user data tells them apart, and removal has
// to match both. With removeSelf set, the listener is removed while the sender is still walking
// its list.
void RecordEvent(void* userData, void* sender, int code)
{
    auto* record = static_cast<EventRecord*>(userData);
    ++record->calls;
    record->lastCode = code;
    if (record->removeSelf)
        static_cast<Object*>(sender)->RemoveEvent(&RecordEvent, userData);
}
} // namespace

TEST_F(ObjectRegistryTest, EventsSurviveSelfRemovalAndDestructionFiresCodeTwoOnce)
{
    Object* object = Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault);
    EventRecord selfRemoving{0, -1, true};
    EventRecord staying;
    EventRecord other;
    object->AddEvent(&RecordEvent, &staying);
    object->AddEvent(&RecordEvent, &selfRemoving); // head of the list
    object->AddEvent(&RecordEvent, &other);
    object->RemoveEvent(&RecordEvent, &other);
    EXPECT_FALSE(object->HasEvent(&RecordEvent, &other));

    // With other already removed, selfRemoving is called first and drops its own entry. The walk
    // must still reach staying, so it cannot depend on the entry it has just called.
    object->InvokeEvent(kBecameVisibleEvent);
    EXPECT_EQ(selfRemoving.calls, 1);
    EXPECT_EQ(staying.calls, 1);
    EXPECT_FALSE(object->HasEvent(&RecordEvent, &selfRemoving));
    EXPECT_TRUE(object->HasEvent(&RecordEvent, &staying));

    // Saved beforehand because the object cannot be asked for its ID once it is destroyed.
    const int id = object->GetInstanceID();
    DestroySingleObject(object);
    // One call from the visibility event and one from destruction. A second destruction event
    // would make it three.
    EXPECT_EQ(staying.calls, 2);
    EXPECT_EQ(staying.lastCode, kWillDestroyEvent);
    EXPECT_EQ(other.calls, 0);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(ObjectRegistryTest, DestroyingAPersistentObjectForgetsItInItsFile)
{
    FakePersistentManager files;
    SetPersistentManager(&files);
    Object* object = Object::Produce(kClassTexture2D, 12, kMemTexture, kCreateObjectDefault);
    object->SetIsPersistent(true);
    DestroySingleObject(object);
    Object* kept = Object::Produce(kClassTexture2D, 14, kMemTexture, kCreateObjectDefault);
    // This object was not marked persistent, yet the manager is still told about it.
    DestroyWithoutLoadingButDontDestroyFromFile(14);
    // The second number tells the two calls apart: 1 for the ordinary destruction of 12, 0 for the
    // call that leaves the object in its file.
    EXPECT_EQ(files.unpersisted, (std::vector<std::pair<int, int>>{{12, 1}, {14, 0}}));
    EXPECT_EQ(Object::IDToPointer(14), nullptr);
    (void)kept;
}

TEST_F(ObjectRegistryTest, NamedObjectKeepsItsStringWhenTheNameIsUnchanged)
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    EXPECT_STREQ(texture->GetName(), "");
    texture->SetName("a texture name that is not a common string");
    const char* before = texture->GetName();
    texture->SetName("a texture name that is not a common string");
    // Compares addresses, not text: setting an equal name must leave the existing buffer in place,
    // so a pointer obtained earlier remains usable. After a real change the old pointer must not
    // be used.
    EXPECT_EQ(texture->GetName(), before);
    texture->SetName("other");
    EXPECT_STREQ(texture->GetName(), "other");
}

// ---- Loading thread and main thread at once ----

TEST_F(ObjectRegistryTest, LoadingThreadAndMainThreadCreateAndFindObjectsAtOnce)
{
    constexpr int kPerThread = 2000;
    // Sized up front so the loader only fills its own slots and nothing reallocates. The main
    // thread reads it after join().
    std::vector<int> loaderIDs(kPerThread);
    std::atomic<bool> go{false};
    std::thread loader(
        [&]
        {
            // Spins until the main thread is ready, so the two creation loops overlap instead of
            // running one after the other.
            while (!go.load())
            {
            }
            for (int i = 0; i < kPerThread; ++i)
            {
                // The loading thread takes fresh IDs and holds the creation lock for mode 2.
                LockObjectCreation();
                Object* o = Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefaultNoLock);
                UnlockObjectCreation();
                loaderIDs[static_cast<size_t>(i)] = o->GetInstanceID();
                // Looked up after the creation lock is released, so the lookup itself has to cope
                // with the main thread adding entries.
                EXPECT_EQ(InstanceIDToObjectPartiallyLoadedThreadSafe(o->GetInstanceID(), true), o);
            }
        });
    std::vector<Object*> mine;
    go.store(true);
    for (int i = 0; i < kPerThread; ++i)
    {
        Object* o = Object::Produce(kClassGameObject, 0, kMemBaseObject, kCreateObjectDefault);
        mine.push_back(o);
        ASSERT_EQ(Object::IDToPointer(o->GetInstanceID()), o);
    }
    loader.join();
    // A set drops duplicates: if both threads had been given the same ID even once, its size would
    // fall below 2 * 2000 = 4000.
    std::set<int> all(loaderIDs.begin(), loaderIDs.end());
    for (Object* o : mine)
        all.insert(o->GetInstanceID());
    EXPECT_EQ(all.size(), static_cast<size_t>(2 * kPerThread));
    EXPECT_EQ(Object::GetLoadedObjectCount(), static_cast<size_t>(2 * kPerThread));
    // Run-time IDs stay negative and even under contention; an odd one would point to a torn or
    // lost step of the counter.
    for (int id : all)
        EXPECT_TRUE(id < 0 && id % 2 == 0);
}

// ---- Class IDs an object can hold ----

namespace BaseObjectClassIDBitsTests
{
// Declared with an ID the 11 bits of the flags word cannot hold: 3000 would read back as 952.
class WideIDObject : public Object
{
    // The class ID field takes 0 to 2047, so 3000 loses its top bit: 3000 - 2048 = 952.
    ORVANE_DECLARE_OBJECT(WideIDObject, Object, 3000, "WideIDObject")
public:
    WideIDObject(MemLabelIdentifier label, ObjectCreationMode mode) : Object(label, mode) {}
};
ORVANE_IMPLEMENT_OBJECT(WideIDObject, false)

TEST_F(ObjectRegistryTest, AnObjectWhoseClassIDDoesNotFitItsFlagsWordIsReported)
{
    CapturedLog log;
    // Built directly instead of through Produce, so the instance ID has to be assigned by hand in
    // the next step.
    WideIDObject* object = ORVANE_NEW_ALIGNED(WideIDObject, kMemBaseObject, 16)(kMemBaseObject, kCreateObjectDefault);
    Object::AllocateAndAssignInstanceID(object);
    // Exactly one report is expected for construction and ID assignment together; the log text is
    // printed on failure to show what was written instead.
    EXPECT_EQ(log.Count("has class ID 3000, which an object cannot hold (0-2047)"), 1u) << log.Text();
    DestroySingleObject(object);
}
} // namespace BaseObjectClassIDBitsTests
