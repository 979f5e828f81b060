// Helpers of the schema tests. The expected bytes of the tests are worked out by hand from the
// field tables (tag = number << 3 | wire type, varints, lengths), so a wrong field number, type,
// label or enum range in a .proto shows up as a byte or initialisation mismatch.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace google::protobuf
{
class MessageLite;
}

namespace SchemaTest
{
// "0A 01 61" -> the three bytes. Spaces are ignored.
std::string Bytes(const char* hex);
// The bytes as upper-case hex pairs separated by spaces, so a mismatch reads like the tables.
std::string Hex(const std::string& bytes);

// Makes the message a case encodes. A plain function: a table of some hundred cases over as
// many message types must not instantiate a std::function (and its managers) per case.
using Builder = std::unique_ptr<google::protobuf::MessageLite> (*)();

// A builder that fills a new T the way a sender would. `fill` is a lambda without captures,
// which C++20 lets the builder construct again where it runs.
template<class T, class Fill>
Builder Make(Fill)
{
    return []
    {
        T* message = new T;
        Fill{}(*message);
        return std::unique_ptr<google::protobuf::MessageLite>(message);
    };
}

// The message a sender fills encodes to exactly `bytes` (worked out by hand from the field
// tables), and the bytes parse back into a message that encodes the same way and is (or is
// not) initialised.
struct GoldenCase
{
    const char* name;
    Builder build;
    const char* bytes;
    bool initialized;
};

void PrintTo(const GoldenCase& c, std::ostream* os);

class GoldenBytes : public ::testing::TestWithParam<GoldenCase>
{
};

std::string GoldenCaseName(const ::testing::TestParamInfo<GoldenCase>& info);

// Parses bytes another writer produced; the parse itself must succeed.
template<class T>
T Parse(const char* hex, bool expectInitialized = true)
{
    T message;
    EXPECT_TRUE(message.ParsePartialFromString(Bytes(hex))) << hex;
    EXPECT_EQ(message.IsInitialized(), expectInitialized) << hex;
    return message;
}
} // namespace SchemaTest
