/*
 * Keeps lookups in both directions between names and numbers for tags and layers, and an ordered
 * list of sorting layers. The constructor leaves the lookups empty;
 * RegisterDefaultTagsAndLayerMasks fills in the built-in names, and both Reset and a reading
 * Transfer go through it. A read gathers the stored fields in local vectors and hands them to
 * ApplyReadState, which rebuilds the members on top of the built-in names. The lookups use the
 * maps without a null test, so none may run between ThreadedCleanup and the next
 * RegisterDefaultTagsAndLayerMasks.
 */
#include "Runtime/BaseClasses/TagManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const std::string kEmptyString;

void LogWithManager(const std::string& message, const Object& manager)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeLog, manager.GetInstanceID());
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(TagManager, false)

TagManager::TagManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_StringToTag(new std::map<std::string, uint32_t>()),
      m_TagToString(new std::map<uint32_t, std::string>()), m_StringToLayer(new std::map<std::string, uint32_t>()),
      m_DefaultSortingLayerIndex(0)
{
}

TagManager::~TagManager()
{
    ThreadedCleanup();
}

// Nulls each pointer after freeing it, so the destructor can run this again after an earlier call:
// deleting null does nothing.
void TagManager::ThreadedCleanup()
{
    delete m_StringToTag;
    m_StringToTag = nullptr;
    delete m_TagToString;
    m_TagToString = nullptr;
    delete m_StringToLayer;
    m_StringToLayer = nullptr;
    for (std::string& name : m_LayerNames)
        name.clear();
}

void TagManager::Reset()
{
    Super::Reset();
    RegisterDefaultTagsAndLayerMasks();
}

// The first registration wins in both maps. A second tag under a used name still gets its
// number-to-name entry, while the name keeps leading to the first number. A repeated number keeps
// its first name.
void TagManager::RegisterTag(uint32_t tag, const std::string& name)
{
    if (!m_StringToTag->insert(std::make_pair(name, tag)).second && !name.empty())
        LogWithManager("Default GameObject Tag: " + name + " already registered", *this);
    if (!m_TagToString->insert(std::make_pair(tag, name)).second)
        LogWithManager("Default GameObject Tag for name: " + name + " already registered", *this);
}

void TagManager::RegisterLayer(uint32_t layer, const std::string& name)
{
    if (layer >= kLayerCount)
        return;
    // Unnamed layers share the empty key, so only the first of them is inserted. Without the test
    // for an empty name, each later one would be logged as a duplicate.
    if (!m_StringToLayer->insert(std::make_pair(name, layer)).second && !name.empty())
        LogWithManager("Default GameObject BitMask: " + name + " already registered", *this);
    if (m_LayerNames[layer].empty())
        m_LayerNames[layer] = name;
    else
        LogWithManager("Default GameObject BitMask for name: " + name + " already registered", *this);
}

void TagManager::RegisterDefaultTagsAndLayerMasks()
{
    // The three maps are created and freed together, so testing one tells whether ThreadedCleanup
    // has run.
    if (m_StringToTag == nullptr)
    {
        m_StringToTag = new std::map<std::string, uint32_t>();
        m_TagToString = new std::map<uint32_t, std::string>();
        m_StringToLayer = new std::map<std::string, uint32_t>();
    }
    m_StringToTag->clear();
    m_TagToString->clear();
    m_StringToLayer->clear();
    for (std::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    defaultLayer.uniqueID = 0;
    m_SortingLayers.push_back(defaultLayer);
    m_DefaultSortingLayerIndex = 0;

    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
    RegisterLayer(5, "UI");
}

int TagManager::StringToTag(const std::string& name) const
{
    auto found = m_StringToTag->find(name);
    return found == m_StringToTag->end() ? -1 : static_cast<int>(found->second);
}

// The reference points into the map, so it holds only until the tags are next cleared or freed.
const std::string& TagManager::TagToString(uint32_t tag) const
{
    auto found = m_TagToString->find(tag);
    return found == m_TagToString->end() ? kEmptyString : found->second;
}

int TagManager::StringToLayer(const std::string& name) const
{
    auto found = m_StringToLayer->find(name);
    return found == m_StringToLayer->end() ? -1 : static_cast<int>(found->second);
}

const std::string& TagManager::LayerToString(uint32_t layer) const
{
    if (layer >= kLayerCount)
    {
        DebugStringToFile("Layer index out of bounds", 0, "", __LINE__, kLogModeError, GetInstanceID());
        return kEmptyString;
    }
    return m_LayerNames[layer];
}

std::string TagManager::GetSortingLayerNameFromUniqueID(uint32_t id) const
{
    // Answered without the list, so ID 0 is "Default" even if the stored entry with that ID has
    // another name.
    if (id == 0)
        return "Default";
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == id)
            return entry.name;
    }
    return "<unknown layer>";
}

uint32_t TagManager::GetSortingLayerUniqueIDFromName(const std::string& name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.name == name)
            return entry.uniqueID;
    }
    return 0;
}

