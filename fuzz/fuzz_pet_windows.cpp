// The pet and item windows over containers built from any bytes: counts above capacity,
// duplicate ids, dead pets, any type ids, flags, levels, counters and hatch times. Each window
// (brooder, repository, pet backpack, merge and feeding dialog, backpack and storage window) is
// refreshed, its cells chosen and its buttons pressed, every confirmation answered with ok and
// the merge notices replayed, with a recording sender: no crash, no overflow under UBSan, and
// no unbounded re-send (at most nine automatic crystal steps after one confirmed feed, and no
// more requests than the presses could make).
//
// Input: a header of 12 bytes (capacities of the pet, egg, brood, backpack and storage
// containers, the opened brood size, the VIP level, the hero's level and profession, money
// bits, the feeding counter, a storage tab), then records of 24 bytes, one item each, then the
// remaining bytes as the script of presses.
#include "GameMessages.h"
#include "fuzz/FuzzGameFolders.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameContent/Config/ItemTypeConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/GameLogic/ItemContainer.h"
#include "game/GameLogic/TextureManager.h"
#include "game/Global/GameScripts.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/Item/BackPackage.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "game/VqGUI/Monster/GameMonsterPackageMain.h"
#include "game/VqGUI/Monster/GameMonsterRepository.h"
#include "game/VqGUI/Monster/MonsterMergeDlg.h"
#include "game/VqGUI/Monster/WndBrooder.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/Testing/HeadlessCanvasWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace PetWindowsFuzz
{
using GameLogic::ItemContainer;
using VqGUI::CommonDlg::CommonDlgCallBack;
using VqGUI::CommonDlg::EnumCommonDlgResult;

// Answers every confirmation with ok, after the press that asked (never inside it).
class AnsweringView : public VqGUI::CommonDlg::ICommonDlgView
{
public:
    // Dialogs that carry no choice, and the typed-input one below, do nothing and drop their
    // callbacks, so a flow that waits for typed input ends there. Only ShowOkCancel and ShowWait
    // keep a callback for later.
    void ShowTip(const std::string&, float) override {}
    void CloseWait(bool) override {}
    void ShowOk(const std::string&, const std::function<void()>&, const std::string&, int) override {}
    void OpenItemTip(const std::shared_ptr<GameLogic::Item>&) override {}
    void ShowInputOkCancel(const std::string&, const VqGUI::CommonDlg::CommonDlgCallBackEx&, const std::string&,
                           const std::string&, const std::string&) override
    {
    }
    void ShowAutoUpdate(const std::string&, int) override {}
    void ShowOkCancel(const std::string&, const CommonDlgCallBack& callback, const std::string&, const std::string&,
                      const std::string&) override
    {
        // The callback is queued rather than run, so the window method that asked finishes first.
        // The main loop calls AnswerAll once the press has returned.
        pending.push_back(callback);
    }
    void ShowWait(const std::string&, const std::string&, const CommonDlgCallBack& callback, float, float) override
    {
        // Wait dialogs go to a separate list, because AnswerAll must not answer them with ok. Only
        // the network press (case 14) fires one, with TimeOut.
        timeouts.push_back(callback);
    }
    VqGUI::CommonDlg::NotNetworkPanel* GetNotNetwork() override { return nullptr; }
    void SetNotNetworkActive(bool) override {}

    // A confirmation can ask another; a chain is cut after a few answers.
    void AnswerAll(EnumCommonDlgResult result)
    {
        // Each round answers what the previous round asked. If A asks B, B asks C, C asks D and D
        // asks E, the four rounds answer A to D, and E is dropped by the clear at the end.
        for (int round = 0; round < 4 && !pending.empty(); ++round)
        {
            std::vector<CommonDlgCallBack> now;
            // A callback may push a new confirmation into pending while the loop runs. Swapping
            // the list out first keeps the iteration valid and leaves the new entries for the next
            // round.
            now.swap(pending);
            for (const auto& callback : now)
                if (callback)
                    callback(result);
        }
        pending.clear();
    }

    // Confirmations that wait for an answer. AnswerAll leaves this empty, so a confirmation does
    // not carry over from one press to the next.
    std::vector<CommonDlgCallBack> pending;
    // Waits that can still time out. Unlike pending, this list survives from press to press until
    // case 14 clears it or the next input starts.
    std::vector<CommonDlgCallBack> timeouts;
};

// A cursor over the fuzzer's bytes. It owns nothing, so the buffer must outlive it, and at never
// passes end, which keeps Left from wrapping round.
struct Reader
{
    const uint8_t* at;
    const uint8_t* end;
    size_t Left() const { return static_cast<size_t>(end - at); }
    // Past the end this returns 0 and does not advance, so callers need no length checks: fields
    // of a truncated input simply become zero.
    uint8_t Byte() { return at < end ? *at++ : 0; }
    uint16_t Half() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    // Builds the value with the lowest byte first, on any host: the bytes 01 02 00 00 give 0x0201,
    // which is 513.
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return v;
    }
};

