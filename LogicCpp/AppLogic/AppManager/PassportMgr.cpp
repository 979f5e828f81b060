#include "LogicCpp/AppLogic/AppManager/PassportMgr.h"

#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "MsgAppMainScene.pb.h"
#include "MsgPassport.pb.h"

#include <algorithm>

namespace LogicCpp
{

namespace
{
constexpr int kStateField = 2;

// Reads a varint at at; false when the bytes end first.
bool ReadVarint(const std::string& bytes, size_t& at, uint64_t& value)
{
    value = 0;
    for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7)
    {
        const uint8_t byte = static_cast<uint8_t>(bytes[at++]);
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}
} // namespace

PassportMgr::PassportMgr() = default;
PassportMgr::~PassportMgr() = default;

int PassportMgr::StateOf(const MsgPassportInfo& info)
{
    if (info.has_state())
        return info.state();
    // The parser keeps an undeclared enum value as a varint of its field among the unknown
    // fields; the last one wins, as for a known field.
    const std::string& unknown = info.unknown_fields();
    size_t at = 0;
    int state = 0;
    while (at < unknown.size())
    {
        uint64_t key = 0;
        uint64_t value = 0;
        if (!ReadVarint(unknown, at, key))
            break;
        const int wireType = static_cast<int>(key & 7);
        if (wireType == 0)
        {
            if (!ReadVarint(unknown, at, value))
                break;
            if ((key >> 3) == kStateField)
                state = static_cast<int>(static_cast<int32_t>(value));
        }
        else if (wireType == 2)
        {
            if (!ReadVarint(unknown, at, value) || value > unknown.size() - at)
                break;
            at += static_cast<size_t>(value);
        }
        else if (wireType == 1 || wireType == 5)
        {
            at += wireType == 1 ? 8 : 4;
        }
        else
        {
            break;
        }
    }
    return state;
}

void PassportMgr::ClearInfo()
{
    m_Passports.clear();
}

void PassportMgr::AddInfo(const MsgPassportInfo& info)
{
    m_Passports.push_back(std::make_unique<MsgPassportInfo>(info));
}

void PassportMgr::Sort()
{
    std::sort(m_Passports.begin(), m_Passports.end(),
              [](const auto& a, const auto& b) { return a->bindtime() < b->bindtime(); });
}

void PassportMgr::ModifyInfo(const MsgPassportInfo& info)
{
    for (auto& record : m_Passports)
    {
        if (record->passportname() == info.passportname())
        {
            *record = info;
            return;
        }
    }
}

void PassportMgr::DelInfo(const std::string& name)
{
    auto found = std::find_if(m_Passports.begin(), m_Passports.end(),
                              [&](const auto& record) { return record->passportname() == name; });
    if (found != m_Passports.end())
        m_Passports.erase(found);
}

void PassportMgr::ReflashPassportList()
{
    CppMsgPassportInfoList list;
    for (const auto& record : m_Passports)
    {
        CppMsgPassportInfo* entry = list.add_infos();
        entry->set_passportname(record->passportname());
        const int state = StateOf(*record);
        entry->set_state(state == 0 ? CppMsgPassportInfo::PASSPORT_VALID : CppMsgPassportInfo::PASSPORT_INVALID);
        entry->set_biscurrpassport(!m_CurrPassport.empty() && m_CurrPassport == record->passportname());
        entry->set_bhadsecuritykey(record->seckey() == 1);
        entry->set_bgamelock(record->gamelock() == 1 || record->gamelock() == 2);
    }
    Singleton<CSharpMsgSender>::Instance()->Send(CppMsgId_PassportList, &list);
}

bool PassportMgr::IsExistAndValid(const std::string& name) const
{
    return std::any_of(m_Passports.begin(), m_Passports.end(),
                       [&](const auto& record) { return record->passportname() == name && StateOf(*record) == 0; });
}

} // namespace LogicCpp
