#include "Runtime/Scripting/TextAsset.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingManager.h"

ORVANE_IMPLEMENT_OBJECT(TextAsset, false)

namespace
{
// Recorded in the type tree of the content field; no transfer acts on it.
constexpr TransferMetaFlags kTextAssetScriptFieldFlag = 1u << 26;
} // namespace

void RegisterClass_TextAsset()
{
    RegisterInitializeClassCallback(TextAsset::kClassID, &TextAsset::RegisterClass, nullptr, nullptr, nullptr);
}

bool TextAsset::SetScript(const std::string& text, bool raw)
{
    m_Script = text;
    // The script manager occupies the scripting manager's context slot; before it exists no
    // script can read the text, so nothing is checked.
    if (raw || GetScriptingManagerPtr() == nullptr)
        return true;
    if (mono_string_new_len(mono_domain_get(), text.data(), text.size()) != nullptr)
        return true;
    std::string kept;
    kept.reserve(text.size());
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x7F)
            kept.push_back(c);
    m_Script = kept;
    return true;
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Text assets hold no object references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Script, "m_Script", kHideInEditorMask | kTextAssetScriptFieldFlag);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(TextAsset)
