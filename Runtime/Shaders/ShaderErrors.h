#pragma once
// The errors and warnings found while reading or building one shader, kept ordered (errors
// before warnings, then by file, line, platform and text) and each stored once.
#include <set>
#include <string>

class ShaderErrors
{
public:
    struct ShaderError
    {
        std::string message;
        std::string messageDetails;
        std::string file;
        int platform = -1;
        int line = 0;
        bool warning = false;
        bool programError = false;

        bool operator<(const ShaderError& other) const;
    };
    using ErrorContainer = std::set<ShaderError>;

    // An entry with no details, no file and no platform; an equal entry is kept once.
    void AddShaderError(const std::string& message, int line, bool warning, bool programError = false);
    // Keeps the errors of compiled programs only.
    void ClearNonProgramErrors();
    void Clear() { m_Errors.clear(); }
    // True when some entry is not a warning.
    bool HasErrors() const;
    bool IsEmpty() const { return m_Errors.empty(); }
    const ErrorContainer& GetErrors() const { return m_Errors; }

private:
    ErrorContainer m_Errors;
};