// Gives null when the image has no such class. Setup relies on that to tell whether TextureManager
// is already registered, while AddGameScript treats it as fatal.
MonoClass* GameClass(const char* nameSpace, const char* name)
{
    return mono_class_from_name(GameScriptImage(), nameSpace, name);
}

// Adds a scripted component to go and returns its instance. T must be the class that nameSpace and
// name resolve to, because the instance is cast without a check. The prepare callback runs after
// the instance exists but before AwakeFromLoad, so fields set in it are in place when the script
// wakes.
template<class T>
T& AddGameScript(Orvane::GameObject& go, const char* nameSpace, const char* name,
                 const std::function<void(T&)>& prepare = nullptr)
{
    MonoClass* klass = GameClass(nameSpace, name);
    // A missing class is a broken setup and does not depend on the input, so stopping here keeps
    // it from passing as a run that tested nothing.
    if (klass == nullptr)
        std::abort();
    auto* behaviour =
        static_cast<MonoBehaviour*>(Object::Produce(kClassMonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // The script must be set before the component is used: it decides which class the instance is
    // made from, and GetInstance below is read as that class.
    behaviour->SetScript(PPtr<MonoScript>(CreateMonoScriptFromScriptingType(klass)));
    Orvane::GameObject::AddComponentInternal(go, behaviour);
    T& script = *static_cast<T*>(behaviour->GetInstance());
    if (prepare)
        prepare(script);
    // Waking comes last. If it ran before prepare, the windows would wake with their grids and
    // page references still unset.
    behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
    return script;
}

// Wraps a native object in its scripting wrapper, the form in which the prefab map holds it.
OrvaneEngine::GameObjectRef Ref(Orvane::GameObject& go)
{
    return OrvaneEngine::GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&go)));
}

// Non-owning pointers to the scripts under test. Setup fills them once, and the scripts stay alive
// for the whole process.
struct Windows
{
    VqGUI::Monster::WndBrooder* brooder = nullptr;
    VqGUI::Monster::GameMonsterRepository* repository = nullptr;
    VqGUI::Monster::MonsterBackpack* backpack = nullptr;
    VqGUI::Monster::GameMonsterPackageMain* dialog = nullptr;
    VqGUI::Monster::MonsterMergeDlg* merge = nullptr;
    VqGUI::ItemGui::BackPackage* bag = nullptr;
};

// A function-local static, so the map exists by the time Setup first writes to it. The asset
// source captures nothing and reaches the map through this function.
std::map<std::string, OrvaneEngine::GameObjectRef>& Prefabs()
{
    static std::map<std::string, OrvaneEngine::GameObjectRef> prefabs;
    return prefabs;
}

