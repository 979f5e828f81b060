/*
 * Covers the delivery rules of NotificationCenter and the value type that carries a notification's
 * payload. Each centre test makes its own local centre, so nothing reaches the default one.
 * Observers and senders are told apart by address, and plain local ints serve for both. The
 * PlatformValue tests check dictionary order, conversions, descriptions and equality.
 */
#include "Platform/Application/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(NotificationCenter, PostRunsMatchingObserversSynchronouslyInOrder)
{
    NotificationCenter center;
    std::vector<std::string> calls;
    int senderA = 0, senderB = 0, observer1 = 0, observer2 = 0;
    // A null sender in the registration accepts posts from any sender.
    center.AddObserver(&observer1, "n", nullptr,
                       [&](const Notification& n) { calls.push_back("any:" + n.userInfo.AsText()); });
    center.AddObserver(&observer2, "n", &senderA, [&](const Notification&) { calls.push_back("fromA"); });
    center.AddObserver(&observer2, "other", nullptr, [&](const Notification&) { calls.push_back("other"); });
    // Comes from senderB, so the registration that asked for senderA stays silent.
    center.Post("n", &senderB, PlatformValue("x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"any:x"}));
    center.Post("n", &senderA);
    // The second post has no payload, so its userInfo reads as empty text and leaves "any:". Both
    // observers run, in the order they were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"any:x", "any:", "fromA"}));
}

TEST(NotificationCenter, ObserverRemovedDuringPostIsNotCalled)
{
    NotificationCenter center;
    int first = 0, second = 0;
    int calls = 0;
    // Removes the second observer while the post is under way. A post that walked a plain copy of
    // the list would still call it, perhaps after its owner is gone.
    center.AddObserver(&first, "n", nullptr, [&](const Notification&) { center.RemoveObserver(&second); });
    center.AddObserver(&second, "n", nullptr, [&](const Notification&) { ++calls; });
    center.Post("n", nullptr);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(center.ObserverCount(), 1u);
}

TEST(NotificationCenter, RemoveByNameKeepsTheObserversOtherNames)
{
    NotificationCenter center;
    int observer = 0;
    int calls = 0;
    center.AddObserver(&observer, "a", nullptr, [&](const Notification&) { ++calls; });
    center.AddObserver(&observer, "b", nullptr, [&](const Notification&) { ++calls; });
    // The name limits the removal to one registration; "b" stays and gives the single call counted
    // below.
    center.RemoveObserver(&observer, "a");
    center.Post("a", nullptr);
    center.Post("b", nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(PlatformValue, DictionariesKeepOrderAndReplaceInPlace)
{
    PlatformValue value;
    // The first Set turns the null value into a dictionary.
    value.Set("url", "orvane://x");
    value.Set("annotation", 3);
    value.Set("url", "orvane://y");
    ASSERT_EQ(value.AsDictionary().size(), 2u);
    // "url" keeps its first place although its value was replaced after "annotation" was added.
    EXPECT_EQ(value.AsDictionary()[0].first, "url");
    EXPECT_EQ(value.Find("url")->AsText(), "orvane://y");
    EXPECT_EQ(value.Find("annotation")->AsInt(), 3);
    EXPECT_EQ(value.Find("missing"), nullptr);
    // AsText does not format numbers; PlatformValueDescription does.
    EXPECT_EQ(PlatformValue(7).AsText(), "");
    EXPECT_EQ(PlatformValue::Bytes({1, 2}).AsText(), std::string("\x01\x02"));
    // The same byte as data and as text differs in kind, so the two are not equal.
    EXPECT_NE(PlatformValue::Bytes({1}), PlatformValue(std::string("\x01")));
}

TEST(PlatformValue, DescriptionsAndNumberTypes)
{
    // Text comes out as it is, without quotes or escapes, a null gives nothing, and bytes are
    // printed as hex in groups of four, so five bytes give "<0a1b2c3d ff>".
    const struct
    {
        PlatformValue value;
        const char* text;
    } cases[] = {
        {PlatformValue("as is \"\\"), "as is \"\\"},
        {PlatformValue(int64_t{-5000000000}), "-5000000000"},
        {PlatformValue(true), "1"},
        {PlatformValue(2.5), "2.5"},
        {PlatformValue(0.1), "0.1"},
        {PlatformValue(1e21), "1e+21"},
        {PlatformValue::Float(0.5f), "0.5"},
        {PlatformValue::Bytes({0x0a, 0x1b, 0x2c, 0x3d, 0xff}), "<0a1b2c3d ff>"},
        {PlatformValue(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformValueDescription(c.value), c.text) << c.text;

    // A plain integer carries the code "q", Int32 carries "i", Number keeps the code it is given,
    // and a value that is no number has an empty one.
    EXPECT_STREQ(PlatformValue(3).NumberType(), "q");
    EXPECT_STREQ(PlatformValue::Int32(3).NumberType(), "i");
    EXPECT_STREQ(PlatformValue::Number(3, "Qs").NumberType(), "Qs");
    EXPECT_STREQ(PlatformValue("3").NumberType(), "");
    EXPECT_NE(PlatformValue::Int32(3), PlatformValue(3)) << "the type code is part of the value";
    EXPECT_EQ(PlatformValue::Int32(3).AsInt(), 3);
    EXPECT_EQ(PlatformValue::Date(12.5).AsDate(), 12.5);
    EXPECT_EQ(PlatformValue::Date(12.5).AsReal(), 0.0) << "a date is not a number";
}
