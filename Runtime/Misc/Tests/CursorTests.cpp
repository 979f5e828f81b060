/*
 * Checks how the cursor manager chooses its current cursor from a requested texture, the default
 * set at initialisation, and a cache of records keyed by texture ID. The manager's state is shared
 * by all callers, so the fixture cleans it up after each test.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Misc/Cursor.h"

#include <gtest/gtest.h>

using namespace ObjectModelTesting;

namespace
{
class CursorTest : public ObjectModelTest
{
protected:
    // The cursors go first, while the object model that made their textures is still running.
    void TearDown() override
    {
        Cursors::CleanupCursors();
        ObjectModelTest::TearDown();
    }
    Texture2D* MakeTexture()
    {
        return static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    }
};
} // namespace

TEST_F(CursorTest, ANullTextureBeforeInitialisationGivesAnAllZeroCursor)
{
    Cursors::SetCursor(nullptr, Vector2f(3, 4), Cursors::kAutoHardwareCursor);
    const auto& current = Cursors::GetCursorManagerPtr()->currentCursor;
    EXPECT_EQ(current.nativeCursor, 0);
    EXPECT_EQ(current.textureInstanceID, 0);
    EXPECT_EQ(current.hotspotX, 0.0f);
    EXPECT_EQ(current.hotspotY, 0.0f);
}

TEST_F(CursorTest, InitialisingWithNullKeepsTheCursorsAndANullRequestRestoresTheDefault)
{
    Texture2D* defaultTexture = MakeTexture();
    Cursors::InitializeCursors(defaultTexture, Vector2f(1, 2));
    // The null texture makes this second call change nothing: its hotspot (9, 9) is dropped and
    // the y value stays 2.
    Cursors::InitializeCursors(nullptr, Vector2f(9, 9));
    auto* manager = Cursors::GetCursorManagerPtr();
    EXPECT_TRUE(manager->initialized);
    EXPECT_EQ(manager->defaultCursor.textureInstanceID, defaultTexture->GetInstanceID());
    EXPECT_EQ(manager->currentCursor.hotspotY, 2.0f);

    Cursors::SetCursor(MakeTexture(), Vector2f(0, 0), Cursors::kAutoHardwareCursor);
    Cursors::SetCursor(nullptr, Vector2f(5, 5), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(manager->currentCursor.textureInstanceID, defaultTexture->GetInstanceID());
}

TEST_F(CursorTest, TheCachedRecordIsReusedOnlyWithinTheHotspotTolerance)
{
    Texture2D* texture = MakeTexture();
    Cursors::SetCursor(texture, Vector2f(1.0f, 1.0f), Cursors::kAutoHardwareCursor);
    auto* manager = Cursors::GetCursorManagerPtr();
    // The hotspot is about 0.0000005 away from the cached one, so the old record is kept with x at
    // 1.0. The next request is 0.000002 away, which is too far: the record is replaced under the
    // same key, and the cache size stays 1.
    Cursors::SetCursor(texture, Vector2f(1.0000005f, 1.0f), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(manager->cache.at(texture->GetTextureID()).hotspotX, 1.0f);
    Cursors::SetCursor(texture, Vector2f(1.000002f, 1.0f), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(manager->cache.at(texture->GetTextureID()).hotspotX, 1.000002f);
    EXPECT_EQ(manager->cache.size(), 1u);
    EXPECT_EQ(manager->currentCursor.hotspotX, 1.000002f);
}
