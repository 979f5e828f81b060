/*
 * Keeps the error set ordered and free of duplicates, so that clearing and querying are plain
 * walks over it.
 */
#include "Runtime/Shaders/ShaderErrors.h"

#include <tuple>

// Neither messageDetails nor programError is compared, so two entries differing only there count
// as equal and the set keeps the one inserted first.
bool ShaderErrors::ShaderError::operator<(const ShaderError& other) const
{
    // std::string compares bytes as unsigned characters, a prefix before the longer text.
    return std::tie(warning, file, line, platform, message) <
           std::tie(other.warning, other.file, other.line, other.platform, other.message);
}

void ShaderErrors::AddShaderError(const std::string& message, int line, bool warning, bool programError)
{
    ShaderError error;
    error.message = message;
    error.line = line;
    error.warning = warning;
    error.programError = programError;
    m_Errors.insert(error);
}

void ShaderErrors::ClearNonProgramErrors()
{
    for (auto it = m_Errors.begin(); it != m_Errors.end();)
    {
        if (it->programError)
            ++it;
        else
            it = m_Errors.erase(it);
    }
}

bool ShaderErrors::HasErrors() const
{
    for (const ShaderError& error : m_Errors)
    {
        if (!error.warning)
            return true;
    }
    return false;
}
