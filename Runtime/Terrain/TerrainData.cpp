/*
 * Holds the four stores of a terrain asset together through loading, storing and clean-up, and
 * passes changes on to the game objects that show it. Both notify methods go through ForEachUser,
 * which turns stored instance IDs back into objects; they call the Terrain component directly and
 * then send a message for other listeners. Adding, removing and finding users all rely on the ID
 * list staying sorted. A class-wide callback deletes the loaded assets at shut-down.
 */
#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <algorithm>

ORVANE_IMPLEMENT_OBJECT(TerrainData, false)

TerrainData::TerrainData(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SplatDatabase(this), m_TreeDatabase(*this), m_DetailDatabase(*this, m_TreeDatabase),
      m_Heightmap(this)
{
    // An asset made by code starts as the flat 33 x 33 grid; a loaded one overwrites it.
    m_Heightmap.SetResolution(0);
}

// Members are destroyed in reverse order of declaration, so the detail database goes before the
// tree database it was given a reference to. The same order makes that reference valid during
// construction.
TerrainData::~TerrainData() = default;

void TerrainData::InitializeClass()
{
    GlobalCallbacks::Get().shutdownBeforeCleanupAllObjects.Register(&TerrainData::BeforeShutdown);
}

void TerrainData::CleanupClass()
{
    // Must name the same function as InitializeClass, or the callback would stay registered.
    GlobalCallbacks::Get().shutdownBeforeCleanupAllObjects.Unregister(&TerrainData::BeforeShutdown);
}

void TerrainData::BeforeShutdown()
{
    // The assets are collected first and destroyed afterwards, so the search is finished before
    // any object disappears.
    dynamic_array<Object*> assets(kMemTempAlloc);
    Object::FindObjectsOfType(kClassID, assets, false);
    for (Object* asset : assets)
        DestroySingleObject(asset);
}

// ---- Users ----

void TerrainData::AddUser(Orvane::GameObject* user)
{
    const int id = user != nullptr ? user->GetInstanceID() : 0;
    // Finds the first ID not below the new one, which is also where it belongs. With 10 and 30
    // stored, 20 goes in before 30, while adding 30 again changes nothing.
    int* at = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    if (at == m_Users.end() || *at != id)
        m_Users.insert(at, id);
}

void TerrainData::RemoveUser(Orvane::GameObject* user)
{
    const int id = user != nullptr ? user->GetInstanceID() : 0;
    int* at = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    // Uses are not counted: one removal ends the entry however often the user was added, and
    // removing an unknown user does nothing.
    if (at != m_Users.end() && *at == id)
        m_Users.erase(at);
}

bool TerrainData::HasUser(Orvane::GameObject* user) const
{
    const int id = user != nullptr ? user->GetInstanceID() : 0;
    return std::binary_search(m_Users.begin(), m_Users.end(), id);
}

template<class Fn>
void TerrainData::ForEachUser(Fn fn)
{
    if (m_Users.empty())
        return;
    const dynamic_array<int> users(m_Users, kMemTempAlloc);
    for (int id : users)
    {
        // Resolved just before its turn, so a user destroyed by an earlier callback is skipped.
        // One merely removed from the list meanwhile is still called, because the loop walks the
        // copy.
        Orvane::GameObject* user = PPtr<Orvane::GameObject>::FromInstanceID(id);
        if (user != nullptr)
            fn(*user);
    }
}

void TerrainData::NotifyUsers(int flags)
{
    ForEachUser(
        [flags](Orvane::GameObject& user)
        {
            if (Terrain* terrain = user.QueryComponent<Terrain>())
                terrain->OnTerrainChanged(flags);
            MessageData data;
            data.SetInt(flags);
            user.SendMessageAny(kTerrainChanged, data);
        });
}

void TerrainData::NotifyUsersOnTreeUpdated(int treeIndex)
{
    ForEachUser(
        [treeIndex](Orvane::GameObject& user)
        {
            // Takes the place of OnTerrainChanged here, so the terrain's tree flag stays unset and
            // no full tree reload follows. The message below carries only the flag, not the index.
            if (Terrain* terrain = user.QueryComponent<Terrain>())
                terrain->OnTreeUpdated(treeIndex);
            MessageData data;
            data.SetInt(kChangedTreeInstances);
            user.SendMessageAny(kTerrainChanged, data);
        });
}

// ---- Loading and clean-up ----

void TerrainData::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_SplatDatabase.AwakeFromLoadThreaded();
    m_DetailDatabase.AwakeFromLoadThreaded();
}

void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The grid read from the file is checked before anyone hears of it: a user that reacts at
    // once reads heights, so it must never meet arrays that do not match the grid's size.
    m_Heightmap.ValidateLoadedGrid();
    m_SplatDatabase.AwakeFromLoad(mode);
    m_DetailDatabase.ValidateLoadedMap();
    m_DetailDatabase.ValidateDetails();
    m_TreeDatabase.ValidateTrees();
    m_DetailDatabase.RefreshPrototypes();
    // The refresh tells the users to flush everything.
    m_TreeDatabase.RefreshPrototypes();
    m_Heightmap.AwakeFromLoad();
}

void TerrainData::CheckConsistency()
{
    // Repeats the detail and tree checks that loading makes, without refreshing prototypes or
    // notifying users from here.
    Super::CheckConsistency();
    m_DetailDatabase.ValidateDetails();
    m_TreeDatabase.ValidateTrees();
}

void TerrainData::MainThreadCleanup()
{
    // Users hear first, while every store is still whole.
    NotifyUsers(kChangedWillBeDestroyed);
    m_SplatDatabase.MainThreadCleanup();
    m_DetailDatabase.MainThreadCleanup();
    m_TreeDatabase.MainThreadCleanup();
    Super::MainThreadCleanup();
}

// ---- Stored form ----

template<class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The tree database has no call of its own here; the detail database received a reference to
    // it in the constructor.
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kHideInEditorMask);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kHideInEditorMask);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kHideInEditorMask);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(TerrainData)

void RegisterClass_TerrainData()
{
    RegisterInitializeClassCallback(TerrainData::kClassID, &TerrainData::RegisterClass, &TerrainData::InitializeClass,
                                    nullptr, &TerrainData::CleanupClass);
}
