#include "Platform/Application/BundleFacts.h"

#include "Platform/AppFolders/AppFolders.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

namespace
{
bool KindOfElement(std::string_view name, BundleFacts::Kind& kind)
{
    static const struct
    {
        const char* name;
        BundleFacts::Kind kind;
    } kKinds[] = {
        {"string", BundleFacts::Kind::String},   {"integer", BundleFacts::Kind::Integer},
        {"real", BundleFacts::Kind::Real},       {"true", BundleFacts::Kind::Boolean},
        {"false", BundleFacts::Kind::Boolean},   {"date", BundleFacts::Kind::Date},
        {"data", BundleFacts::Kind::Data},       {"array", BundleFacts::Kind::Array},
        {"dict", BundleFacts::Kind::Dictionary},
    };
    for (const auto& entry : kKinds)
    {
        if (name == entry.name)
        {
            kind = entry.kind;
            return true;
        }
    }
    return false;
}

bool IsScalar(BundleFacts::Kind kind)
{
    return kind != BundleFacts::Kind::Array && kind != BundleFacts::Kind::Dictionary;
}

std::string ScalarText(pugi::xml_node element, BundleFacts::Kind kind)
{
    if (kind == BundleFacts::Kind::Boolean)
        return std::string(element.name());
    return std::string(element.child_value());
}

bool Fail(std::string* error, std::string message)
{
    if (error != nullptr)
        *error = std::move(message);
    return false;
}

// A leading decimal number of the text, as the platform's intValue reads it; false when none.
bool LeadingNumber(const std::string& text, double& number)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    number = std::strtod(begin, &end);
    return end != begin;
}
} // namespace

struct BundleFactsReader
{
    static bool ReadDictionary(pugi::xml_node dict, int depth, BundleFacts& out, std::string* error)
    {
        using Kind = BundleFacts::Kind;
        if (depth > BundleFacts::kMaxDepth)
            return Fail(error, "Info.plist: dictionaries nested deeper than " + std::to_string(BundleFacts::kMaxDepth));
        std::map<std::string, BundleFacts::Value> values;
        for (pugi::xml_node key = dict.first_child(); key; key = key.next_sibling())
        {
            if (key.type() != pugi::node_element)
                continue;
            if (std::string_view(key.name()) != "key")
                return Fail(error, std::string("Info.plist: expected <key>, found <") + key.name() + ">");
            pugi::xml_node element = key.next_sibling();
            while (element && element.type() != pugi::node_element)
                element = element.next_sibling();
            BundleFacts::Value value;
            if (!element || !KindOfElement(element.name(), value.kind))
                return Fail(error, std::string("Info.plist: key \"") + key.child_value() + "\" has no value");
            if (IsScalar(value.kind))
                value.text = ScalarText(element, value.kind);
            else if (value.kind == Kind::Array)
            {
                for (pugi::xml_node item = element.first_child(); item; item = item.next_sibling())
                {
                    Kind itemKind;
                    if (item.type() == pugi::node_element && KindOfElement(item.name(), itemKind) && IsScalar(itemKind))
                        value.items.push_back(ScalarText(item, itemKind));
                }
            }
            else
            {
                auto nested = std::make_shared<BundleFacts>();
                if (!ReadDictionary(element, depth + 1, *nested, error))
                    return false;
                value.dictionary = std::move(nested);
            }
            // A repeated key keeps its last value, as a dictionary built in order would.
            values[key.child_value()] = std::move(value);
            key = element;
        }
        out.m_Values = std::move(values);
        return true;
    }
};