// Builds the scene on the first call and returns the same windows afterwards. Window state that
// Init does not reset therefore carries over from one input to the next, while the hero's
// containers and the item table are emptied for each input.
Windows& Setup()
{
    static Windows* s_Windows = []
    {
        // The game tables and the canvas world must exist before a class is registered or an
        // object is made, so these two lines come first.
        QuietGameWithEmptyTables();
        static HeadlessUI::CanvasWorld world;
        VqGUI::ItemGui::RegisterItemGuiClasses(GameScriptImage());
        if (GameClass("GameLogic", "TextureManager") == nullptr)
            GameLogic::TextureManager::Register(GameScriptImage());
        // Each id in the range gets a text that shows the id and has three placeholders, for
        // example "#10000({0},{1},{2})", so a text shown by a window can be traced to its id and
        // its arguments.
        for (int id = 10000; id <= 30700; ++id)
            GameContent::Config::StrDefConfig::SetStr(id, "#" + std::to_string(id) + "({0},{1},{2})");
        // The cell prefabs, under an inactive shelf so only their copies run.
        Orvane::GameObject& shelf = HeadlessUI::CanvasWorld::MakeRect("Shelf", nullptr, 10, 10);
        // The shelf is deactivated before the cells are added. Done later, the prefab scripts
        // would already have started on an active object.
        shelf.Deactivate(Orvane::kNormalDeactivate);
        Orvane::GameObject& petCell = HeadlessUI::CanvasWorld::MakeRect("PetCell", &shelf, 100, 100);
        AddGameScript<VqGUI::Monster::PetItemGrid>(petCell, "VqGUI.Monster", "PetItemGrid");
        Orvane::GameObject& eggCell = HeadlessUI::CanvasWorld::MakeRect("EggCell", &shelf, 100, 100);
        AddGameScript<VqGUI::Monster::WndEggGrid>(eggCell, "VqGUI.Monster", "WndEggGrid");
        Orvane::GameObject& itemCell = HeadlessUI::CanvasWorld::MakeRect("ItemCell", &shelf, 100, 100);
        AddGameScript<VqGUI::ItemGui::WndItemGrid>(itemCell, "VqGUI.Item", "WndItemGrid");
        // The keys go through WrapAbPath because the asset source below looks up the path exactly
        // as it receives it. A key in the unwrapped form would not match a wrapped request.
        Prefabs()[ResManager::WrapAbPath(VqGUI::Monster::GameMonsterRepository::kCellPrefab)] = Ref(petCell);
        Prefabs()[ResManager::WrapAbPath(VqGUI::Monster::WndBrooder::kCellPrefab)] = Ref(eggCell);
        Prefabs()[ResManager::WrapAbPath(VqGUI::ItemGui::BackPackage::kCellPrefab)] = Ref(itemCell);
        ResManager::SetAssetSourceForTests(
            [](const std::string& path) -> OrvaneEngine::ObjectRef<>
            {
                const auto found = Prefabs().find(path);
                // An unknown path gives an empty reference, which a window sees as an asset that
                // failed to load. Only the three cell prefabs can be found.
                return found == Prefabs().end()
                           ? OrvaneEngine::ObjectRef<>()
                           : OrvaneEngine::ObjectRef<>(static_cast<OrvaneEngine::Object*>(found->second.GetWrapper()));
            });

        auto* w = new Windows();
        Orvane::GameObject& root = HeadlessUI::CanvasWorld::MakeRect("Root", nullptr, 700, 1000);
        // Makes a layout grid under the given parent and returns its script object, which is the
        // form the windows' grid fields take.
        auto grid = [&](const char* name, Orvane::GameObject& parent) -> MonoObject*
        {
            Orvane::GameObject& go = HeadlessUI::CanvasWorld::MakeRect(name, &parent, 600, 0);
            return HeadlessUI::CanvasWorld::AddScript(go, "GridLayoutGroup");
        };
        Orvane::GameObject& main = HeadlessUI::CanvasWorld::MakeRect("Main", &root, 700, 1000);
        Orvane::GameObject& bagPage = HeadlessUI::CanvasWorld::MakeRect("Backpack", &main, 600, 900);
        Orvane::GameObject& brooderGo = HeadlessUI::CanvasWorld::MakeRect("Brooder", &bagPage, 600, 800);
        MonoObject* broodGrid = grid("BroodGrid", brooderGo);
        MonoObject* eggGrid = grid("EggGrid", brooderGo);
        // The windows are built from the inside out: the brooder first, because the backpack's
        // prepare step stores w->brooder, then the backpack and the repository, because the dialog
        // stores both. Another order would store null pointers.
        w->brooder = &AddGameScript<VqGUI::Monster::WndBrooder>(brooderGo, "VqGUI.Monster", "WndBrooder",
                                                                [&](VqGUI::Monster::WndBrooder& b)
                                                                {
                                                                    b.broodGrid = broodGrid;
                                                                    b.eggGrid = eggGrid;
                                                                });
        MonoObject* bagGrid = grid("BagGrid", bagPage);
        w->backpack = &AddGameScript<VqGUI::Monster::MonsterBackpack>(bagPage, "VqGUI.Monster", "MonsterBackpack",
                                                                      [&](VqGUI::Monster::MonsterBackpack& b)
                                                                      {
                                                                          b.grid = bagGrid;
                                                                          b.brooder = w->brooder;
                                                                      });
        Orvane::GameObject& repoGo = HeadlessUI::CanvasWorld::MakeRect("Repository", &main, 600, 900);
        MonoObject* packGrid = grid("PackGrid", repoGo);
        MonoObject* storeGrid = grid("StoreGrid", repoGo);
        w->repository =
            &AddGameScript<VqGUI::Monster::GameMonsterRepository>(repoGo, "VqGUI.Monster", "GameMonsterRepository",
                                                                  [&](VqGUI::Monster::GameMonsterRepository& r)
                                                                  {
                                                                      r.packageGrid = packGrid;
                                                                      r.storageGrid = storeGrid;
                                                                  });
        // The dialog sits on Main, the parent of both pages, and is added last in this group
        // because its prepare step reads the two page pointers.
        w->dialog =
            &AddGameScript<VqGUI::Monster::GameMonsterPackageMain>(main, "VqGUI.Monster", "GameMonsterPackageMain",
                                                                   [&](VqGUI::Monster::GameMonsterPackageMain& d)
                                                                   {
                                                                       d.backpack = w->backpack;
                                                                       d.repository = w->repository;
                                                                   });
        Orvane::GameObject& mergeGo = HeadlessUI::CanvasWorld::MakeRect("Merge", &root, 700, 1000);
        MonoObject* mergeGrid = grid("MergeGrid", mergeGo);
        Orvane::GameObject& luckGo = HeadlessUI::CanvasWorld::MakeRect("Luck", &mergeGo, 50, 50);
        // The luck item must exist before the merge dialog, whose prepare step takes its address.
        auto& luck = AddGameScript<VqGUI::Monster::LuckItem>(luckGo, "VqGUI.Monster", "LuckItem");
        w->merge = &AddGameScript<VqGUI::Monster::MonsterMergeDlg>(mergeGo, "VqGUI.Monster", "MonsterMergeDlg",
                                                                   [&](VqGUI::Monster::MonsterMergeDlg& m)
                                                                   {
                                                                       m.grid = mergeGrid;
                                                                       m.luckItem = &luck;
                                                                   });
        Orvane::GameObject& bagGo = HeadlessUI::CanvasWorld::MakeRect("Bag", &root, 700, 1000);
        MonoObject* itemGrid = grid("ItemGrid", bagGo);
        w->bag = &AddGameScript<VqGUI::ItemGui::BackPackage>(
            bagGo, "VqGUI.Item", "BackPackage", [&](VqGUI::ItemGui::BackPackage& b) { b.grid = itemGrid; });
        // The struct is never deleted. The static pointer keeps it reachable, so later inputs can
        // use it.
        return w;
    }();
    return *s_Windows;
}

