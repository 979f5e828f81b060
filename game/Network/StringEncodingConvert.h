// Text at the boundary with the game servers, which speak GB (code page 936) strings, and the
// counted string lists packed inside their messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Network
{
class StringEncodingConvert
{
public:
    // The code-page name handed to iconv; it must match what the game servers speak.
    static constexpr const char* kGbCodePage = "CP936";

    // The text of GB bytes up to the first zero byte (the whole array when there is none).
    static std::string GetUniStr(const uint8_t* bytes, size_t length);
    static std::string GetUniStr(const std::vector<uint8_t>& bytes) { return GetUniStr(bytes.data(), bytes.size()); }
    // A round trip through GB: cut at the first NUL, unrepresentable characters replaced.
    static std::string GetUniStr(const std::string& text);
    // GB bytes of a UTF-8 text, no terminator; characters GB lacks become '?'.
    static std::vector<uint8_t> ConvertToGb(const std::string& text);
    // UTF-8 in, UTF-8 out; ill-formed sequences are replaced.
    static std::string ConvertToUTF8(const std::string& text);
};

class MessageIDCheck
{
public:
    static bool IsStructMsg(int16_t id) { return id > 1000; }
};

class NetStringPacker
{
public:
    void AddStr(const std::string* text);
    void AddStr(const std::string& text) { AddStr(&text); }
    std::string GetStr(size_t index) const;
    size_t GetStringAmount() const { return m_Texts.size(); }
    void Clear();
    void ClearIfNeed();
    bool GetBuf(uint8_t* buffer, size_t bufferLength, size_t& position) const;
    void SetBuf(const uint8_t* buffer, size_t bufferLength, size_t position, size_t length);

private:
    std::vector<std::string> m_Texts;
    bool m_Filled = false;
};

// Classes kept for their names; they carry no behaviour.
class MsgAdditionalInfo
{
};
class MsgSender
{
};
class StructAndBtyesConverter
{
};
} // namespace Network
