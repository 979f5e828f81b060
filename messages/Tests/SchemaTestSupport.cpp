#include "messages/Tests/SchemaTestSupport.h"

#include <google/protobuf/message_lite.h>
#include <google/protobuf/stubs/logging.h>

#include <cctype>

namespace SchemaTest
{
namespace
{
// Many cases parse incomplete messages on purpose; the runtime's log line for each is noise.
const bool s_quietRuntime = []
{
    google::protobuf::SetLogHandler(nullptr);
    return true;
}();
} // namespace

std::string Bytes(const char* hex)
{
    std::string out;
    int nibbles = 0;
    unsigned value = 0;
    for (const char* p = hex; *p; ++p)
    {
        const char c = *p;
        if (c == ' ')
            continue;
        EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << "bad hex string " << hex;
        value = value * 16 + unsigned(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        if (++nibbles == 2)
        {
            out.push_back(char(value));
            nibbles = 0;
            value = 0;
        }
    }
    EXPECT_EQ(nibbles, 0) << "odd hex string " << hex;
    return out;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes)
    {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

void PrintTo(const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string GoldenCaseName(const ::testing::TestParamInfo<GoldenCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name + "_" + std::to_string(info.index);
}

TEST_P(GoldenBytes, EncodesParsesAndChecksRequiredFields)
{
    const GoldenCase& c = GetParam();
    const std::unique_ptr<google::protobuf::MessageLite> built = c.build();
    const std::string expected = Bytes(c.bytes);

    EXPECT_EQ(Hex(built->SerializePartialAsString()), Hex(expected));
    EXPECT_EQ(built->IsInitialized(), c.initialized);

    std::unique_ptr<google::protobuf::MessageLite> parsed(built->New());
    ASSERT_TRUE(parsed->ParsePartialFromString(expected));
    EXPECT_EQ(Hex(parsed->SerializePartialAsString()), Hex(expected));
    EXPECT_EQ(parsed->IsInitialized(), c.initialized);
    // The full parse refuses exactly the messages whose required fields are missing.
    std::unique_ptr<google::protobuf::MessageLite> strict(built->New());
    EXPECT_EQ(strict->ParseFromString(expected), c.initialized);
}
} // namespace SchemaTest
