/*
 * Keeps the hero's creatures and item stacks in plain vectors and answers requests 1117 and 1102
 * by moving entries between them. Answer picks the handler by id; the handler reads fixed offsets
 * of the payload, moves one entry with Take and builds the reply frames from zero-filled records.
 * The vectors are the only state, so each move shows in later lists. A refused move changes no
 * list and leaves only a log line.
 */
#include "tools/gameserver-sim/PetMoves.h"

#include <algorithm>

namespace GameServerSim
{
namespace
{
// Reads a little-endian number of up to 4 bytes. Bytes past the end count as zero, so a short
// payload yields small numbers instead of reading outside the string.
uint32_t MoveGet(const std::string& bytes, size_t offset, unsigned width)
{
    uint32_t v = 0;
    for (unsigned i = 0; i < width && offset + i < bytes.size(); ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
    return v;
}

// Writes the low byte first and never grows the string: bytes that would fall past the end are
// dropped, so the caller must size the record beforehand.
void MovePut(std::string& bytes, size_t offset, unsigned width, uint32_t value)
{
    for (unsigned i = 0; i < width && offset + i < bytes.size(); ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string CreatureRecord(const SimCreature& c)
{
    std::string r(PetMoves::kCreatureRecord, '\0');
    MovePut(r, 0, 4, c.id);
    MovePut(r, 4, 4, c.type);
    MovePut(r, 32, 4, c.life);
    // Bytes 36 to 39 never hold zero: a creature with life 0 gets 1 here.
    MovePut(r, 36, 4, std::max(c.life, 1u));
    MovePut(r, 57, 1, c.level);
    MovePut(r, 84, 4, c.hatchSeconds);
    // Replaces exactly as many bytes as it inserts, so the record keeps its 168 bytes. A name of
    // 20 bytes is cut to 17 and fills bytes 126 to 142, with a zero still behind it.
    r.replace(126, std::min<size_t>(c.name.size(), 17), c.name.substr(0, 17));
    return r;
}

std::string StackRecord(const SimStack& s)
{
    std::string r(PetMoves::kPackageRecord, '\0');
    MovePut(r, 0, 4, s.id);
    MovePut(r, 4, 4, s.type);
    MovePut(r, 8, 2, s.amount);
    MovePut(r, 10, 2, s.limit);
    return r;
}

// Copies out the first entry with the id and erases it, keeping the order of the rest. When there
// is none, both the list and taken stay as they were, so callers can refuse without undoing
// anything.
template<class T>
bool Take(std::vector<T>& from, uint32_t id, T& taken)
{
    const auto found = std::find_if(from.begin(), from.end(), [id](const T& x) { return x.id == id; });
    if (found == from.end())
        return false;
    taken = *found;
    from.erase(found);
    return true;
}
} // namespace

// Builds the 16-byte head and then one 168-byte record per creature: two creatures give 352 bytes.
// The same layout serves a whole list and, for a check-in, a list of one.
std::string PetMoves::CreatureList(uint8_t action, uint8_t kind, uint32_t id, const std::vector<SimCreature>& list)
{
    std::string out(kCreatureHead, '\0');
    MovePut(out, 0, 4, id);
    MovePut(out, 8, 1, action);
    MovePut(out, 9, 1, kind);
    MovePut(out, 14, 2, static_cast<uint32_t>(list.size()));
    for (const SimCreature& c : list)
        out += CreatureRecord(c);
    return out;
}

std::vector<GameFrame> PetMoves::Answer(uint16_t id, const std::string& payload, std::vector<std::string>& log)
{
    if (id == 1117)
        return AnswerCreatures(payload, log);
    if (id == 1102)
        return AnswerWarehouse(payload, log);
    return {};
}

std::vector<GameFrame> PetMoves::AnswerCreatures(const std::string& payload, std::vector<std::string>& log)
{
    const uint32_t target = MoveGet(payload, 0, 4);
    const uint32_t action = MoveGet(payload, 8, 1);
    const uint32_t kind = MoveGet(payload, 9, 1);
    const uint32_t item = MoveGet(payload, 14, 4);
    const bool isBrood = kind == kBroodKind;
    // Unknown kinds stop here, before the lookup below could create a storage for them.
    if (!isBrood && kind != kStorageKind && kind != kVipStorageKind)
    {
        log.push_back("1117 of unknown kind " + std::to_string(kind));
        return {};
    }
    const std::string where = isBrood ? "brood" : "storage " + std::to_string(target);
    // operator[] makes an empty storage on first mention, so listing a new id answers with 0
    // creatures instead of a refusal. Both storage kinds share the map, so kinds 50 and 110 with
    // the same id reach the same list.
    std::vector<SimCreature>& place = isBrood ? brood : storages[target];
    // The brood trades with the eggs only: a check-in to it of an id found among the carried pets
    // is refused.
    std::vector<SimCreature>& home = isBrood ? eggs : carried;
    switch (action)
    {
    case 0:
        log.push_back("1117 list kind " + std::to_string(kind) + " " + where + ": " + std::to_string(place.size()));
        return {{1117, CreatureList(0, static_cast<uint8_t>(kind), target, place)}};
    case 1:
    {
        SimCreature moved;
        if (!Take(home, item, moved))
        {
            log.push_back("1117 check-in of " + std::to_string(item) + " refused: not held");
            return {};
        }
        place.push_back(moved);
        log.push_back("1117 check-in kind " + std::to_string(kind) + " " + where + " item " + std::to_string(item));
        // The reply lists just the creature that moved, not the whole place.
        return {SimItemGoneFrame(item), {1117, CreatureList(1, static_cast<uint8_t>(kind), target, {moved})}};
    }
    case 2:
    {
        SimCreature moved;
        if (!Take(place, item, moved))
        {
            log.push_back("1117 check-out of " + std::to_string(item) + " refused: not in " + where);
            return {};
        }
        // A hatched pet joins the carried pets; an egg taken back early returns to the eggs.
        const bool egg = isBrood && moved.hatchSeconds != 0;
        (egg ? eggs : carried).push_back(moved);
        log.push_back("1117 check-out kind " + std::to_string(kind) + " " + where + " item " + std::to_string(item));
        std::string answer(kCreatureHead, '\0');
        MovePut(answer, 0, 4, target);
        MovePut(answer, 8, 1, 2);
        MovePut(answer, 9, 1, kind);
        MovePut(answer, 14, 4, item);
        // The frames must match the list the creature went to: one egg frame for an egg, the pet
        // frames for anything else.
        std::vector<GameFrame> frames =
            egg ? std::vector<GameFrame>{SimEggFrame(owner, moved)} : SimPetFrames(owner, moved);
        frames.push_back({1117, answer});
        return frames;
    }
    default:
        log.push_back("1117 action " + std::to_string(action) + " not simulated");
        return {};
    }
}

std::vector<GameFrame> PetMoves::AnswerWarehouse(const std::string& payload, std::vector<std::string>& log)
{
    const uint32_t action = MoveGet(payload, 4, 1);
    const uint32_t type = MoveGet(payload, 5, 1);
    const uint32_t item = MoveGet(payload, 16, 4);
    if (type != kWarehouseType)
    {
        log.push_back("1102 of type " + std::to_string(type) + " not simulated");
        return {};
    }
    std::string head(kPackageHead, '\0');
    // The first four bytes of the request are echoed, and the action and type repeated, in each
    // answer built below.
    MovePut(head, 0, 4, MoveGet(payload, 0, 4));
    MovePut(head, 4, 1, action);
    MovePut(head, 5, 1, type);
    switch (action)
    {
    case 0:
        MovePut(head, 8, 4, warehouseSize);
        MovePut(head, 16, 2, static_cast<uint32_t>(warehouse.size()));
        for (const SimStack& s : warehouse)
            head += StackRecord(s);
        log.push_back("1102 list: " + std::to_string(warehouse.size()));
        return {{1102, head}};
    case 1:
    {
        SimStack moved;
        // The room check must come first, because Take already removes the stack from the
        // backpack. With the size at 40, a warehouse of 40 stacks refuses the next one and the
        // backpack keeps it.
        if (warehouse.size() >= warehouseSize || !Take(backpack, item, moved))
        {
            log.push_back("1102 check-in of " + std::to_string(item) + " refused");
            return {};
        }
        warehouse.push_back(moved);
        // A check-in answers as a list of one: count 1, then the record of the moved stack.
        MovePut(head, 16, 2, 1);
        log.push_back("1102 check-in item " + std::to_string(item));
        return {SimItemGoneFrame(item), {1102, head + StackRecord(moved)}};
    }
    case 2:
    {
        SimStack moved;
        if (!Take(warehouse, item, moved))
        {
            log.push_back("1102 check-out of " + std::to_string(item) + " refused");
            return {};
        }
        backpack.push_back(moved);
        // Here bytes 16 to 19 carry the item id, where the list and check-in answers have a
        // two-byte count.
        MovePut(head, 16, 4, item);
        log.push_back("1102 check-out item " + std::to_string(item));
        return {SimStackFrame(owner, moved), {1102, head}};
    }
    default:
        log.push_back("1102 action " + std::to_string(action) + " not simulated");
        return {};
    }
}
} // namespace GameServerSim
