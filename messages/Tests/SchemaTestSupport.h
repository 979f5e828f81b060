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

using Builder = std::function<std::unique_ptr<google::protobuf::MessageLite>()>;

// A builder that fills a new T the way a sender would.
template<class T>
Builder Make(std::function<void(T&)> fill)
{
    return [fill]
    {
        auto message = std::make_unique<T>();
        fill(*message);
        return std::unique_ptr<google::protobuf::MessageLite>(std::move(message));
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
