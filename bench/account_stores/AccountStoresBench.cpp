// Writing and reading the account stores' files: the game's XML tags (as the stores use them)
// against pugixml building, printing, parsing and walking the same documents.
#include "game/XMLParse/XML.h"
#include "game/XMLParse/XMLTag.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Fields = std::vector<std::pair<std::string, std::string>>;
// One document: the root's name, then per element its name and its children's names and texts;
// a trailing list of plain children of the root.
struct Document
{
    std::string root;
    std::vector<std::pair<std::string, Fields>> elements;
    Fields tail;
};

Document LoginFile()
{
    Document doc{"PassportRecord", {}, {{"LastLogTime0", "1750000019"}, {"LastLogTime1", "1749990000"}}};
    for (int i = 0; i < 20; ++i)
        doc.elements.push_back({"Record",
                                {{"LoginIp", "10.20.30." + std::to_string(i)},
                                 {"ServerName", "Dawn Harbour " + std::to_string(i % 3)},
                                 {"CheckTime", std::to_string(1750000000 + i)},
                                 {"LoginDevice", std::to_string(i % 3)},
                                 {"Location", "Coastal Province"},
                                 {"DeviceModel", "Phone Model X" + std::to_string(i)},
                                 {"Channel", std::to_string(i % 2)}}});
    return doc;
}

Document PassportCache()
{
    Document doc{"PassportCache", {}, {}};
    doc.tail = {};
    for (int i = 0; i < 10; ++i)
    {
        const std::string name = "passport" + std::to_string(i);
        std::string hex = "0a" + std::string(1, "0123456789abcdef"[name.size() >> 4]) +
                          std::string(1, "0123456789abcdef"[name.size() & 15]);
        for (unsigned char c : name)
            hex += {"0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
        hex += "10011801";
        // The cache names its elements by position; pugixml refuses names that start with a digit,
        // so both sides read "p0", "p1", ... here.
        doc.elements.push_back({"p" + std::to_string(i), {{"Length", std::to_string(hex.size() / 2)}, {"Data", hex}}});
    }
    return doc;
}

std::string OursWrite(const Document& doc)
{
    // As the stores build their files: a root on the stack, every tag added through AddChild.
    XMLParse::XMLTag root(doc.root);
    if (doc.root == "PassportCache")
        root.AddChild("Count", std::to_string(doc.elements.size()));
    for (const auto& [name, fields] : doc.elements)
    {
        const XMLParse::XMLTagPtr element = root.AddChild(name);
        for (const auto& [child, text] : fields)
            element->AddChild(child, text);
    }
    for (const auto& [child, text] : doc.tail)
        root.AddChild(child, text);
    return root.ToString();
}

std::string PugiWrite(const Document& doc)
{
    pugi::xml_document xml;
    pugi::xml_node root = xml.append_child(doc.root.c_str());
    if (doc.root == "PassportCache")
        root.append_child("Count").text().set(std::to_string(doc.elements.size()).c_str());
    for (const auto& [name, fields] : doc.elements)
    {
        pugi::xml_node element = root.append_child(name.c_str());
        for (const auto& [child, text] : fields)
            element.append_child(child.c_str()).text().set(text.c_str());
    }
    for (const auto& [child, text] : doc.tail)
        root.append_child(child.c_str()).text().set(text.c_str());
    struct Writer : pugi::xml_writer
    {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } writer;
    xml.save(writer, "\t", pugi::format_indent | pugi::format_no_declaration);
    return std::move(writer.out);
}

// Reading as the stores do: every element's children by name, their texts kept.
size_t OursRead(const std::string& text)
{
    const XMLParse::XMLTagPtr root = XMLParse::XML::parseAsXML(text);
    size_t bytes = 0;
    for (const XMLParse::XMLTagPtr& element : root->children)
    {
        bytes += element->content.size();
        for (const XMLParse::XMLTagPtr& child : element->children)
            bytes += child->content.size();
    }
    return bytes;
}

size_t PugiRead(const std::string& text)
{
    pugi::xml_document xml;
    xml.load_buffer(text.data(), text.size());
    size_t bytes = 0;
    for (pugi::xml_node element : xml.first_child().children())
    {
        bytes += std::string(element.text().get()).size();
        for (pugi::xml_node child : element.children())
            if (child.type() == pugi::node_element)
                bytes += std::string(child.text().get()).size();
    }
    return bytes;
}

void RunWrite(benchmark::State& state, std::string (*write)(const Document&), Document (*make)())
{
    const Document doc = make();
    for (auto _ : state)
        benchmark::DoNotOptimize(write(doc));
}

void RunRead(benchmark::State& state, size_t (*read)(const std::string&), Document (*make)())
{
    const std::string text = OursWrite(make());
    if (read(text) != PugiRead(text) || OursRead(PugiWrite(make())) != OursRead(text))
    {
        state.SkipWithError("the two readers disagree on the document");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(read(text));
}

void BM_WriteLoginFile_Ours(benchmark::State& state)
{
    RunWrite(state, &OursWrite, &LoginFile);
}
void BM_WriteLoginFile_Pugixml(benchmark::State& state)
{
    RunWrite(state, &PugiWrite, &LoginFile);
}
void BM_ReadLoginFile_Ours(benchmark::State& state)
{
    RunRead(state, &OursRead, &LoginFile);
}
void BM_ReadLoginFile_Pugixml(benchmark::State& state)
{
    RunRead(state, &PugiRead, &LoginFile);
}
void BM_WritePassportCache_Ours(benchmark::State& state)
{
    RunWrite(state, &OursWrite, &PassportCache);
}
void BM_WritePassportCache_Pugixml(benchmark::State& state)
{
    RunWrite(state, &PugiWrite, &PassportCache);
}
void BM_ReadPassportCache_Ours(benchmark::State& state)
{
    RunRead(state, &OursRead, &PassportCache);
}
void BM_ReadPassportCache_Pugixml(benchmark::State& state)
{
    RunRead(state, &PugiRead, &PassportCache);
}
} // namespace

BENCHMARK(BM_WriteLoginFile_Ours);
BENCHMARK(BM_WriteLoginFile_Pugixml);
BENCHMARK(BM_ReadLoginFile_Ours);
BENCHMARK(BM_ReadLoginFile_Pugixml);
BENCHMARK(BM_WritePassportCache_Ours);
BENCHMARK(BM_WritePassportCache_Pugixml);
BENCHMARK(BM_ReadPassportCache_Ours);
BENCHMARK(BM_ReadPassportCache_Pugixml);
