#pragma once
// The byte-stream ciphers of the server connections. Both classes build four 256-byte tables
// from two set-up words (multiplier, start, linear, constant) and encipher each byte with the
// entries picked by the low and high byte of a 16-bit stream position; one position per
// direction, so pieces of a stream may be enciphered in any split.
namespace LogicCpp
{

class IEncryptor
{
public:
    virtual void Init() = 0;
    // Lowers the reference count and destroys the cipher; returns the lowered count.
    virtual int Release() = 0;
    virtual void Encrypt(unsigned char* data, int length) = 0;
    virtual void Decrypt(unsigned char* data, int length) = 0;
    virtual void Rencrypt(unsigned char* data, int length) = 0;
    virtual void ChangeCode(unsigned int code) = 0;
    virtual void ChangeCode(const char* code) = 0;
    virtual IEncryptor* Duplicate() = 0;

protected:
    ~IEncryptor() = default;
};

// The tables and positions both cipher classes share.
struct CryptorState
{
    unsigned char t0[256];
    unsigned char t1[256];
    unsigned char t2[256];
    unsigned char t3[256];
    unsigned short encryptPos = 0;
    unsigned short decryptPos = 0;

    // word = {multiplier, start, linear, constant}
    void Build(const unsigned char word1[4], const unsigned char word2[4]);
    void Combine();
    void Encrypt(unsigned char* data, int length);
    void Decrypt(unsigned char* data, int length);
    void ChangeCode(unsigned int code);
};

class CClientCryptor final : public IEncryptor
{
public:
    CClientCryptor(const unsigned char group1[4], const unsigned char group2[4]);

    void Init() override;
    int Release() override;
    void Encrypt(unsigned char* data, int length) override { m_State.Encrypt(data, length); }
    void Decrypt(unsigned char* data, int length) override { m_State.Decrypt(data, length); }
    void Rencrypt(unsigned char* data, int length) override { m_State.Encrypt(data, length); }
    void ChangeCode(unsigned int code) override { m_State.ChangeCode(code); }
    void ChangeCode(const char*) override {}
    IEncryptor* Duplicate() override { return new CClientCryptor(*this); }

    const CryptorState& State() const { return m_State; }

private:
    CClientCryptor(const CClientCryptor&) = default;
    ~CClientCryptor() = default;

    CryptorState m_State;
    unsigned char m_Seed[8]; // group 1 then group 2, each multiplier, start, linear, constant
    int m_RefCount = 1;
};

class CServerCryptor final : public IEncryptor
{
public:
    CServerCryptor(unsigned int code1, unsigned int code2);

    void Init() override;
    int Release() override;
    void Encrypt(unsigned char* data, int length) override { m_State.Encrypt(data, length); }
    void Decrypt(unsigned char* data, int length) override { m_State.Decrypt(data, length); }
    void Rencrypt(unsigned char* data, int length) override { m_State.Encrypt(data, length); }
    void ChangeCode(unsigned int code) override { m_State.ChangeCode(code); }
    void ChangeCode(const char*) override {}
    IEncryptor* Duplicate() override { return new CServerCryptor(*this); }

    const CryptorState& State() const { return m_State; }
    unsigned int Code1() const { return m_Code1; }
    unsigned int Code2() const { return m_Code2; }

private:
    CServerCryptor(const CServerCryptor&) = default;
    ~CServerCryptor() = default;

    CryptorState m_State;
    unsigned int m_Code1;
    unsigned int m_Code2;
    // The codes as first given, kept beside the working ones as the cryptor's record holds them.
    [[maybe_unused]] unsigned int m_Code1Copy;
    [[maybe_unused]] unsigned int m_Code2Copy;
    int m_RefCount = 1;
};

// Note the order: each group's three coefficients come before its start value.
IEncryptor* CreateCryptor(unsigned char m1, unsigned char l1, unsigned char c1, unsigned char s1, unsigned char m2,
                          unsigned char l2, unsigned char c2, unsigned char s2);
IEncryptor* CreateServeCryptor(unsigned int code1, unsigned int code2);
// The cipher of the first bytes after a connect, from the seed in the wire settings.
IEncryptor* CreateDefaultCryptor();

} // namespace LogicCpp
