#pragma once
// Prefabs the resource manager loads by name while alive, in place of the bundles: each is an
// active root kept below an inactive shelf, so only its instances run. A name no test put
// there loads nothing. Every asked path is kept in `asked`.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/TransformRef.h"

#include <map>
#include <string>
#include <vector>

namespace GameWindowTesting
{
class TestPrefabs
{
public:
    TestPrefabs();
    ~TestPrefabs();
    TestPrefabs(const TestPrefabs&) = delete;
    TestPrefabs& operator=(const TestPrefabs&) = delete;

    // path as the game code names it ("group/gui/item/WndItemGrid.prefab").
    void Put(const std::string& path, const OrvaneEngine::GameObjectRef& prefab);
    OrvaneEngine::TransformRef Shelf() const;

    std::vector<std::string> asked;

private:
    OrvaneEngine::GameObjectRef m_Shelf;
    std::map<std::string, OrvaneEngine::GameObjectRef> m_Prefabs;
};
} // namespace GameWindowTesting