bool BundleFacts::Parse(std::string_view document, std::string* error)
{
    m_Values.clear();
    if (document.size() > kMaxFileSize)
        return Fail(error, "Info.plist is larger than " + std::to_string(kMaxFileSize) + " bytes");

    pugi::xml_document xml;
    // pugixml expands only the predefined entities and never loads external ones.
    const pugi::xml_parse_result parsed = xml.load_buffer(document.data(), document.size(), pugi::parse_default);
    if (!parsed)
        return Fail(error, std::string("Info.plist is not well-formed XML: ") + parsed.description() + " at offset " +
                               std::to_string(parsed.offset));

    const pugi::xml_node plist = xml.child("plist");
    if (!plist)
        return Fail(error, "Info.plist has no <plist> element");
    const pugi::xml_node dict = plist.child("dict");
    if (!dict)
        return Fail(error, "Info.plist has no top-level <dict>");
    return BundleFactsReader::ReadDictionary(dict, 1, *this, error);
}

bool BundleFacts::Load(const std::string& path, std::string* error)
{
    m_Values.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail(error, "cannot open " + path);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return Fail(error, "cannot read " + path);
    if (static_cast<unsigned long long>(size) > kMaxFileSize)
        return Fail(error, path + " is larger than " + std::to_string(kMaxFileSize) + " bytes");
    std::string contents(static_cast<size_t>(size), '\0');
    in.seekg(0, std::ios::beg);
    if (!in.read(contents.data(), size))
        return Fail(error, "cannot read " + path);
    if (!Parse(contents, error))
        return false;
    return true;
}

const BundleFacts::Value* BundleFacts::Find(const std::string& key) const
{
    const auto found = m_Values.find(key);
    return found == m_Values.end() ? nullptr : &found->second;
}

std::string BundleFacts::GetString(const std::string& key, const std::string& fallback) const
{
    const Value* value = Find(key);
    if (value == nullptr || !IsScalar(value->kind))
        return fallback;
    return value->text;
}

bool BundleFacts::GetBool(const std::string& key, bool fallback) const
{
    const Value* value = Find(key);
    if (value == nullptr || !IsScalar(value->kind))
        return fallback;
    const std::string& text = value->text;
    if (text.empty())
        return false;
    const char first = text[0];
    if (first == 'Y' || first == 'y' || first == 'T' || first == 't')
        return true;
    double number = 0;
    return LeadingNumber(text, number) && number != 0;
}

int BundleFacts::GetInt(const std::string& key, int fallback) const
{
    const Value* value = Find(key);
    if (value == nullptr || !IsScalar(value->kind))
        return fallback;
    if (value->kind == Kind::Boolean)
        return value->text == "true" ? 1 : 0;
    double number = 0;
    if (!LeadingNumber(value->text, number) || !(number > -2147483648.0 && number < 2147483648.0))
        return fallback;
    return static_cast<int>(number);
}

const BundleFacts* BundleFacts::GetDictionary(const std::string& key) const
{
    const Value* value = Find(key);
    return value != nullptr ? value->dictionary.get() : nullptr;
}

std::vector<std::string> BundleFacts::GetStringList(const std::string& key) const
{
    const Value* value = Find(key);
    if (value == nullptr || value->kind == Kind::Dictionary)
        return {};
    if (value->kind == Kind::Array)
        return value->items;
    return {value->text};
}

namespace
{
struct MainFacts
{
    std::mutex mutex;
    std::unique_ptr<BundleFacts> facts;
};

MainFacts& GetMainFacts()
{
    static MainFacts main;
    return main;
}
} // namespace

const BundleFacts& GetMainBundleFacts()
{
    MainFacts& main = GetMainFacts();
    std::lock_guard<std::mutex> lock(main.mutex);
    if (main.facts == nullptr)
    {
        main.facts = std::make_unique<BundleFacts>();
        const char* bundle = OrvaneApplicationDir();
        // A bundle without an Info.plist simply states nothing; only a broken one is reported.
        if (bundle != nullptr && std::filesystem::exists(std::string(bundle) + "/Info.plist"))
        {
            std::string error;
            if (!main.facts->Load(std::string(bundle) + "/Info.plist", &error))
                std::fprintf(stderr, "Bundle facts: %s; the bundle's settings are empty\n", error.c_str());
        }
    }
    return *main.facts;
}

void ResetMainBundleFacts()
{
    MainFacts& main = GetMainFacts();
    std::lock_guard<std::mutex> lock(main.mutex);
    main.facts.reset();
}
