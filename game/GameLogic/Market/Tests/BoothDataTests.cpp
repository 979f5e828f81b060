// The booth slots and the favourite booths: the list's rules and the character's file behind it.
#include "GameMessages.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/Market/BoothData.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/GameFolderScope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
using GameLogic::Market::Booth;
using GameLogic::Market::BoothData;
using Numbers = std::vector<uint32_t>;

// Gives each test a scratch folder named after it and one known current character, so files and
// the static favourites do not leak between tests.
class BoothDataTest : public LogicCpp::LogicTest
{
protected:
    void SetUp() override
    {
        LogicTest::SetUp();
        folders = std::make_unique<GameFolderScope>(GameFolderScope::ScratchHome(
            std::string("booth-data-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // The list is static and outlives a test, so it is dropped both before and after each one.
        BoothData::ResetFavoritesForTests();
        // The user id is 2^32 + 5; cut to 32 bits it would give the folder "5", which the path
        // test would notice.
        Character("13800000000", "player01", 4294967301ull);
    }
    void TearDown() override
    {
        // Undone before the base class tears down, the reverse of the order in SetUp.
        BoothData::ResetFavoritesForTests();
        Singleton<AppLogic::PassportInfoMgr>::Release();
        Singleton<GameLogic::GameManager>::Release();
        folders.reset();
        LogicTest::TearDown();
    }
    static void Character(const std::string& account, const std::string& passport, uint64_t userId)
    {
        // The account is set in the LogicCpp singleton, the passport and user id in the game's own
        // ones; the file path is built from all three.
        LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo(account);
        AppLogic::PassportInfoMgr& passports = *Singleton<AppLogic::PassportInfoMgr>::Get();
        // The earlier passport goes first, so that only the new one is marked as current.
        passports.ClearInfo();
        auto info = std::make_shared<CppMsg::CppMsgPassportInfo>();
        info->passportName = passport;
        info->bIsCurrPassport = true;
        passports.AddInfo(info);
        Singleton<GameLogic::GameManager>::Instance()->GetHeroData().SetHeroUserId(userId);
    }
    static std::string File() { return BoothData::FavoritesFilePath(); }
    static std::optional<std::string> Stored()
    {
        // No value means there is no file; an empty string means the file exists and holds
        // nothing. The tests rely on that difference.
        std::ifstream file(File(), std::ios::binary);
        if (!file)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    static void Store(const std::string& text)
    {
        // An output stream creates the file but not its folders.
        std::filesystem::create_directories(std::filesystem::path(File()).parent_path());
        std::ofstream(File(), std::ios::binary) << text;
    }
    static Numbers List()
    {
        // Read through the index accessor, so the order of the list is compared as well as its
        // content.
        Numbers numbers;
        for (int i = 0; i < BoothData::GetFavoriteAmount(); ++i)
            numbers.push_back(BoothData::GetFavoriteByIndex(i));
        return numbers;
    }
    static std::shared_ptr<GameLogic::Item> ItemOf(uint32_t id, uint32_t price)
    {
        auto item = std::make_shared<GameLogic::Item>();
        item->Create(id, 1000);
        item->BoothSellPrice = price;
        return item;
    }

    std::unique_ptr<GameFolderScope> folders;
};

TEST_F(BoothDataTest, TheFileSitsBelowAccountPassportAndUserIdOfTheCharacter)
{
    const std::string expected =
        Base::PahtUtils::PersistentDataPath() + "/13800000000/player01/4294967301/" + BoothData::kFavoritesFileName;
    EXPECT_EQ(File(), expected);
}

TEST_F(BoothDataTest, NumbersOutsideTheBoothsAreRefusedButTheFileIsStillRewritten)
{
    // Old content shows that a save took place: the first refused number already replaces it with
    // the empty list.
    Store("stale");
    // 0 and 99 lie directly outside the range 1 to 98.
    for (uint32_t number : {0u, 99u, 4000000000u})
    {
        EXPECT_TRUE(BoothData::SwitchFavorite(number)) << number;
        EXPECT_EQ(List(), Numbers{}) << number;
        EXPECT_EQ(Stored(), std::string()) << number;
    }
}

TEST_F(BoothDataTest, SwitchingAddsInOrderRemovesAndSavesEachChange)
{
    EXPECT_TRUE(BoothData::SwitchFavorite(17));
    EXPECT_EQ(Stored(), "17");
    // 3 is added after 17 but stored before it, because the addition sorts ahead of the save.
    EXPECT_TRUE(BoothData::SwitchFavorite(3));
    EXPECT_TRUE(BoothData::SwitchFavorite(98));
    EXPECT_EQ(List(), (Numbers{3, 17, 98}));
    EXPECT_EQ(Stored(), "3,17,98");
    EXPECT_TRUE(BoothData::CheckFavorite(17));
    // The second switch of the same number takes it out again.
    EXPECT_FALSE(BoothData::SwitchFavorite(17));
    EXPECT_FALSE(BoothData::CheckFavorite(17));
    EXPECT_EQ(Stored(), "3,98");

    BoothData::ClearAllFavorites();
    EXPECT_EQ(BoothData::GetFavoriteAmount(), 0);
    // An empty string, not a missing value: the file is still there with no content.
    EXPECT_EQ(Stored(), std::string());
    EXPECT_FALSE(BoothData::CheckFavorite(3));
}

TEST_F(BoothDataTest, LoadingTakesTheFileAsStoredAndSkipsWhatIsNoNumber)
{
    struct Case
    {
        const char* text;
        Numbers loaded;
    };
    // Each case pairs a file's text with the numbers expected from it. In the first, the empty
    // piece, the letters and 70000, which does not fit 16 bits, all drop out.
    const Case cases[] = {
        {"5,,abc,70000,12", {5, 12}},
        {"12,5", {12, 5}},        // not sorted by loading
        {"7,7,200", {7, 7, 200}}, // duplicates and numbers beyond the booths kept
        {"65535,65536,-1,+3, 4,4 ", {65535}},
        {"", {}},
        {",,,", {}},
    };
    for (const Case& c : cases)
    {
        // Put in memory only, so that even the texts yielding no number have something to clear.
        BoothData::AddToFavoriteList(50); // what was loaded before goes
        Store(c.text);
        BoothData::LoadFavoriteListData();
        EXPECT_EQ(List(), c.loaded) << c.text;
    }
}

TEST_F(BoothDataTest, AnAdditionAfterLoadingSortsTheList)
{
    Store("12,5");
    BoothData::LoadFavoriteListData();
    // 7 joins the unsorted 12, 5, and the sort then covers the loaded numbers too.
    BoothData::AddToFavoriteList(7);
    EXPECT_EQ(List(), (Numbers{5, 7, 12}));
    // Addition and deletion by themselves do not save.
    EXPECT_EQ(Stored(), "12,5");
    BoothData::DeleteFromFavoriteList(5);
    EXPECT_EQ(List(), (Numbers{7, 12}));
    EXPECT_EQ(Stored(), "12,5");
}

TEST_F(BoothDataTest, AnotherCharacterLoadsItsOwnFileAndAMissingFileLoadsNothing)
{
    BoothData::SwitchFavorite(9);
    // Only the user id differs, so the last folder alone separates the two files.
    Character("13800000000", "player01", 77);
    BoothData::LoadFavoriteListData();
    EXPECT_EQ(List(), Numbers{});
    // Saved for the second character; the first must still find its 9 afterwards.
    BoothData::SwitchFavorite(4);
    Character("13800000000", "player01", 4294967301ull);
    BoothData::LoadFavoriteListData();
    EXPECT_EQ(List(), Numbers{9});
}

TEST_F(BoothDataTest, ACharacterWhoseNamesCannotBeFoldersKeepsTheListInMemoryAndWritesNothing)
{
    const std::string root = Base::PahtUtils::PersistentDataPath();
    // Names that climb a level, hold a separator or are empty; each must stop the path from being
    // built.
    for (const char* passport : {"../x", "a/b", "..", "", "a\\b"})
    {
        Character("13800000000", passport, 5);
        EXPECT_EQ(File(), std::string()) << passport;
        BoothData::SwitchFavorite(12);
        // Returns before clearing, as there is no folder, so 12 must survive it.
        BoothData::LoadFavoriteListData();
        EXPECT_TRUE(BoothData::CheckFavorite(12)) << passport;
        // Without this the next round's switch would find 12 in the list and remove it.
        BoothData::ClearAllFavorites();
    }
    // An empty account is refused in the same way as an empty passport.
    Character("", "player01", 5);
    EXPECT_EQ(File(), std::string());
    // Nothing was written anywhere below the persistent data path, nor beside it.
    EXPECT_FALSE(std::filesystem::exists(root + "/13800000000"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(root).parent_path() / "x"));
}

TEST_F(BoothDataTest, AFileTooLargeToBeOursIsNotReadAndIsKeptAsideFromTheNextSave)
{
    // 65538 bytes, two over the limit. The leading 3 would turn up in the list if a cut-off text
    // were parsed.
    const std::string large = "3," + std::string(BoothData::kMaxFavoritesFileBytes, '1');
    Store(large);
    BoothData::LoadFavoriteListData();
    EXPECT_EQ(List(), Numbers{});
    BoothData::SwitchFavorite(4);
    // The new list takes the usual file name, while the refused content is expected unchanged
    // under the added suffix.
    EXPECT_EQ(Stored(), "4");
    std::ifstream aside(File() + ".unreadable", std::ios::binary);
    ASSERT_TRUE(aside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), large);
}

TEST_F(BoothDataTest, ABoothKeepsOneCopyOfAnItemAtTheEndAndAnswersNoneBeyondItsItems)
{
    Booth booth;
    EXPECT_EQ(booth.GetItemAmount(), 0);
    EXPECT_EQ(booth.GetItemByIndex(0), nullptr);
    booth.AddItem(nullptr);
    EXPECT_EQ(booth.GetItemAmount(), 0);
    booth.AddItem(ItemOf(1, 10));
    booth.AddItem(ItemOf(2, 20));
    booth.AddItem(ItemOf(3, 30));
    // Same id as the first item but another object, so the pointer comparisons below show which
    // copy was kept.
    const auto again = ItemOf(1, 11);
    booth.AddItem(again);
    // Still three items: the order 1, 2, 3 has become 2, 3, 1.
    ASSERT_EQ(booth.GetItemAmount(), 3);
    EXPECT_EQ(booth.GetItemByIndex(0)->Id(), 2u);
    EXPECT_EQ(booth.GetItemByIndex(2), again);
    EXPECT_EQ(booth.GetItemByIndex(3), nullptr);
    EXPECT_EQ(booth.GetItemByIndex(-1), nullptr);
    EXPECT_EQ(booth.GetItemByID(1), again);
    booth.DelItem(2);
    // An id that is not in the booth changes nothing.
    booth.DelItem(40);
    EXPECT_EQ(booth.GetItemAmount(), 2);
    EXPECT_EQ(booth.GetItemByID(2), nullptr);

    booth.SetID(30);
    booth.SetName("Owner");
    booth.Clear();
    EXPECT_EQ(booth.GetID(), 0u);
    EXPECT_EQ(booth.GetName(), "");
    EXPECT_EQ(booth.GetItemAmount(), 0);
}

TEST_F(BoothDataTest, ResetEmptiesTheSlotsButKeepsTheirObjectsAndTheFavourites)
{
    BoothData data;
    // The address is taken before Reset, to show that the slot is emptied and not given a new
    // booth.
    const Booth* current = data.currentSlot.get();
    data.currentSlot->SetID(3);
    data.nextSlot->AddItem(ItemOf(1, 1));
    data.previousSlot->SetName("P");
    // Favourites are static and no part of the slots, so this one has to outlast the Reset.
    BoothData::AddToFavoriteList(3);
    data.Reset();
    EXPECT_EQ(data.currentSlot.get(), current);
    EXPECT_EQ(data.currentSlot->GetID(), 0u);
    EXPECT_EQ(data.nextSlot->GetItemAmount(), 0);
    EXPECT_EQ(data.previousSlot->GetName(), "");
    EXPECT_TRUE(BoothData::CheckFavorite(3));
}
} // namespace
