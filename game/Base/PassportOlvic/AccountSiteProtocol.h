// The account site's binary exchange: codes, statuses, the fixed texts both ends share, and
// the little-endian writer and bounds-checked reader of its bodies. The simulated site in
// tools/accountsite-sim includes this header, so the two ends cannot drift apart.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Base::PassportOlvic
{
// ---- Commands, replies, statuses ----
constexpr uint16_t kCmdLoginInit = 13001;
constexpr uint16_t kCmdPassportLogin = 13002;
constexpr uint16_t kCmdPassportLoginValidity = 13009;
constexpr uint16_t kCmdCheckCode = 13003;
constexpr uint16_t kReplyLoginInit = 14001;
constexpr uint16_t kReplyPassportLogin = 14002;
constexpr uint16_t kReplyCheckCode = 14003;
constexpr uint16_t kReplyError = 12001;

constexpr uint16_t kStatusInitOk = 20180;
constexpr uint16_t kStatusLoginOk = 20050;
constexpr uint16_t kStatusCheckCodeOk = 20182;
constexpr uint16_t kStatusAccountLocked = 20005;
constexpr uint16_t kStatusWrongCheckCode = 20042;
constexpr uint16_t kStatusWrongPassword = 20001;

constexpr uint16_t kClientCode = 1616;
constexpr uint16_t kLoginCode = 1616;
constexpr size_t kSessionIdLength = 8;
constexpr size_t kInitRequestLength = 49;

// String-table rows of the messages.
constexpr int kStrWrongCheckCode = 10260;
constexpr int kStrWrongPassword = 10261;
constexpr int kStrCheckCodeFailed = 10263;

// ---- Fixed texts ----
// The site's DES key text: it decrypts the session key and closes the first signature.
constexpr const char* kSiteDesKey = "Ov7#kq2P";
constexpr const char* kPasswordSuffix = "@orvane.passport";
constexpr const char* kPasswordDigitPadding = "0";
constexpr const char* kCodeTemplate = "The account site answered {0}.";
constexpr const char* kAccountLockedText = "This account is locked. Please unlock it on the account site.";
// What the screens compare the result message with, exactly: the locked-account text the
// client sets for status 20005 asks them to open a fresh session and sign in again; the blank
// marker is a site's way of saying nothing and is treated like an empty message.
constexpr const char* kRestartMarker = kAccountLockedText;
constexpr const char* kBlankResultMarker = "null";
constexpr const char* kExceptionPrefix = "Cannot reach the account site: ";
constexpr const char* kHttpMethod = "POST";
constexpr const char* kContentType = "application/octet-stream";
// The common-configuration keys of the site's address.
constexpr const char* kSiteUrlDebugKey = "AccountSiteUrlDebug";
constexpr const char* kSiteUrlReleaseKey = "AccountSiteUrl";
// The path the simulated site answers on.
constexpr const char* kSitePath = "/passport/olvic";
// Signatures: MD5 of these filled in with the values listed at each use.
constexpr const char* kSignatureTemplate = "{0}|{1}|{2}|{3}|{4}|{5}";
constexpr const char* kLoginSignatureTemplate = "{0}&{1}&{2}&{3}&{4}&{5}&{6}&{7}&{8}";

// Replies above this size are refused before they are read.
constexpr int64_t kMaxReplyBytes = 1 << 20;

// {N} replaced by values[N]; other text kept.
inline std::string FillTemplate(const std::string& format, const std::vector<std::string>& values)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i)
    {
        size_t close = format.find('}', i);
        if (format[i] == '{' && close != std::string::npos && close > i + 1 && close - i <= 3)
        {
            size_t index = 0;
            bool digits = true;
            for (size_t j = i + 1; j < close; ++j)
            {
                digits = digits && format[j] >= '0' && format[j] <= '9';
                index = index * 10 + static_cast<size_t>(format[j] - '0');
            }
            if (digits && index < values.size())
            {
                out += values[index];
                i = close;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// ---- Bodies ----
class WireWriter
{
public:
    WireWriter& U16(uint16_t value)
    {
        m_Bytes.push_back(static_cast<uint8_t>(value));
        m_Bytes.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }
    WireWriter& U32(uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_Bytes.push_back(static_cast<uint8_t>(value >> shift));
        return *this;
    }
    WireWriter& U8(uint8_t value)
    {
        m_Bytes.push_back(value);
        return *this;
    }
    WireWriter& Raw(const std::string& bytes)
    {
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    WireWriter& Raw(const std::vector<uint8_t>& bytes)
    {
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // A uint16 count and the bytes; longer texts do not fit the field.
    WireWriter& Counted(const std::string& bytes)
    {
        if (bytes.size() > 0xFFFF)
            throw std::length_error("a counted text holds at most 65535 bytes");
        return U16(static_cast<uint16_t>(bytes.size())).Raw(bytes);
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// Every read checks the bytes left first and throws std::out_of_range past the end.
class WireReader
{
public:
    explicit WireReader(const std::vector<uint8_t>& bytes, size_t offset = 0) : m_Bytes(bytes), m_Offset(offset) {}

    uint16_t U16()
    {
        Need(2, "a 16-bit field");
        uint16_t value = static_cast<uint16_t>(m_Bytes[m_Offset] | (m_Bytes[m_Offset + 1] << 8));
        m_Offset += 2;
        return value;
    }
    uint32_t U32()
    {
        Need(4, "a 32-bit field");
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | m_Bytes[m_Offset + static_cast<size_t>(i)];
        m_Offset += 4;
        return value;
    }
    uint8_t U8()
    {
        Need(1, "a byte");
        return m_Bytes[m_Offset++];
    }
    std::string Text(size_t length)
    {
        Need(length, "a text");
        std::string text(m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Offset),
                         m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Offset + length));
        m_Offset += length;
        return text;
    }
    std::vector<uint8_t> Block(size_t length)
    {
        Need(length, "a block");
        std::vector<uint8_t> block(m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Offset),
                                   m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_Offset + length));
        m_Offset += length;
        return block;
    }
    std::string Counted() { return Text(U16()); }
    std::string Rest() { return Text(Left()); }
    size_t Left() const { return m_Bytes.size() - m_Offset; }
    size_t Offset() const { return m_Offset; }

private:
    void Need(size_t count, const char* what) const
    {
        if (count > Left())
            throw std::out_of_range(std::string("the reply ends inside ") + what + " at offset " +
                                    std::to_string(m_Offset));
    }

    const std::vector<uint8_t>& m_Bytes;
    size_t m_Offset;
};
} // namespace Base::PassportOlvic
