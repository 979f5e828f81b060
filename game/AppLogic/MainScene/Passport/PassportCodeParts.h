// The parts the two SMS code dialogs (binding and unbinding) have in common: the code and
// phone fields, the get-code button with its caption, the OK button and the self-hiding hint.
#pragma once

#include <string>

#include "Platform/ManagedRuntime/EngineAssembly.h"

namespace AppLogic::MainScene::Passport::CodeParts
{
std::string Code(OrvaneEngine::MonoBehaviour* owner);
void SetCode(OrvaneEngine::MonoBehaviour* owner, const std::string& code);
// Shows the phone text in the phone field, which cannot be edited.
void SetPhone(OrvaneEngine::MonoBehaviour* owner, const std::string& phone);
bool HasCodeField(OrvaneEngine::MonoBehaviour* owner);
bool HasPhoneField(OrvaneEngine::MonoBehaviour* owner);
void SetOkUsable(OrvaneEngine::MonoBehaviour* owner, bool usable);
void SetGetCode(OrvaneEngine::MonoBehaviour* owner, bool usable, const std::string& caption);
void ShowHint(OrvaneEngine::MonoBehaviour* owner, bool shown);
} // namespace AppLogic::MainScene::Passport::CodeParts
