// The booths of the remote-booth view: up to three shown booths, each with its number and the
// items it offers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace GameLogic
{
class Item;
}

namespace GameLogic::Market
{
class Booth
{
public:
    uint32_t m_Number = 0;
    std::vector<std::shared_ptr<Item>> m_Items;

    std::shared_ptr<Item> GetItemByID(uint32_t id) const;
};

class BoothData
{
public:
    static constexpr size_t kBoothCount = 3;
    // Booth 0 is the current remote booth.
    std::array<std::optional<Booth>, kBoothCount> m_Booths;

    void Reset();
};
} // namespace GameLogic::Market
