#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct PathPair
{
    std::string a;
    std::string b;
    std::string expected;
};

TEST(PathNameUtility, AppendPathName)
{
    const PathPair cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
        {"", "b", "b"},      {"a", "", "a"},    {"/", "/", "/"},    {"a//", "//b", "a///b"},
    };
    for (const PathPair& c : cases)
        EXPECT_EQ(AppendPathName(c.a, c.b), c.expected) << c.a << " + " << c.b;
    EXPECT_EQ(AppendPathNameExtension("dir/file", "txt"), "dir/file.txt");
    EXPECT_EQ(AppendPathNameExtension("dir/file", ""), "dir/file");
}

TEST(PathNameUtility, Extensions)
{
    struct Case
    {
        std::string path;
        std::string extension;
        std::string withoutExtension;
    };
    const Case cases[] = {
        {"dir.old/file", "", "dir.old/file"},
        {"dir/.hidden", "hidden", "dir/"},
        {"dir/name.tar.gz", "gz", "dir/name.tar"},
        {"file.", "", "file"},
        {"noext", "", "noext"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetPathNameExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(DeletePathNameExtension(c.path), c.withoutExtension) << c.path;
    }
}

TEST(PathNameUtility, Components)
{
    struct Case
    {
        std::string path;
        std::string last;
        std::string withoutFirst;
        std::string parent;
    };
    const Case cases[] = {
        {"a/b/c", "c", "b/c", "a/b"},  {"a/b/", "", "b/", "a"}, {"a//b", "b", "/b", "a"}, {"/abc", "abc", "abc", "/"},
        {"//abc", "abc", "/abc", "/"}, {"abc", "abc", "", ""},  {"///", "", "//", ""},    {"", "", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetLastPathNameComponent(c.path), c.last) << c.path;
        EXPECT_EQ(DeleteFirstPathNameComponent(c.path), c.withoutFirst) << c.path;
        EXPECT_EQ(DeleteLastPathNameComponent(c.path), c.parent) << c.path;
        EXPECT_EQ(DeleteLastPathNameComponentWithAnySlash(c.path), c.parent) << c.path;
    }
    const char text[] = "x/y/zz";
    EXPECT_EQ(GetLastPathNameComponent(text, 6), text + 4);
    EXPECT_EQ(GetLastPathNameComponent(text, 3), text + 2); // only the given length counts
}

TEST(PathNameUtility, SeparatedComponents)
{
    const char* text = "/a//b/";
    EXPECT_EQ(FindSeparatedPathComponents(text, std::strlen(text), '/'), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(FindSeparatedPathComponents("a.b", 3, '.'), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(FindSeparatedPathComponents("", 0, '/').empty());
}

TEST(PathNameUtility, StandardizeAndConvertSeparators)
{
    EXPECT_EQ(StandardizePathName("/abc"), "abc");
    EXPECT_EQ(StandardizePathName("//abc"), "//abc");
    EXPECT_EQ(StandardizePathName("/"), "/");
    EXPECT_EQ(StandardizePathName("abc"), "abc");

    std::string path = "a\\b\\\\c";
    ConvertSeparatorsToOrvane(path);
    EXPECT_EQ(path, "a/b//c");
    char text[] = "\\x\\";
    ConvertSeparatorsToOrvane(text);
    EXPECT_STREQ(text, "/x/");
}

TEST(PathNameUtility, SkipPathPrefix)
{
    struct Case
    {
        const char* path;
        const char* prefix;
        bool onlyAtStart;
        size_t expectedOffset;
    };
    const Case cases[] = {
        {"Data//file", "Data", true, 6}, {"xData/file", "Data", true, 0}, {"xData/file", "Data", false, 6},
        {"abc", "zz", false, 0},         {"a/a/b", "a/", false, 2},
    };
    for (const Case& c : cases)
    {
        const char* result = SkipPathPrefix(c.path, c.prefix, std::strlen(c.prefix), c.onlyAtStart);
        EXPECT_EQ(static_cast<size_t>(result - c.path), c.expectedOffset) << c.path << " / " << c.prefix;
    }
    // Only the first prefixLength characters of the prefix count.
    EXPECT_STREQ(SkipPathPrefix("Dat/x", "DataXYZ", 3, true), "x");
    // A length beyond the prefix's own text never skips past the end of a short path.
    const char* shortPath = "ab";
    EXPECT_EQ(SkipPathPrefix(shortPath, "ab", 10, true), shortPath + 2);
    const char* empty = "";
    EXPECT_EQ(SkipPathPrefix(empty, "", 8, true), empty);
    EXPECT_EQ(SkipPathPrefix(shortPath, "abc", 3, true), shortPath); // the path ends first
}

TEST(PathNameUtility, StartsWithPath)
{
    struct Case
    {
        std::string path;
        std::string prefix;
        bool expected;
    };
    const Case cases[] = {
        {"Assets/Foo", "assets", true}, {"AssetsFoo", "Assets", false},  {"Assets/", "Assets", true},
        {"Assets", "Assets", true},     {"Assets/Foo", "Assets/", true}, {"Asset", "Assets", false},
        {"anything", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartsWithPath(c.path, c.prefix), c.expected) << c.path << " / " << c.prefix;
}
} // namespace
