#pragma once
// The simulated server's QR-code login, from script lines:
//   qr <code> <line> <ip> <kind>       a code the PC client shows: an authorisation (36) of it
//                                      answers 37 with the line text, the address and the kind
//   qrunknown <errcode>                the code of 37 for any other code (default 12)
//   qrkey <passport> <token>           the passport's security token: its confirmation (38)
//                                      first asks for the token (20), a wrong one gets 21
//   qrconfirm <errcode>                the code of every confirmation reply 39 (default 0;
//                                      17 is the time-out, 15 and 19 other refusals)
//   ("_" in the line stands for a space, "-" for the empty text)
// A confirmation without an authorised code is refused with 11. The scanned code and the
// token are credentials: the model never logs them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace AppServerSim
{

struct SimFrame;

class SimQrLogin
{
public:
    static constexpr int kTokenRequest = 20;
    static constexpr int kWrongToken = 21;
    static constexpr int kNoAuthorisedCode = 11;

    // The replies of a request; false when the model has no answer for the id.
    bool Answer(uint16_t id, const std::string& payload, std::vector<SimFrame>& out);

    bool ApplyLine(const std::vector<std::string>& words);
    static bool IsQrLine(const std::string& word)
    {
        return word == "qr" || word == "qrunknown" || word == "qrkey" || word == "qrconfirm";
    }

    // The passport whose code was authorised last (empty: none).
    const std::string& AuthorisedPassport() const { return m_AuthorisedPassport; }
    int Confirmations() const { return m_Confirmations; }

private:
    struct Code
    {
        std::string line;
        std::string ip;
        int32_t kind = 0;
    };
    std::map<std::string, Code> m_Codes;
    std::map<std::string, std::string> m_Tokens;
    int32_t m_UnknownCode = 12;
    int32_t m_ConfirmCode = 0;
    std::string m_AuthorisedPassport;
    bool m_Authorised = false;
    int m_Confirmations = 0;
};

} // namespace AppServerSim
