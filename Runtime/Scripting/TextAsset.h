#pragma once
// TextAsset: a block of text or bytes carried from the build to scripts; the base of script
// assets.
#include "Runtime/BaseClasses/NamedObject.h"

#include <string>

class TextAsset : public NamedObject
{
    ORVANE_DECLARE_OBJECT(TextAsset, NamedObject, kClassTextAsset, "TextAsset")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    TextAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    void AwakeFromLoad(AwakeFromLoadMode) override {}

    // With a script manager present and raw false, text the scripting runtime refuses as
    // UTF-8 keeps only its bytes below 0x7F. Always answers true.
    virtual bool SetScript(const std::string& text, bool raw);
    virtual bool SetScript(const std::string& text) { return SetScript(text, false); }
    virtual std::string GetScriptClassName() const { return std::string(); }

    void SetScriptDontDirty(const std::string& text) { m_Script = text; }
    const std::string& GetScript() const { return m_Script; }
    const std::string& GetPathName() const { return m_PathName; }
    void SetPathName(const std::string& pathName) { m_PathName = pathName; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    std::string m_PathName;
    std::string m_Script;
};
void RegisterClass_TextAsset();
