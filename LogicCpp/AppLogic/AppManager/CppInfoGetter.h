#pragma once
// Questions the behaviours need answered within one call: passport validity, the signed-in
// phone, the network state, the system settings page and the camera permission. The request
// and the answer are CppMsgStrInfo records; the answer is fetched with a second call.
#include <memory>
#include <vector>

class CppMsgStrInfo;

namespace LogicCpp
{

class CppInfoGetter
{
public:
    CppInfoGetter();
    ~CppInfoGetter();

    // Handles one request and returns the length of its serialized answer.
    short GetInfoReq(const unsigned char* request, short length);
    // Copies the last answer (the returned length in bytes); nothing with no destination.
    void GetInfoReturn(unsigned char* destination) const;

    int AnswerCapacity() const { return static_cast<int>(m_AnswerBuffer.size()); }

private:
    void CheckIsPassportExistAndValid();
    void GetCurrHarlAccount();
    void GetNetWorkState();
    void OpenSystemSetDlg();
    void GetCameraStatus();

    std::unique_ptr<CppMsgStrInfo> m_Request;
    std::unique_ptr<CppMsgStrInfo> m_Answer;
    std::vector<unsigned char> m_AnswerBuffer;
    int m_AnswerLength = 0;
};

} // namespace LogicCpp
