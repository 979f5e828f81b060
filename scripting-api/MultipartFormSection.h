/*
 * Two concrete section types keep a body with its name and type and expose them through one
 * abstract interface, so code that builds a request can treat them alike. The short constructors
 * delegate to fuller ones, ending in a bytes form or a text form for each type, which is where
 * checks and defaults are applied. There are no setters: a section's contents are settled when it
 * is constructed.
 */
#pragma once
// The sections of a multipart form body that a web request posts: data sections and file
// sections behind one interface.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/TextEncoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvaneEngine::Experimental::Networking
{
struct IMultipartFormSection : MonoObject
{
    using Bytes = std::vector<uint8_t>;
    // nullopt when the section was made without a name; neither type invents one.
    virtual std::optional<std::string> get_sectionName() const = 0;
    // Returned by reference to the section's own buffer, so it must not be used after the section
    // is destroyed.
    virtual const Bytes& get_sectionData() const = 0;
    // nullopt marks a section that is not a file; a file section always answers with a name.
    virtual std::optional<std::string> get_fileName() const = 0;
    // nullopt is possible for a data section only, when its maker gave no type.
    virtual std::optional<std::string> get_contentType() const = 0;
};

// Data or text under a name; no file name. Empty data is refused.
struct MultipartFormDataSection : IMultipartFormSection
{
    MultipartFormDataSection(const std::optional<std::string>& name, const Bytes& data,
                             const std::optional<std::string>& contentType);
    MultipartFormDataSection(const std::optional<std::string>& name, const Bytes& data)
        : MultipartFormDataSection(name, data, std::nullopt)
    {
    }
    // Explicit, so that a plain byte vector does not silently turn into a section.
    explicit MultipartFormDataSection(const Bytes& data) : MultipartFormDataSection(std::nullopt, data) {}
    // The text's bytes in the encoding; a given type gains a charset parameter unless it has one.
    MultipartFormDataSection(const std::optional<std::string>& name, const std::string& text,
                             const TextEncoding* encoding, const std::optional<std::string>& contentType);
    // Differs from the two-argument text form in that a missing type stays missing here, while
    // that form supplies plain text.
    MultipartFormDataSection(const std::optional<std::string>& name, const std::string& text,
                             const std::optional<std::string>& contentType)
        : MultipartFormDataSection(name, text, TextEncoding::UTF8(), contentType)
    {
    }
    MultipartFormDataSection(const std::optional<std::string>& name, const std::string& text);
    explicit MultipartFormDataSection(const std::string& text) : MultipartFormDataSection(std::nullopt, text) {}

    std::optional<std::string> get_sectionName() const override { return m_Name; }
    const Bytes& get_sectionData() const override { return m_Data; }
    std::optional<std::string> get_fileName() const override { return std::nullopt; }
    std::optional<std::string> get_contentType() const override { return m_ContentType; }

private:
    std::optional<std::string> m_Name;
    Bytes m_Data;
    // Unset for bytes without a type and for text whose type was missing or empty.
    std::optional<std::string> m_ContentType;
};

// A file's bytes or text with a file name and a content type, defaulted when empty.
struct MultipartFormFileSection : IMultipartFormSection
{
    MultipartFormFileSection(const std::optional<std::string>& name, const Bytes& data,
                             const std::optional<std::string>& fileName, const std::optional<std::string>& contentType);
    explicit MultipartFormFileSection(const Bytes& data)
        : MultipartFormFileSection(std::nullopt, data, std::nullopt, std::nullopt)
    {
    }
    // The string comes first and is the file name. In the text form with two strings below, the
    // first one is the body, so the two orders must not be confused.
    MultipartFormFileSection(const std::string& fileName, const Bytes& data)
        : MultipartFormFileSection(std::nullopt, data, fileName, std::nullopt)
    {
    }
    MultipartFormFileSection(const std::optional<std::string>& name, const std::string& text,
                             const TextEncoding* encoding, const std::optional<std::string>& fileName);
    // A null encoding is allowed, as the constructor it delegates to replaces it with UTF-8.
    MultipartFormFileSection(const std::string& text, const TextEncoding* encoding, const std::string& fileName)
        : MultipartFormFileSection(std::nullopt, text, encoding, fileName)
    {
    }
    // Body first, file name second. Both are strings, so swapped arguments still compile and would
    // post the file name as the body.
    MultipartFormFileSection(const std::string& text, const std::string& fileName)
        : MultipartFormFileSection(std::nullopt, text, TextEncoding::UTF8(), fileName)
    {
    }

    std::optional<std::string> get_sectionName() const override { return m_Name; }
    const Bytes& get_sectionData() const override { return m_Data; }
    std::optional<std::string> get_fileName() const override { return m_FileName; }
    std::optional<std::string> get_contentType() const override { return m_ContentType; }

private:
    std::optional<std::string> m_Name;
    Bytes m_Data;
    // Optional only to match the getter: both full constructors put a value in this and in the
    // content type.
    std::optional<std::string> m_FileName;
    std::optional<std::string> m_ContentType;
};
} // namespace OrvaneEngine::Experimental::Networking