// The value is the layer's place relative to the default layer. With IDs 7, 0, 9 in the list the
// default index is 1, so 7 gives -1 and 9 gives 1. An unknown ID gives 0, the default layer's own
// value.
int TagManager::GetSortingLayerValueFromUniqueID(uint32_t id) const
{
    if (id == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == id)
            return static_cast<int>(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

int TagManager::GetSortingLayerValueFromName(const std::string& name) const
{
    if (name.empty())
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].name == name)
            return static_cast<int>(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t id) const
{
    if (id == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == id)
            return true;
    }
    return false;
}

std::vector<std::string> TagManager::GetUserTagsForWriting() const
{
    std::vector<std::string> tags;
    // The map is ordered by number, so the walk starts at 20000, past the built-in tags, and
    // yields the names in ascending tag order. ApplyReadState numbers them from 20000 again in
    // that order.
    for (auto it = m_TagToString->lower_bound(kFirstUserTag); it != m_TagToString->end() && it->first <= kLastUserTag;
         ++it)
        tags.push_back(it->second);
    return tags;
}

void TagManager::FixupSortingLayers()
{
    bool hasDefault = false;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        hasDefault = hasDefault || entry.uniqueID == 0;
    // Inserting at the front moves each stored layer up one place, so the default index is looked
    // up only afterwards. Stored IDs 7, 9 become 0, 7, 9 with default index 0, and 9 gets the
    // value 2.
    if (!hasDefault)
    {
        SortingLayerEntry defaultLayer;
        defaultLayer.name = "Default";
        defaultLayer.uniqueID = 0;
        m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
    }
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = static_cast<int>(i);
            break;
        }
    }
}

void TagManager::ApplyReadState(const std::vector<std::string>* tags, const std::vector<std::string>* layers,
                                std::vector<SortingLayerEntry>* sortingLayers)
{
    // RegisterTag and RegisterLayer keep existing entries, so earlier user names must be cleared
    // before the new ones can take their numbers.
    RegisterDefaultTagsAndLayerMasks();
    if (tags != nullptr)
    {
        uint32_t next = kFirstUserTag;
        for (const std::string& name : *tags)
        {
            // Blank names use up no number: "Enemy", "", "Boss" become tags 20000 and 20001 for
            // the two real names.
            if (!name.empty())
                RegisterTag(next++, name);
        }
    }
    if (layers != nullptr)
    {
        // The built-in names of layers 0-7 stay whatever the data holds.
        for (size_t i = kFirstUserLayer; i < layers->size() && i < kLayerCount; ++i)
            RegisterLayer(static_cast<uint32_t>(i), (*layers)[i]);
    }
    if (sortingLayers != nullptr)
        m_SortingLayers.swap(*sortingLayers);
    FixupSortingLayers();
}

TagManager& GetTagManager()
{
    return static_cast<TagManager&>(GetManagerFromContext(ManagerContext::kTagManager));
}

void RegisterClass_TagManager()
{
    RegisterInitializeClassCallback(TagManager::kClassID, &TagManager::RegisterClass, nullptr, nullptr, nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    // Reading and writing share this sequence, so reordering the fields or dropping an Align
    // changes the stored layout.
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(uniqueID, "uniqueID");
    transfer.Align();
}

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    std::vector<std::string> tags;
    std::vector<std::string> layers(kLayerCount);
    std::vector<SortingLayerEntry> sortingLayers;
    if (!transfer.IsReading())
    {
        tags = GetUserTagsForWriting();
        for (int i = 0; i < kLayerCount; ++i)
            layers[static_cast<size_t>(i)] = m_LayerNames[i];
        sortingLayers = m_SortingLayers;
    }
    else
    {
        // Every read starts from the built-in state, so nothing accumulates across loads.
        RegisterDefaultTagsAndLayerMasks();
        // An old-format layer field that is absent leaves its element as it is, so the list starts
        // from the reset names.
        for (int i = 0; i < kLayerCount; ++i)
            layers[static_cast<size_t>(i)] = m_LayerNames[i];
    }
    const bool tagsRead = TransferFieldReportingPresence(transfer, tags, "tags", 0x800);
    bool layersRead = false;
    // Version 1 data has one string field per layer, such as "Builtin Layer 7" and "User Layer 8",
    // in place of the "layers" array.
    if (transfer.IsReading() && transfer.IsOldVersion(1))
    {
        char name[32];
        for (int i = 0; i < kLayerCount; ++i)
        {
            snprintf(name, sizeof(name), i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
            layersRead |= TransferFieldReportingPresence(transfer, layers[static_cast<size_t>(i)], name, 0);
        }
    }
    else
    {
        layersRead = TransferFieldReportingPresence(transfer, layers, "layers", 0x800);
    }
    const bool sortingRead = TransferFieldReportingPresence(transfer, sortingLayers, "m_SortingLayers", 0);
    // A null pointer tells ApplyReadState that the field was absent, which leaves that part in its
    // built-in state.
    if (transfer.IsReading())
        ApplyReadState(tagsRead ? &tags : nullptr, layersRead ? &layers : nullptr,
                       sortingRead ? &sortingLayers : nullptr);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(TagManager)
