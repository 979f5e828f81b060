// Every test of the game library leaves the bridge's handler table as it found it. A handler or
// delegate left registered (a scene or dialog whose destruction never ran) would hear what a
// later test's bridge delivers and reach for objects that test never made. A test that leaves
// one is named, and the run fails; the table is emptied so that the tests after it start clean.
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/Global/Singleton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<int16_t> IdsListenedToNow()
{
    const CppInterface::CppMsgReceiver* receiver = VqSingleton<CppInterface::CppMsgReceiver>::InstanceIfExists();
    return receiver != nullptr ? receiver->m_MsgHandlerMgr.IdsListenedTo() : std::vector<int16_t>();
}

class BridgeLeftClean : public ::testing::Environment, public ::testing::EmptyTestEventListener
{
public:
    void TearDown() override
    {
        if (!m_Leakers.empty())
            ADD_FAILURE() << m_Leakers << "left handlers registered on the bridge";
    }
    void OnTestStart(const ::testing::TestInfo&) override { m_AtStart = IdsListenedToNow(); }
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        const std::vector<int16_t> now = IdsListenedToNow();
        if (now.empty() || now == m_AtStart)
            return;
        m_Leakers += std::string(test.test_suite_name()) + "." + test.name() + " (ids";
        for (int16_t id : now)
            m_Leakers += " " + std::to_string(id);
        m_Leakers += ") ";
        VqSingleton<CppInterface::CppMsgReceiver>::DestroyInstance();
    }

private:
    std::vector<int16_t> m_AtStart;
    std::string m_Leakers;
};

// The environment is owned by the test framework; the listener list only borrows it.
class BorrowedBridgeCheck : public ::testing::EmptyTestEventListener
{
public:
    explicit BorrowedBridgeCheck(BridgeLeftClean* check) : m_Check(check) {}
    void OnTestStart(const ::testing::TestInfo& test) override { m_Check->OnTestStart(test); }
    void OnTestEnd(const ::testing::TestInfo& test) override { m_Check->OnTestEnd(test); }

private:
    BridgeLeftClean* m_Check;
};

[[maybe_unused]] const bool s_BridgeLeftClean = []
{
    auto* check = new BridgeLeftClean;
    ::testing::AddGlobalTestEnvironment(check);
    ::testing::UnitTest::GetInstance()->listeners().Append(new BorrowedBridgeCheck(check));
    return true;
}();
} // namespace
