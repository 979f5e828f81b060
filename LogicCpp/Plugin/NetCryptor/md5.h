#pragma once
// MD5 (RFC 1321) over OpenSSL's digest; signs the frames of signing connections.
struct evp_md_ctx_st;

namespace LogicCpp
{

class MD5
{
public:
    MD5();
    ~MD5();
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;

    // Resets, digests the whole input and returns the 16 raw digest bytes, which stay valid
    // until the next call on this object.
    const unsigned char* GetMd5(const unsigned char* data, unsigned int length);

    void update(const unsigned char* data, unsigned int length);
    // Ends the digest; does nothing on a finalized object.
    void finalize();
    const unsigned char* digest() const { return m_Digest; }

private:
    void reset();

    bool m_Finalized = false;
    evp_md_ctx_st* m_Context = nullptr;
    unsigned char m_Digest[16] = {};
};

} // namespace LogicCpp
