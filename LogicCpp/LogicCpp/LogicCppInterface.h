#pragma once
// The entry points of the native logic library, with plain C names and types. The behaviours
// call them on the main thread; each returns before they go on.
#ifdef __cplusplus
extern "C"
{
#endif

    void AppStart(void);
    void AppStart2(void);
    void OnConnectToAppServer(void);
    void Update(float deltaTime);
    void AppPause(void);
    void AppDestory(void);

    void SendReqToCpp(short id, unsigned char* data, short length);
    int GetReqBufSize(void);
    void GetReqFromCpp(unsigned char* buffer);

    int CreateNetWork(bool unused, bool sign, bool keep);
    int GetSendNetMsgSize(int index);
    void GetSendNetBuf(int index, unsigned char* buffer);
    int GetSendNetMsgSize_ConnMsg(int index);
    void GetSendNetBuf_ConnMsg(int index, unsigned char* buffer);
    bool HadRegNetMsgHandler(int index, short id);
    void HandleNetMsg(int index, short id, unsigned char* data, short bufferLength, short payloadLength);
    int BackupNetMsg(int index);
    void SendBackupNetMsg(int index);
    void ClearBackupNetMsg(int index);
    void SendArrayData(int index, short id, unsigned char* data, short length);

    int GetEncryptorIndex(void);
    int CreateEncryptor(int index, unsigned int code1, unsigned int code2);
    void ReleaseEncryptor(int index);
    void Encrypt(int index, unsigned char* data, int length);
    void Decrypt(int index, unsigned char* data, int length);
    void ChangeEncryptorCode(int index, unsigned int code);

    int GetInfoReq(unsigned char* request, short length);
    void GetInfoReturn(unsigned char* buffer);

#ifdef __cplusplus
}
#endif
