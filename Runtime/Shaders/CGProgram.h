#pragma once
// CGProgram: a text asset kept for program text; it answers its script class name with a
// second string of its own and has nothing else.
#include "Runtime/Scripting/TextAsset.h"

#include <string>

class CGProgram : public TextAsset
{
    ORVANE_DECLARE_OBJECT(CGProgram, TextAsset, 109, "CGProgram")
public:
    CGProgram(MemLabelIdentifier label, ObjectCreationMode mode) : TextAsset(label, mode) {}
    std::string GetScriptClassName() const override { return m_ScriptClassName; }

private:
    std::string m_ProgramText;
    std::string m_ScriptClassName;
};

void RegisterClass_CGProgram();
