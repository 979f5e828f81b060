#pragma once
// The simulated game server's records of the hero's creatures and stored items, and its
// answers to the moves the pet and item windows make: creature lists (the brood, kind 70; the
// storages, kinds 50 and 110), check-in and check-out between the carried creatures and a
// storage or the brood (1117), and the item warehouse's list, check-in and check-out (1102).
// A move also sends what a server sends beside the list change: the moved thing taken out of
// the hero's containers or, moved back, given to the hero again, each before the change, so the
// window that redraws on the change sees both sides moved. A move of an id the records do not
// hold is logged and answered with nothing.
#include "tools/gameserver-sim/GameServerSim.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace GameServerSim
{
class PetMoves
{
public:
    static constexpr uint32_t kBroodKind = 70;
    static constexpr uint32_t kStorageKind = 50;
    static constexpr uint32_t kVipStorageKind = 110;
    static constexpr uint32_t kWarehouseType = 10;
    static constexpr size_t kCreatureHead = 16, kCreatureRecord = 168;
    static constexpr size_t kPackageHead = 20, kPackageRecord = 184;

    PetMoves() = default;
    PetMoves(const SimPetRecords& records, uint32_t owner)
        : carried(records.carried), eggs(records.eggs), brood(records.brood), backpack(records.backpack), owner(owner)
    {
    }

    // Whether the request is one of the moves; then the frames answer it (plain layouts) and
    // the log gets one line.
    bool Handles(uint16_t id) const { return id == 1117 || id == 1102; }
    std::vector<GameFrame> Answer(uint16_t id, const std::string& payload, std::vector<std::string>& log);

    // The creature list message (1117) of the records.
    static std::string CreatureList(uint8_t action, uint8_t kind, uint32_t id, const std::vector<SimCreature>& list);

    std::vector<SimCreature> carried; // the pet package
    std::vector<SimCreature> eggs;    // the egg package
    std::vector<SimCreature> brood;
    std::map<uint32_t, std::vector<SimCreature>> storages; // by storage id
    std::vector<SimStack> backpack;
    std::vector<SimStack> warehouse;
    uint32_t warehouseSize = 40;
    uint32_t owner = 0; // the user id the hero's item records carry

private:
    std::vector<GameFrame> AnswerCreatures(const std::string& payload, std::vector<std::string>& log);
    std::vector<GameFrame> AnswerWarehouse(const std::string& payload, std::vector<std::string>& log);
};
} // namespace GameServerSim