// Messages seen by the observer during the current input, including those sent from Init. It is
// zeroed per input and compared with a limit after the last press.
int g_Sent = 0;
// The part of those messages that are CppMsgItem with action 54. It has its own limit, since one
// press can start a chain of them.
int g_CrystalSteps = 0;

// The hero is a singleton that outlives the input, so items left from the previous run would make
// a crash impossible to reproduce from its input alone. The TVR storages and the blood soul are
// reset separately, as they are not among the containers in the loop.
void ResetHero(GameLogic::HeroData& hero)
{
    for (int type : {ItemContainer::Package, ItemContainer::PetPackage, ItemContainer::EggPackage,
                     ItemContainer::Storage, ItemContainer::TvrBrood})
        if (ItemContainer* c = hero.GetContainer(type))
            c->Reset();
    hero.ResetTvrItemStorages();
    hero.SetBloodSoul(nullptr);
}

std::shared_ptr<GameLogic::Item> MakeItem(Reader& in)
{
    // The range is 1 to 40 and never 0. The bytes 0, 40 and 80 all give id 1.
    const uint32_t id = in.Byte() % 40 + 1; // few ids: duplicates are common
    DataConfig::ItemType row;
    row.uID = in.Word();
    row.usAmount = in.Byte();
    row.usAmountLimit = in.Byte();
    row.ucMonopoly = in.Byte();
    row.ucRequiredLevel = in.Byte();
    row.uEPrice = in.Half();
    // Only even type ids get a table row. Since the table is emptied for each input, an item with
    // an odd type id has no row, which exercises the windows' path for unknown types.
    if ((row.uID & 1u) == 0)
        GameContent::Config::ItemTypeConfig::Add(row);
    auto item = std::make_shared<GameLogic::Item>();
    item->Create(id, row.uID);
    // One word feeds many fields, so they are correlated. For example, 0x10000300 gives
    // MonsterSpecialFlag 0x0300, MonsterSpecialFlag2 0x1000, IsBloodSould and IsSouldMainPet true,
    // and GodRank 1.
    const uint32_t flags = in.Word();
    item->MonsterSpecialFlag = flags & 0xFFFF;
    item->MonsterSpecialFlag2 = flags >> 16;
    item->MonsterLev = in.Byte();
    item->QualityLev = in.Half();
    // The small range 0 to 2 makes a life of 0 common, so dead pets turn up in many inputs.
    item->MonsterLife = in.Byte() % 3;
    item->MonsterFeedTimes = in.Byte() % 16;
    // All 32 bits are taken, so negative values occur as well.
    item->Data = static_cast<int32_t>(in.Word());
    item->IsBloodSould = (flags & 0x100u) != 0;
    item->IsSouldMainPet = (flags & 0x200u) != 0;
    // The mask keeps bits 0, 1, 24 and 25 only.
    item->MonopolyType = flags & 0x3000003u;
    item->MonsterCard = flags & 0x400u;
    item->GodRank = flags >> 28;
    // Either 0 or 0x800 (2048), depending on one flag bit.
    item->DeadLineTimes = static_cast<int32_t>(flags & 0x800u);
    item->SetEggHatchTime(in.Half());
    return item;
}
} // namespace PetWindowsFuzz

