#pragma once
// TagManager: the project's names of game-object tags, of the 32 layers and of the
// sorting layers. Built-in names are registered by the manager itself; the project's own
// come from the serialised manager, read on top of a reset.
#include "Runtime/BaseClasses/GameManager.h"

#include <map>
#include <string>
#include <vector>

struct SortingLayerEntry
{
    std::string name;
    uint32_t uniqueID = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class TagManager : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(TagManager, GlobalGameManager, kClassTagManager, "TagManager")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kLayerCount = 32,
        kFirstUserTag = 20000,
        kLastUserTag = 30000,
        kFirstUserLayer = 8,
    };

    TagManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TagManager() override;

    void Reset() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    int StringToTag(const std::string& name) const;
    const std::string& TagToString(uint32_t tag) const;
    int StringToLayer(const std::string& name) const;
    const std::string& LayerToString(uint32_t layer) const;

    int GetSortingLayerCount() const { return static_cast<int>(m_SortingLayers.size()); }
    uint32_t GetSortingLayerUniqueID(int index) const { return m_SortingLayers[static_cast<size_t>(index)].uniqueID; }
    std::string GetSortingLayerNameFromUniqueID(uint32_t id) const;
    uint32_t GetSortingLayerUniqueIDFromName(const std::string& name) const;
    int GetSortingLayerValueFromUniqueID(uint32_t id) const;
    int GetSortingLayerValueFromName(const std::string& name) const;
    bool IsSortingLayerUniqueIDValid(uint32_t id) const;
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    void RegisterTag(uint32_t tag, const std::string& name);
    void RegisterLayer(uint32_t layer, const std::string& name);
    void RegisterDefaultTagsAndLayerMasks();
    void ThreadedCleanup();

    // The serialised state, as the transfer reads and writes it.
    std::vector<std::string> GetUserTagsForWriting() const;
    // Applies what a reading transfer delivered: reset, then tags, layers 8-31 and sorting layers.
    void ApplyReadState(const std::vector<std::string>* tags, const std::vector<std::string>* layers,
                        std::vector<SortingLayerEntry>* sortingLayers);
    std::vector<SortingLayerEntry>& GetSortingLayersInternal() { return m_SortingLayers; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void FixupSortingLayers();

    std::map<std::string, uint32_t>* m_StringToTag;
    std::map<uint32_t, std::string>* m_TagToString;
    std::map<std::string, uint32_t>* m_StringToLayer;
    std::string m_LayerNames[kLayerCount];
    std::vector<SortingLayerEntry> m_SortingLayers;
    int m_DefaultSortingLayerIndex;
};

TagManager& GetTagManager();
void RegisterClass_TagManager();
