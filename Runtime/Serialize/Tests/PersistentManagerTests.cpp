// The persistent manager's files, paths and identifiers: case-folded paths, externals that
// register without opening (and those outside the data's places that never open), stable IDs
// across unloading, the first ID after the managers, load-error texts, explicit streams and
// what unloading unused files keeps.
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/Tests/PersistentManagerFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

namespace PersistentManagerTesting
{

// An index is found by the case-folded path, while the name read back is the spelling that
// registered it first. Stored paths and logs therefore keep one form, whatever case later callers
// use.
TEST_F(PersistentManagerTest, PathsDifferingInCaseShareOneIndexAndKeepTheFirstSpelling)
{
    const int first = Manager().GetInstanceIDFromPathAndFileID("Assets/Level.assets", 1);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("assets/LEVEL.assets", 1), first);
    const int index = Manager().InsertPathNameInternal("ASSETS/level.ASSETS", false);
    ASSERT_NE(index, -1);
    EXPECT_EQ(Manager().PathIDToPathNameInternal(index), "Assets/Level.assets");
    // With false as the second argument the call only looks up. A name not seen before gives -1
    // and gets no index.
    EXPECT_EQ(Manager().InsertPathNameInternal("never named", false), -1);
    // IDs of stored objects are positive, even and handed out in steps of 2.
    EXPECT_EQ(first % 2, 0);
    // Getting exactly first + 2 also shows that the differently cased query above consumed no ID
    // of its own.
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("Assets/Level.assets", 2), first + 2);
}

TEST_F(PersistentManagerTest, ExternalsRegisterUnopenedAndOnlyTheDataPlacesOpenFromAFile)
{
    WriteStoredFile("other.assets", {{1, 10}});
    // Exists on disk under its remapped name, but a file may not send the engine there.
    WriteStoredFile("../escape.assets", {{1, 20}});
    // An object's numbers are its local ID, its value, then file index and local ID for the strong
    // and the weak reference. File index 0 is the file itself and externals count from 1, so here
    // strong points to object 1 of other.assets and weak to object 1 of ../escape.assets.
    WriteStoredFile("main", {{1, 1, 1, 1, 2, 1}},
                    {"other.assets", "../escape.assets", "/etc/absolute", "archive:/bundle/cab", "mem:/a/../b"});
    CapturedLog log;
    const int mainID = Manager().GetInstanceIDFromPathAndFileID("main", 1);
    StoredThing* main = LoadedThing(mainID);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->fields.value, 1);
    // Registered, not opened.
    EXPECT_FALSE(Manager().IsStreamLoaded("other.assets"));
    // Refused names are registered as well. References store a position in the externals list, so
    // dropping a name would shift the ones after it onto the wrong file.
    for (const char* path : {"other.assets", "../escape.assets", "/etc/absolute", "archive:/bundle/cab", "mem:/a/../b"})
        EXPECT_NE(Manager().InsertPathNameInternal(path, false), -1) << path;
    // Three of the five names are reported. A parent step is refused even behind a mem: prefix, as
    // the last name shows.
    EXPECT_EQ(log.Count("names the external file"), 3u) << log.Text();
    EXPECT_TRUE(log.Contains("'../escape.assets'"));
    EXPECT_TRUE(log.Contains("'mem:/a/../b'"));

    // The allowed external opens on demand; the refused one never does, yet has a stable ID.
    StoredThing* other = dynamic_object_cast<StoredThing>(main->fields.strong.operator->());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->fields.value, 10);
    EXPECT_NE(main->fields.weak.GetInstanceID(), 0);
    // Dereferencing a weak reference does try to load its target, as the written-references test
    // below relies on, so null here comes from the refused file and not from the kind of
    // reference.
    EXPECT_EQ(main->fields.weak.operator->(), nullptr);
    EXPECT_FALSE(Manager().IsStreamLoaded("../escape.assets"));
}

TEST_F(PersistentManagerTest, AFileIndexPastTheExternalsResolvesToNull)
{
    // Two externals make 1 and 2 the valid indices. The strong reference uses 3, one past the end,
    // and the weak one uses 2, the last valid index, so both sides of the bound are covered.
    WriteStoredFile("two", {{1, 1, 3, 7, 2, 7}}, {"x.assets", "y.assets"});
    StoredThing* thing = LoadedThing(Manager().GetInstanceIDFromPathAndFileID("two", 1));
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->fields.strong.GetInstanceID(), 0);
    SerializedObjectIdentifier identifier;
    // y.assets was never written to disk, yet the ID maps back to its path and local ID 7.
    // Resolving an identifier needs only the registration.
    ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(thing->fields.weak.GetInstanceID(), identifier));
    EXPECT_EQ(Manager().PathIDToPathNameInternal(identifier.serializedFileIndex), "y.assets");
    EXPECT_EQ(identifier.localIdentifierInFile, 7);
}

