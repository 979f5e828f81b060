// The market as the client knows it: one booth (number, owner, items on sale), the hero's three
// booth slots of the booth browser (the booth on show and its two neighbours), and the player's
// favourite booth numbers, kept in a small text file per game character. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
    void SetID(uint32_t number) { m_Number = number; }
    uint32_t GetID() const { return m_Number; }
    void SetName(const std::string& name) { m_Name = name; }
    const std::string& GetName() const { return m_Name; }

    // 0 while no item has arrived.
    int GetItemAmount() const;
    // An item that arrives again replaces its old copy and moves to the end; none is ignored.
    void AddItem(const std::shared_ptr<Item>& item);
    // The first item of that id, when there is one.
    void DelItem(uint32_t itemId);
    std::shared_ptr<Item> GetItemByID(uint32_t itemId) const;
    // None for a position outside 0 .. amount - 1.
    std::shared_ptr<Item> GetItemByIndex(int position) const;
    // Back to the empty slot: no items, number 0, no name.
    void Clear();
    void Close() { Clear(); }

private:
    std::string m_Name;
    std::optional<std::vector<std::shared_ptr<Item>>> m_Items;
    uint32_t m_Number = 0;
};

class BoothData
{
public:
    // The booth numbers a favourite may have; 0 is no booth.
    static constexpr uint32_t kFirstBooth = 1;
    static constexpr uint32_t kLastBooth = 98;
    static constexpr const char* kSeparator = "/";
    static constexpr const char* kFavoritesFileName = "FavoriteBooths.txt";
    // A favourites file is a few hundred bytes; a larger one is not ours and is not read.
    static constexpr size_t kMaxFavoritesFileBytes = 64 * 1024;

    BoothData();

    // The three slots. The booth objects are made once and only ever swapped between the slots
    // (pages remember which object they show), so a slot is never null.
    std::unique_ptr<Booth> currentSlot;
    std::unique_ptr<Booth> previousSlot;
    std::unique_ptr<Booth> nextSlot;

    // Empties the three slots; the favourites stay.
    void Reset();

    // ---- Favourites: one list for the process, the current character's file behind it ----
    static int GetFavoriteAmount();
    // Callers stay below the amount.
    static uint32_t GetFavoriteByIndex(int position);
    static bool CheckFavorite(uint32_t number);
    // Numbers outside 1..98 are ignored; the list is sorted after the addition. Not saved.
    static void AddToFavoriteList(uint32_t number);
    // The first entry of that number. Not saved.
    static void DeleteFromFavoriteList(uint32_t number);
    static void SortFavoriteList();
    // Removes a favourite (false) or adds one (true), and saves either way.
    static bool SwitchFavorite(uint32_t number);
    // Forgets every favourite and saves the empty list.
    static void ClearAllFavorites();
    // Replaces the list by the current character's file, as it is stored (no sorting, no range
    // test); pieces that are no 16-bit number are skipped. A character whose names cannot be a
    // path keeps the list in memory.
    static void LoadFavoriteListData();
    static void SaveFavoriteListData();

    // The list read from a file's text (the loader's reading, for the fuzz target).
    static std::vector<uint32_t> ParseFavorites(const std::string& text);
    // The text the file holds for the list.
    static std::string FormatFavorites();
    // The current character's favourites file, or the empty text (with a log line) when one of
    // the account, passport or user id cannot be a folder name.
    static std::string FavoritesFilePath();
    // Forgets the list (tests).
    static void ResetFavoritesForTests();

private:
    static std::optional<std::vector<uint32_t>> s_FavoriteList;
};
} // namespace GameLogic::Market
