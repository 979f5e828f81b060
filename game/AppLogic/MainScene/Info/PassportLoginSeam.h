// How the portal asks the player to log in to a passport whose token the server lacks: through a
// settable opener, so the portal does not depend on how the passport login dialog is built. The
// opener shows the dialog for the passport under the parent and later calls back once with the dialog's result
// (the common dialogs' ok or cancel) and, on ok, the new token.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
}
} // namespace CppMsg

namespace OrvaneEngine
{
struct MonoBehaviour;
}

namespace AppLogic::MainScene::Info
{
using PassportLoginResult = std::function<void(int result, const std::string& token)>;
using PassportPtr = std::shared_ptr<CppMsg::CppMsgPassportInfo>;
using PassportLoginOpener =
    std::function<void(OrvaneEngine::MonoBehaviour* parent, const PassportPtr& passport, PassportLoginResult done)>;

void SetPassportLoginOpener(PassportLoginOpener opener);
// Without an opener set (tests set one), the passport login dialog is made under the parent.
// False (nothing shown, done never called) when no dialog could be shown.
bool OpenPassportLogin(OrvaneEngine::MonoBehaviour* parent, const PassportPtr& passport, PassportLoginResult done);
} // namespace AppLogic::MainScene::Info