TEST_F(PersistentManagerTest, InstanceIDsStayTheSameAcrossUnloading)
{
    WriteStoredFile("stable", {{4, 44}});
    const int id = Manager().GetInstanceIDFromPathAndFileID("stable", 4);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("stable", 4), id);
    StoredThing* thing = LoadedThing(id);
    ASSERT_NE(thing, nullptr);
    EXPECT_TRUE(Manager().IsStreamLoaded("stable"));
    EXPECT_TRUE(Manager().UnloadStream("stable"));
    EXPECT_FALSE(Manager().IsStreamLoaded("stable"));
    // The result tells whether a stream was actually unloaded, so a second call for the same path
    // returns false.
    EXPECT_FALSE(Manager().UnloadStream("stable"));
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("stable", 4), id);
    // Unloading the stream leaves the object alive. It has to go too, or the load below could be
    // answered by the instance still in memory instead of the reopened file. The old pointer is
    // dead until it is assigned again.
    UnloadObject(thing);
    // Read again from the reopened file under the same ID.
    thing = LoadedThing(id);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->GetInstanceID(), id);
    EXPECT_EQ(thing->fields.value, 44);
}

TEST_F(PersistentManagerTest, IDsAfterTheManagersStartAbove10000)
{
    const int before = Manager().GetInstanceIDFromPathAndFileID("globalgamemanagers", 1);
    EXPECT_LT(before, 10000);
    Manager().DoneLoadingManagers();
    // The step of 2 holds here too: the first ID after the managers is 10000 + 2. IDs handed out
    // earlier keep their low values, as the next check shows.
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("level0", 1), 10002);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("globalgamemanagers", 1), before);
}

TEST_F(PersistentManagerTest, LoadErrorTextsFollowTheOpenResult)
{
    WriteStoredFile("good", {{1, 1}});
    std::vector<uint8_t> newer(64, 0);
    newer[11] = 16; // version 16, big-endian in the header
    WriteBytes("newer", newer);
    // Ten bytes end before offset 11, where the version was set above, so this file can't be
    // recognised as newer and falls to the general text.
    WriteBytes("broken", std::vector<uint8_t>(10, 0));
    struct
    {
        const char* path;
        const char* text;
    } const cases[] = {
        {"good", ""},
        {"missing", ""},
        {"newer", "Failed to load 'newer' because its serialized file version is higher than what this version of "
                  "Orvane supports."},
        {"broken", "Unknown error occurred while loading 'broken'."},
    };
    // A missing file gets the same text as a good one, so a caller can't tell from this message
    // alone that a file exists.
    for (const auto& c : cases)
        EXPECT_EQ(Manager().GetLoadErrorMessageFromPath(c.path), c.text) << c.path;
    EXPECT_EQ(Manager().GetClassIDFromPathAndFileID("good", 1), StoredThing::kClassID);
    // -1 stands both for a local ID the file lacks and for a file that can't be opened.
    EXPECT_EQ(Manager().GetClassIDFromPathAndFileID("good", 2), -1);
    EXPECT_EQ(Manager().GetClassIDFromPathAndFileID("broken", 1), -1);
}

TEST_F(PersistentManagerTest, ASecondExplicitStreamOfAPathIsRefused)
{
    const std::string path = WriteStoredFile("bundle.data", {{1, 1}});
    CapturedLog log;
    // The stream is known by the name given first, which need not resemble the path on disk.
    // Lookups by that name are case-sensitive, unlike the path indices tested at the top.
    EXPECT_TRUE(Manager().LoadFileStream("archive:/cab/bundle", path, 0));
    EXPECT_TRUE(Manager().HasMemoryOrCachedSerializedFile("archive:/cab/bundle"));
    EXPECT_FALSE(Manager().HasMemoryOrCachedSerializedFile("ARCHIVE:/cab/bundle")); // exact names
    EXPECT_FALSE(Manager().LoadFileStream("archive:/cab/bundle", path, 0));
    EXPECT_EQ(log.Count("Tryng to load a stream which is already loaded."), 1u) << log.Text();
    // No file was written at this path, so the open fails and the result is false, the same as for
    // a duplicate.
    EXPECT_FALSE(Manager().LoadFileStream("archive:/cab/none", m_Folder.Path("none"), 0));
    EXPECT_TRUE(Manager().UnloadStream("archive:/cab/bundle"));
    EXPECT_FALSE(Manager().HasMemoryOrCachedSerializedFile("archive:/cab/bundle"));
}

