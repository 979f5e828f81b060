#pragma once
// The operation records of the struct-message patch rules, one per kind, each starting with
// its kind, and the parsers that build them from a section's keys. Positions and lengths are
// signed 16-bit byte offsets into the payload; numbers are read strictly (see SaftyAtoi).
#include <map>
#include <memory>
#include <string>

namespace LogicCpp
{

enum StOperKind : int
{
    kStOperInsert = 0,
    kStOperDelete = 1,
    kStOperCopy = 2,
    kStOperLoop = 3,
    kStOperGetValue = 4,
};

struct IStOperInfo
{
    explicit IStOperInfo(int kind) : type(kind) {}
    virtual ~IStOperInfo() = default;
    int type;
};

struct StInsertInfo final : IStOperInfo
{
    StInsertInfo() : IStOperInfo(kStOperInsert) {}
    short beginIndex = 0;
    short len = 0;
    int value = 0; // little-endian, at most four bytes of it
};

struct StDelInfo final : IStOperInfo
{
    StDelInfo() : IStOperInfo(kStOperDelete) {}
    short beginIndex = 0;
    short len = 0;
};

struct StCopyInfo final : IStOperInfo
{
    StCopyInfo() : IStOperInfo(kStOperCopy) {}
    short fromIndex = 0;
    short toIndex = 0;
    short len = 0;
};

// Only inside a loop, for its entry count.
struct StGetValueInfo final : IStOperInfo
{
    StGetValueInfo() : IStOperInfo(kStOperGetValue) {}
    short beginIndex = 0;
    short len = 0;
};

// The inner operation once per entry, the entry count read from the payload.
struct STForInfo final : IStOperInfo
{
    STForInfo() : IStOperInfo(kStOperLoop) {}
    short beginIndex = 0;
    short step = 0;
    StGetValueInfo count;
    std::unique_ptr<IStOperInfo> inner; // an insert, delete or copy; none: the loop does nothing
};

using StOperKeys = std::map<std::string, std::string>;

// Strict number reading: "0x" + hex digits or decimal digits only; anything else is 0.
unsigned int SaftyAtoi(const std::string& text);

// The records from a section's keys, with or without the "sub" prefix of a loop's inner one.
std::unique_ptr<StInsertInfo> ParseInsertOper(const StOperKeys& keys, const std::string& prefix);
std::unique_ptr<StDelInfo> ParseDelOper(const StOperKeys& keys, const std::string& prefix);
std::unique_ptr<StCopyInfo> ParseCopyOper(const StOperKeys& keys, const std::string& prefix);
// A loop from the keys: count position and length, step, and the inner operation when
// "subtype" names one of the three simple kinds.
std::unique_ptr<STForInfo> ParseForOper(const StOperKeys& keys);

} // namespace LogicCpp
