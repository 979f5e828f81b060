#pragma once
// The native application manager: what the start, connect and destroy entries drive, and the
// settings the behaviours push about the application connection.
#include <string>

namespace LogicCpp
{

class NetWorkLogic;

class AppManager
{
public:
    void AppStart();
    void AppStart2();
    void OnConnectToAppServer();
    void Update(float) {}
    void OnAppPause() {}
    void OnAppDestory();
    void ClearWhenDestory();
    void ClearWhenDestory2();

    // The application connection, or nullptr (with an error line) when its index names none.
    NetWorkLogic* AppNetwork() const;

    const char* GetPersistentDataPath() const { return m_PersistentDataPath.c_str(); }
    void SetPersistentDataPath(const char* path) { m_PersistentDataPath = path != nullptr ? path : ""; }
    void SetDebugBuilder(bool on) { m_DebugBuild = on; }
    bool IsDebugBuilder() const { return m_DebugBuild; }
    void SetOrvaneEditor(bool on) { m_OrvaneEditor = on; }
    bool IsOrvaneEditor() const { return m_OrvaneEditor; }

    void SetNetworkIndex(const std::string& text);
    void SetSendEncryptIndex(const std::string& text);
    void SetRecvEncryptIndex(const std::string& text);
    int GetNetworkIndex() const { return m_NetworkIndex; }
    int GetSendEncryptIndex() const { return m_SendEncryptIndex; }
    int GetRecvEncryptIndex() const { return m_RecvEncryptIndex; }
    // Keys both ciphers of the application connection with the agreed pair.
    void InitAppNetEncryptCode(unsigned int high, unsigned int low);

    void SetBinVerson(const std::string& text) { m_BinVersion = text; }
    std::string GetBinVersion() const { return m_BinVersion; }
    void SetResVersion(const std::string& text) { m_ResVersion = text; }
    std::string GetResVersion() const { return m_ResVersion; }

private:
    std::string m_PersistentDataPath;
    bool m_DebugBuild = false;
    bool m_OrvaneEditor = false;
    int m_NetworkIndex = -1;
    int m_SendEncryptIndex = -1;
    int m_RecvEncryptIndex = -1;
    std::string m_BinVersion;
    std::string m_ResVersion;
};

// Decimal text as the settings carry it: optional sign and digits from the start, stopping at
// the first other character; no number gives 0. Values beyond the type are cut, never UB.
int ParseDecimalInt(const std::string& text);
long long ParseDecimalInt64(const std::string& text);

} // namespace LogicCpp
