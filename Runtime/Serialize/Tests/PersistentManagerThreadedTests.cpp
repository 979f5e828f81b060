// A loading thread reads whole files into the activation queue while the main thread
// integrates every object as soon as its read is complete (run under ThreadSanitizer too).
#include "Runtime/Serialize/Tests/PersistentManagerFixture.h"
#include "Runtime/Testing/HangGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace PersistentManagerTesting
{
class PersistentManagerThreaded : public PersistentManagerTest
{
};

TEST_F(PersistentManagerThreaded, MainThreadIntegratesWhileTheLoadingThreadReads)
{
    const int kFiles = 3, kObjects = 60;
    std::vector<std::string> paths;
    std::vector<int> ids;
    for (int f = 0; f < kFiles; ++f)
    {
        std::vector<StoredObject> objects;
        for (int i = 1; i <= kObjects; ++i)
            objects.push_back({i, f * 1000 + i, 0, i == kObjects ? 1 : int64_t(i + 1)});
        paths.push_back("threaded" + std::to_string(f));
        WriteStoredFile(paths.back(), objects);
        for (int i = 1; i <= kObjects; ++i)
            ids.push_back(Manager().GetInstanceIDFromPathAndFileID(paths.back(), i));
    }

    std::thread loader(
        [&]
        {
            for (const std::string& path : paths)
            {
                LoadProgress progress;
                Manager().LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, progress);
            }
        });
    // Bounded: the loader ends after its files; the main thread stops polling after a while.
    std::vector<bool> integrated(ids.size(), false);
    size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + HangGuard::kLimit;
    while (done < ids.size() && std::chrono::steady_clock::now() < deadline)
    {
        for (size_t i = 0; i < ids.size(); ++i)
        {
            if (integrated[i] || Manager().GetPartiallyLoadedObject(ids[i]) == nullptr)
                continue;
            Object* object = Manager().ReadObject(ids[i]);
            ASSERT_NE(object, nullptr);
            integrated[i] = true;
            ++done;
        }
        std::this_thread::yield();
    }
    loader.join();
    Manager().IntegrateAllThreadedObjects();

    for (size_t i = 0; i < ids.size(); ++i)
    {
        StoredThing* thing = dynamic_object_cast<StoredThing>(Object::IDToPointer(ids[i]));
        ASSERT_NE(thing, nullptr) << i;
        const int file = int(i) / kObjects, local = int(i) % kObjects + 1;
        EXPECT_EQ(thing->fields.value, file * 1000 + local);
        // The chain of references resolves inside each file.
        EXPECT_EQ(thing->fields.strong.GetInstanceID(), ids[size_t(file * kObjects + local % kObjects)]);
        EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "awake " + std::to_string(thing->fields.value) + " 3"),
                  1);
    }
    EXPECT_EQ(Manager().GetActivationQueueSize(), 0u);
}
} // namespace PersistentManagerTesting