// Resets the shared state, fills the hero from the header and the records, then plays the presses
// and checks the message counts. Setup, the view and the hero last across inputs, so whatever an
// input may change and a later one may read must be set again here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PetWindowsFuzz;
    Windows& w = Setup();
    // Shorter inputs leave before the view and the observer are installed, so there is nothing to
    // undo on this path.
    if (size < 12)
        return 0;
    static AnsweringView view;
    VqGUI::CommonDlg::GuiCommonDlg::SetView(&view);
    // The view is static, and waits that did not time out in the previous input would still be
    // queued. Their callbacks belong to that earlier run.
    view.pending.clear();
    view.timeouts.clear();
    g_Sent = 0;
    g_CrystalSteps = 0;
    CppInterface::CppMsgSender::SetObserverForTests(
        [](const IExtensible* message, CppInterface::CppMsgId)
        {
            ++g_Sent;
            // Messages arrive as the base interface, so the cast picks out item messages. Others
            // count towards g_Sent only.
            if (const auto* item = dynamic_cast<const CppMsg::CppMsgItem*>(message); item && item->usAction == 54)
                ++g_CrystalSteps;
        });
    Reader in{data, data + size};
    GameLogic::HeroData& hero = Singleton<GameLogic::GameManager>::Instance()->GetHeroData();
    ResetHero(hero);
    GameContent::Config::ItemTypeConfig::ResetForTests();
    // Created once and then reused. Only the VIP level, the level and the profession are
    // overwritten below.
    if (!hero.HeroUserInfo)
        hero.HeroUserInfo = std::make_shared<CppMsg::CppMsgUserInfo>();
    // Capacities are set independently of how many records follow. Up to 64 items can aim at a
    // container of size 0 to 19 here, and the bytes 0 and 20 both give size 0.
    hero.GetContainer(ItemContainer::PetPackage)->ContainerSize = in.Byte() % 20;
    hero.GetContainer(ItemContainer::EggPackage)->ContainerSize = in.Byte() % 10;
    hero.GetContainer(ItemContainer::TvrBrood)->ContainerSize = in.Byte() % 10;
    hero.GetContainer(ItemContainer::Package)->ContainerSize = in.Byte() % 50;
    hero.GetContainer(ItemContainer::Storage)->ContainerSize = in.Byte() % 50;
    // Taken without a modulo, so sizes up to 255 reach the brooder.
    hero.SetTvrBroodPackSize(in.Byte());
    hero.HeroUserInfo->dwVipLevel = in.Byte() % 10;
    hero.HeroUserInfo->ucLevel = in.Byte();
    hero.HeroUserInfo->ucProfession = in.Byte();
    // The low four bits each switch one amount to a value near the 32-bit maximum, and the same
    // byte also supplies the small amounts. A value of 6 gives EMoney 3, TokenMoney 0xFFFFFFF0,
    // soul value 0xFFFFFFF0 and maximum soul 200, so the soul value can exceed its maximum.
    const uint8_t money = in.Byte();
    hero.m_EMoney = (money & 1) ? 0xFFFFFFFFu : (money >> 1);
    hero.m_TokenMoney = (money & 2) ? 0xFFFFFFF0u : (money >> 2);
    hero.SetSoulValue((money & 4) ? 0xFFFFFFF0u : 100);
    hero.SetMaxSoulValue((money & 8) ? 0xFFFFFFFFu : 200);
    Singleton<GameLogic::GameManager>::Instance()->GetPetMgr().m_idFeedingTimes = in.Byte() % 12;
    // Shifts the tab choice in case 10, so the same press bytes open different tabs under
    // different headers.
    const uint8_t tab = in.Byte();

    // Items: as many records as the bytes hold, up to a bound.
    const size_t records = std::min<size_t>(in.Left() / 24, 64);
    const uint32_t storages[] = {1970, 1502, 1058, 2007, 3012, 1830};
    for (size_t i = 0; i < records; ++i)
    {
        // One byte picks the container with its remainder by 7 and, for the TVR storages, the
        // storage with its higher bits.
        const uint8_t where = in.Byte();
        std::shared_ptr<GameLogic::Item> item = MakeItem(in);
        in.Byte(); // padding to the record size
        switch (where % 7)
        {
        case 0:
            hero.GetContainer(ItemContainer::PetPackage)->AddItem(item);
            break;
        case 1:
            hero.GetContainer(ItemContainer::EggPackage)->AddItem(item);
            break;
        case 2:
            hero.GetContainer(ItemContainer::TvrBrood)->AddItem(item);
            break;
        case 3:
            hero.GetContainer(ItemContainer::Package)->AddItem(item);
            break;
        case 4:
            hero.GetContainer(ItemContainer::Storage)->AddItem(item);
            break;
        case 5:
            // With where = 12, 12 % 7 is 5 and selects this case, and (12 >> 3) % 6 is 1, so the
            // item goes to storage 1502.
            hero.AddTvrItemToStorage(item, storages[(where >> 3) % 6]);
            break;
        default:
            hero.SetBloodSoul(item);
            break;
        }
    }

    // Presses: one byte picks the press, the next its index.
    w.dialog->Init(nullptr, false);
    w.merge->Init(nullptr, false);
    // The three Init calls come after the containers are filled, so the windows open on this
    // input's items rather than on the empty hero.
    w.bag->Init(nullptr, false);
    int presses = 0;
    int confirmedCrystals = 0;
    // At two bytes a press, at most 400 bytes are used and the rest are ignored. A lone last byte
    // is still a press, with index 0.
    while (in.Left() > 0 && presses < 200)
    {
        ++presses;
        const uint8_t press = in.Byte();
        // The index runs from 0 to 23 whatever the number of cells, so handlers that take it
        // directly also get indexes beyond their cells.
        const int index = in.Byte() % 24;
        switch (press % 24)
        {
        case 0:
            w.dialog->OnBtnBgPackage();
            break;
        case 1:
            w.dialog->OnBtnStorgePackage();
            break;
        case 2:
            w.backpack->CheckGod(true);
            break;
        case 3:
            w.backpack->CheckMain(true);
            break;
        case 4:
            w.backpack->ChildCallBack(index, static_cast<VqGUI::Monster::PetItemGrid::ePetItemEvenType>(index % 3));
            break;
        case 5:
        {
            // An odd index picks an egg cell and an even one a brood cell. Index 5 with two egg
            // cells gives (5 / 2) % 2 = 0, the first one. The empty check guards the modulo
            // against a zero size.
            const auto& cells = (index & 1) ? w.brooder->eggCells : w.brooder->broodCells;
            if (!cells.empty())
                if (auto* cell = dynamic_cast<VqGUI::Monster::WndEggGrid*>(
                        cells[static_cast<size_t>(index / 2) % cells.size()].Get()))
                {
                    OrvaneEngine::EventSystems::PointerEventData event(nullptr);
                    cell->OnPointerClick(event);
                }
            break;
        }
        case 6:
            w.brooder->CheckInTvrItem();
            break;
        case 7:
            w.brooder->CheckOutTvrItem();
            break;
        case 8:
            w.brooder->CheckInTvrItemAll();
            break;
        case 9:
            w.brooder->CheckOutTvrItemAll();
            break;
        case 10:
            // With tab 4 and index 3 the sum 7 leaves 1, which opens the second storage tab.
            switch ((tab + index) % 6)
            {
            case 0:
                w.repository->ToggleStorage1(true);
                break;
            case 1:
                w.repository->ToggleStorage2(true);
                break;
            case 2:
                w.repository->ToggleStorage3(true);
                break;
            case 3:
                w.repository->ToggleStorage4(true);
                break;
            case 4:
                w.repository->ToggleStorage5(true);
                break;
            default:
                w.repository->ToggleStorageVIP(true);
                break;
            }
            break;
        case 11:
            // The lowest bit picks the side and the rest the cell: index 7 clicks cell 3 in the
            // repository, index 6 cell 3 in the pack.
            if (index & 1)
                w.repository->RepoChildCallBack(index / 2, VqGUI::Monster::PetItemGrid::ePetItemEvenType::Click);
            else
                w.repository->ChildCallBack(index / 2, VqGUI::Monster::PetItemGrid::ePetItemEvenType::Click);
            break;
        case 12:
            w.repository->CheckIn();
            break;
        case 13:
            w.repository->CheckOut();
            break;
        case 14:
            w.dialog->FlushNetwork({index % 4, index});
            // Index 5 flushes {1, 5} and, because its bit 2 is set, also lets the latest wait time
            // out. Older waits are dropped without being called.
            if (index & 4 && !view.timeouts.empty())
            {
                view.timeouts.back()(EnumCommonDlgResult::TimeOut);
                view.timeouts.clear();
            }
            break;
        case 15:
            // The index starts at -1, so the dialog also gets a negative cell index.
            w.merge->ChildCallBack(index - 1, static_cast<VqGUI::Monster::PetItemGrid::ePetItemEvenType>(2));
            break;
        case 16:
            if (index % 3 == 0)
                w.merge->CheckMain(true);
            else if (index % 3 == 1)
                w.merge->CheckGod(true);
            else
                w.merge->CheckPet(true);
            break;
        case 17:
            // The first value runs from 0 to 8 and the second from -12 to 11, so replies with
            // negative values are replayed too.
            w.merge->FlushNetwork({index % 9, index - 12});
            break;
        case 18:
            if (index & 1)
                w.merge->BtnEvoBatch();
            else
                w.merge->BtnEvo2Batch();
            break;
        case 19:
            w.merge->BtnDisillusionTavrel();
            break;
        case 20:
            w.merge->BtnPetEatSoul();
            break;
        case 21:
            if (auto* luck = dynamic_cast<VqGUI::Monster::LuckItem*>(w.merge->luckItem.Get()))
            {
                OrvaneEngine::EventSystems::PointerEventData event(nullptr);
                luck->OnPointerClick(event);
            }
            break;
        case 22:
            if (index & 1)
                w.bag->OnBtnStorgePackage();
            else
                w.bag->OnBtnBgPackage();
            // The page is switched first, so the cells belong to the page just shown. The cell is
            // wrapped into range but the index is not: index 23 with four cells passes index 11
            // together with cell 3.
            if (!w.bag->cells.empty())
                w.bag->SelectCallBack(index / 2,
                                      dynamic_cast<VqGUI::ItemGui::WndItemGrid*>(
                                          w.bag->cells[static_cast<size_t>(index / 2) % w.bag->cells.size()].Get()));
            break;
        default:
            switch (index % 5)
            {
            case 0:
                w.bag->UseItem();
                break;
            case 1:
                w.bag->CheckIn();
                break;
            case 2:
                w.bag->CheckOut();
                break;
            case 3:
                w.bag->BtnComItem();
                break;
            default:
                w.bag->OpenTips();
                break;
            }
            break;
        }
        // Must be read before AnswerAll, which empties pending and may run callbacks that change
        // the feed type.
        const bool crystalAsked =
            w.merge->feedType == VqGUI::Monster::MonsterMergeDlg::FeedType::ExpCrystal && !view.pending.empty();
        view.AnswerAll(EnumCommonDlgResult::Ok);
        if (crystalAsked)
            ++confirmedCrystals;
        // The automatic crystal steps stay bounded.
        if (w.merge->crystalResends > VqGUI::Monster::MonsterMergeDlg::kMaxCrystalResends)
            std::abort();
    }
    // Every press sends at most one request per item it can name, plus the steps it starts.
    const int itemsHeld = static_cast<int>(records) + 1;
    // Each press and each confirmed feed allows one step plus its full run of re-sends. With three
    // presses, one of them confirmed, the limit is 4 * (kMaxCrystalResends + 1).
    if (g_CrystalSteps > (confirmedCrystals + presses) * (VqGUI::Monster::MonsterMergeDlg::kMaxCrystalResends + 1))
        std::abort();
    // With two records and three presses the limit is 3 * (3 + 2) + 4 = 19, so the 20th message
    // aborts. The constant 4 leaves room for messages sent without a press, such as those from
    // Init.
    if (g_Sent > presses * (itemsHeld + 2) + 4)
        std::abort();
    // The observer and the view are global hooks, so both are removed before returning. Setup or a
    // short input that follows then runs without them.
    CppInterface::CppMsgSender::SetObserverForTests(nullptr);
    VqGUI::CommonDlg::GuiCommonDlg::SetView(nullptr);
    return 0;
}
