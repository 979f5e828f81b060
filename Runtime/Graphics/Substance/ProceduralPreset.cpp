#include "Runtime/Graphics/Substance/ProceduralPreset.h"

#include "Platform/ProceduralTextures/SubstancePackage.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Utilities/Format.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

int ProceduralPreset_parseValues(std::vector<std::string>& out, const std::string& key, const std::string& line)
{
    out.clear();
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return 0;
    const size_t rest = at + key.size();
    if (line.size() - rest <= 2 || line[rest] != '=' || line[rest + 1] != '"')
        return 0;
    std::string piece;
    for (size_t i = rest + 2; i < line.size() && line[i] != '"'; ++i)
    {
        if (line[i] == ',')
        {
            out.push_back(piece);
            piece.clear();
        }
        else
            piece += line[i];
    }
    if (!piece.empty())
        out.push_back(piece);
    return static_cast<int>(out.size());
}

std::string WriteProceduralPreset(const ProceduralMaterial& material)
{
    const std::string name = material.GetName();
    std::string text = "<sbspresets formatversion=\"1.0\" count=\"1\">\n";
    text += " <sbspreset pkgurl=\"pkg://" + name + "/" + name +
            "\" description=\"Exported from Orvane\" label=\"orvane\">\n";
    for (const SubstanceInput& input : material.GetInputs())
    {
        std::string values;
        const int n = input.GetComponentCount();
        const bool integer = IsSubstanceIntegerType(input.internalType);
        for (int c = 0; c < n; ++c)
        {
            if (c > 0)
                values += ",";
            const float v = std::isfinite(input.value.scalar[c]) ? input.value.scalar[c] : 0.0f;
            values += integer ? Format("%d", SubstanceKit::ToInt32(v)) : Format("%f", v);
        }
        text += " <presetinput identifier=\"" + input.name + "\" uid=\"" + Format("%u", input.internalIdentifier) +
                "\" type=\"" + Format("%d", input.internalType) + "\" value=\"" + values + "\"/>\n";
    }
    text += " </sbspreset>\n";
    text += "</sbspresets>\n";
    return text;
}

namespace
{
bool ParseInt(const std::string& text, int& out)
{
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno != 0 || v < -2147483647L - 1 || v > 2147483647L)
        return false;
    out = static_cast<int>(v);
    return true;
}

void ApplyLine(ProceduralMaterial& material, const std::string& line)
{
    std::vector<std::string> values;
    if (ProceduralPreset_parseValues(values, "identifier", line) != 1)
        return;
    const std::string identifier = values[0];
    SubstanceInput* input = material.FindSubstanceInput(identifier);
    if (input == nullptr || identifier == "$normalformat" || identifier == "$outputsize")
        return;
    int type = 0;
    if (ProceduralPreset_parseValues(values, "type", line) != 1 || !ParseInt(values[0], type) || type == 5 ||
        type != input->internalType)
        return;
    const int n = GetSubstanceComponentCount(type);
    if (n == 0 || ProceduralPreset_parseValues(values, "value", line) != n)
        return;
    float v[4] = {0, 0, 0, 0};
    for (int c = 0; c < n; ++c)
    {
        const double d = std::strtod(values[c].c_str(), nullptr);
        // Out-of-range and non-finite text become 0, not an infinite value.
        v[c] = std::isfinite(d) && std::fabs(d) <= 3.4e38 ? static_cast<float>(d) : 0.0f;
    }
    material.SetSubstanceVector(identifier, Vector4f(v[0], v[1], v[2], v[3]));
}
} // namespace

bool ApplyProceduralPreset(ProceduralMaterial& material, const std::string& text)
{
    size_t position = text.find('\n');
    const std::string first = text.substr(0, position);
    if (first.find("formatversion=\"1.0\"") == std::string::npos)
        return false;
    std::string last = first;
    while (position != std::string::npos && position + 1 <= text.size() && last.find("/sbspreset") == std::string::npos)
    {
        const size_t start = position + 1;
        if (start >= text.size())
            break;
        position = text.find('\n', start);
        last = text.substr(start, position == std::string::npos ? std::string::npos : position - start);
        if (last.size() >= 11 && last.find("presetinput") != std::string::npos)
            ApplyLine(material, last);
    }
    material.RebuildTextures();
    return true;
}

std::string ProceduralMaterial::GetPreset() const
{
    return WriteProceduralPreset(*this);
}

bool ProceduralMaterial::SetPreset(const std::string& text)
{
    if (!ThrowOrWarnIfMaterialIsFrozen("SetPreset"))
        return false;
    return ApplyProceduralPreset(*this, text);
}
