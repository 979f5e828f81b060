// GoogleTest's template instances that nearly every test unit makes (printing and comparing the
// common value types), made once; see StdInstances.h for why this is only in a header whose code
// is compiled into an object of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

// A plain TEST has testing::Test as its fixture, so its registration looks up the suite set-up and
// tear-down functions through this instance; a TEST_F fixture resolves through an instance of its
// own type.
template struct testing::internal::SuiteApiResolver<testing::Test>;

// The template argument is deduced from the parameter, so each line covers exactly one type; an
// unlisted type still prints, through an instance made in the unit that uses it.
template std::string testing::PrintToString(const int&);
template std::string testing::PrintToString(const unsigned int&);
template std::string testing::PrintToString(const long&);
template std::string testing::PrintToString(const unsigned long&);
template std::string testing::PrintToString(const bool&);
template std::string testing::PrintToString(const float&);
template std::string testing::PrintToString(const double&);
template std::string testing::PrintToString(const std::string&);
template std::string testing::PrintToString(const std::nullptr_t&);

// EXPECT_EQ passes the two expression texts, then the two values, and both value types are
// template arguments. Order therefore matters: where size_t is unsigned long, EXPECT_EQ(v.size(),
// 3u) uses the unsigned long, unsigned int instance below, while EXPECT_EQ(3u, v.size()) needs
// another one that is not listed.
template testing::AssertionResult testing::internal::CmpHelperEQ(const char*, const char*, const int&, const int&);
template testing::AssertionResult testing::internal::CmpHelperEQ(const char*, const char*, const unsigned int&, const unsigned int&);
template testing::AssertionResult testing::internal::CmpHelperEQ(const char*, const char*, const unsigned long&, const unsigned long&);
template testing::AssertionResult testing::internal::CmpHelperEQ(const char*, const char*, const unsigned long&, const unsigned int&);
template testing::AssertionResult testing::internal::CmpHelperEQ(const char*, const char*, const unsigned long&, const int&);
template testing::AssertionResult testing::internal::CmpHelperEQ(const char*, const char*, const long&, const long&);
template testing::AssertionResult testing::internal::CmpHelperEQ(const char*, const char*, const bool&, const bool&);
template testing::AssertionResult testing::internal::CmpHelperEQ(const char*, const char*, const float&, const float&);
template testing::AssertionResult testing::internal::CmpHelperEQ(const char*, const char*, const std::string&, const std::string&);
// This serves a const char* variable. A string literal deduces an array type such as char[4]
// instead, so each literal length makes its own instance.
template testing::AssertionResult testing::internal::CmpHelperEQ(const char*, const char*, const std::string&, const char* const&);
// Reached when a comparison such as EXPECT_LT fails; the last argument is the operator's text, "<"
// for instance, which goes between the two expressions in the message.
template testing::AssertionResult testing::internal::CmpHelperOpFailure(const char*, const char*, const int&, const int&, const char*);
template testing::AssertionResult testing::internal::CmpHelperOpFailure(const char*, const char*, const unsigned long&, const unsigned long&, const char*);
template testing::AssertionResult testing::internal::CmpHelperOpFailure(const char*, const char*, const unsigned long&, const unsigned int&, const char*);
template testing::AssertionResult testing::internal::CmpHelperOpFailure(const char*, const char*, const unsigned long&, const int&, const char*);
template testing::AssertionResult testing::internal::CmpHelperOpFailure(const char*, const char*, const float&, const float&, const char*);
// Behind EXPECT_FLOAT_EQ and EXPECT_DOUBLE_EQ, which accept values a few representable steps apart
// and treat NaN as unequal to everything.
template testing::AssertionResult testing::internal::CmpHelperFloatingPointEQ<float>(const char*, const char*, float, float);
template testing::AssertionResult testing::internal::CmpHelperFloatingPointEQ<double>(const char*, const char*, double, double);

// Text streamed into an AssertionResult, as in AssertionFailure() << name, uses these two; text
// streamed after an EXPECT macro goes into a Message, which the three below serve.
template testing::AssertionResult& testing::AssertionResult::operator<<(const char* const&);
template testing::AssertionResult& testing::AssertionResult::operator<<(const std::string&);
template testing::Message& testing::Message::operator<<(const std::string&);
template testing::Message& testing::Message::operator<<(const int&);
template testing::Message& testing::Message::operator<<(const unsigned long&);
