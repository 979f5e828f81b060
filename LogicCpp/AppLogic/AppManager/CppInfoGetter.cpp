#include "LogicCpp/AppLogic/AppManager/CppInfoGetter.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/PassportMgr.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Platform/Ios/PlatFormFunc.h"
#include "MsgCommon.pb.h"

#include <cstring>

namespace LogicCpp
{

CppInfoGetter::CppInfoGetter()
    : m_Request(std::make_unique<CppMsgStrInfo>()), m_Answer(std::make_unique<CppMsgStrInfo>()), m_AnswerBuffer(128)
{
}

CppInfoGetter::~CppInfoGetter() = default;

short CppInfoGetter::GetInfoReq(const unsigned char* request, short length)
{
    m_Request->Clear();
    if (request != nullptr && length > 0)
        m_Request->ParsePartialFromArray(request, length);
    m_Answer->Clear();
    m_AnswerLength = 0;

    struct Kind
    {
        const char* name;
        void (CppInfoGetter::*handle)();
    };
    static const Kind kKinds[] = {
        {"CheckIsPassportExistAndValid", &CppInfoGetter::CheckIsPassportExistAndValid},
        {"GetCurrHarlAccount", &CppInfoGetter::GetCurrHarlAccount},
        {"GetNetWorkState", &CppInfoGetter::GetNetWorkState},
        {"OpenSystemSetDlg", &CppInfoGetter::OpenSystemSetDlg},
        {"GetCameraStatus", &CppInfoGetter::GetCameraStatus},
    };
    if (m_Request->infos_size() >= 1)
    {
        for (const Kind& kind : kKinds)
        {
            if (m_Request->infos(0) == kind.name)
            {
                (this->*kind.handle)();
                break;
            }
        }
    }
    if (m_Answer->infos_size() == 0)
        m_Answer->add_infos("unexpectreqtype");

    const size_t size = m_Answer->ByteSizeLong();
    if (size > 0x7FFF)
    {
        // The answer's length travels as a 16-bit value.
        Singleton<LogModule>::Instance()->Error("CppInfoGetter answer too long: %zu", size);
        return 0;
    }
    if (size > m_AnswerBuffer.size())
        m_AnswerBuffer.resize(size);
    m_Answer->SerializeToArray(m_AnswerBuffer.data(), static_cast<int>(size));
    m_AnswerLength = static_cast<int>(size);
    return static_cast<short>(m_AnswerLength);
}

void CppInfoGetter::GetInfoReturn(unsigned char* destination) const
{
    if (destination != nullptr && m_AnswerLength > 0)
        memcpy(destination, m_AnswerBuffer.data(), static_cast<size_t>(m_AnswerLength));
}

void CppInfoGetter::CheckIsPassportExistAndValid()
{
    if (m_Request->infos_size() < 2)
    {
        m_Answer->add_infos("errorparam");
        return;
    }
    m_Answer->add_infos(Singleton<PassportMgr>::Instance()->IsExistAndValid(m_Request->infos(1)) ? "true" : "false");
}

void CppInfoGetter::GetCurrHarlAccount()
{
    m_Answer->add_infos(Singleton<AppLoginMgr>::Instance()->GetPhoneNo());
}

void CppInfoGetter::GetNetWorkState()
{
    m_Answer->add_infos("0");
}

void CppInfoGetter::OpenSystemSetDlg()
{
    Singleton<LogModule>::Instance()->LogDebug("Do OpenSystemSetDlg in cpp");
    m_Answer->add_infos(Singleton<PlatFormFunc>::Instance()->OpenSystemSetDlg() ? "true" : "false");
}

void CppInfoGetter::GetCameraStatus()
{
    Singleton<LogModule>::Instance()->LogDebug("Do CheckCameraStatus in cpp");
    m_Answer->add_infos(std::to_string(Singleton<PlatFormFunc>::Instance()->GetCameraStatus()));
}

} // namespace LogicCpp