TEST_F(PersistentManagerTest, UnloadingUnusedFilesKeepsStreamsAndFilesWithDestroyedObjects)
{
    const std::string streamPath = WriteStoredFile("stream", {{1, 1}});
    WriteStoredFile("dirty", {{1, 2}, {2, 3}});
    WriteStoredFile("clean", {{1, 4}});
    ASSERT_TRUE(Manager().LoadFileStream("stream", streamPath, 0));
    ASSERT_NE(LoadedThing(Manager().GetInstanceIDFromPathAndFileID("clean", 1)), nullptr);
    const int destroyed = Manager().GetInstanceIDFromPathAndFileID("dirty", 2);
    ASSERT_TRUE(Manager().IsObjectAvailable(destroyed));
    // Only object 2 is taken out. Its file stays loaded and still lists object 1, which is what
    // GetAllFileIDs returns below.
    Manager().MakeObjectUnpersistent(destroyed, 1);
    EXPECT_FALSE(Manager().IsObjectAvailable(destroyed));
    std::vector<int64_t> ids;
    Manager().GetAllFileIDs("dirty", ids);
    EXPECT_EQ(ids, std::vector<int64_t>{1});

    CapturedLog log;
    // Three files are loaded at this point and one goes, which gives the 2 in the log. "stream"
    // stays because it was opened explicitly, "dirty" because one of its objects was destroyed.
    // The object loaded from "clean" is still alive, but a live object doesn't hold its file open.
    Manager().UnloadNonDirtyStreams();
    EXPECT_EQ(log.Count("Unloading 1 Unused Serialized files (Serialized files now loaded: 2)\n"), 1u) << log.Text();
    EXPECT_TRUE(Manager().IsStreamLoaded("stream"));
    EXPECT_TRUE(Manager().IsStreamLoaded("dirty"));
    EXPECT_FALSE(Manager().IsStreamLoaded("clean"));
}

TEST_F(PersistentManagerTest, APathRemapKeepsItsFirstTarget)
{
    const std::string first = WriteStoredFile("data/one", {{1, 1}});
    // WriteStoredFile has already mapped this path to the file on disk. A second target is
    // ignored, also when the path is spelled in another case.
    Manager().SetPathRemap("DATA/ONE", "/elsewhere");
    EXPECT_EQ(Manager().RemapToAbsolutePath("data/one"), first);
    // This call drops the mapping, which is the way to change a target: the SetPathRemap after it
    // is accepted where the earlier one was not.
    Manager().SetPathRemap("data/one", "");
    EXPECT_NE(Manager().RemapToAbsolutePath("data/one"), first);
    Manager().SetPathRemap("data/one", "/elsewhere");
    EXPECT_EQ(Manager().RemapToAbsolutePath("Data/One"), "/elsewhere");
}
TEST_F(PersistentManagerTest, WrittenReferencesNameOtherFilesAsExternalsAndReadBack)
{
    WriteStoredFile("other", {{3, 30}});
    const int otherID = Manager().GetInstanceIDFromPathAndFileID("other", 3);
    // IDs can be taken for "written" before that file exists. The objects are created under them,
    // so the references read back later can be compared by ID.
    const int aID = Manager().GetInstanceIDFromPathAndFileID("written", 1);
    const int bID = Manager().GetInstanceIDFromPathAndFileID("written", 2);
    auto make = [](int instanceID, int value)
    {
        auto* thing = static_cast<StoredThing*>(
            Object::Produce(StoredThing::kClassID, instanceID, kMemBaseObject, kCreateObjectDefault));
        thing->fields.value = value;
        return thing;
    };
    StoredThing* a = make(aID, 1);
    StoredThing* b = make(bID, 2);
    StoredThing* runtime = make(0, 3); // not from any file: stored as null
    a->fields.strong.SetInstanceID(bID);
    a->fields.weak.SetInstanceID(otherID);
    b->fields.weak.SetInstanceID(runtime->GetInstanceID());
    SerializedFileDescription description;
    // References are turned from instance IDs into file and local ID. The one to b stays inside
    // the file, the one to otherID adds "other" as the single external, and the one to the runtime
    // object adds none.
    AddSerializedFileObjectsOfPath(description, "written", {{a, 1}, {b, 2}});
    ASSERT_EQ(description.externals.size(), 1u);
    EXPECT_EQ(description.externals[0].pathName, "other");
    // The description must already hold the objects' data here, since the file is written from it
    // after both are gone. Unloading them frees aID and bID for the copies read back.
    UnloadObject(a);
    UnloadObject(b);
    WriteBytes("written", WriteSerializedFile(description));

    StoredThing* read = LoadedThing(aID);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->fields.strong.GetInstanceID(), bID);
    EXPECT_EQ(read->fields.weak.GetInstanceID(), otherID);
    StoredThing* other = dynamic_object_cast<StoredThing>(read->fields.weak.operator->());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->fields.value, 30);
    StoredThing* second = LoadedThing(bID);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->fields.weak.GetInstanceID(), 0);
}
} // namespace PersistentManagerTesting
