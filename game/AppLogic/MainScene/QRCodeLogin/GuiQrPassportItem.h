// One passport in the QR-code login dialog's strip: its masked name and its head picture.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <memory>

struct MonoImage;
struct MonoClass;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
}
} // namespace CppMsg

namespace AppLogic::MainScene::QRCodeLogin
{
class GuiQrPassportItem : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kNamePart = "NameText";
    static constexpr const char* kHeadPart = "Head";

    // Keeps the store's record (messages are not copied).
    void SetInfo(std::shared_ptr<CppMsg::CppMsgPassportInfo> info);
    const std::shared_ptr<CppMsg::CppMsgPassportInfo>& GetInfo() const { return m_Info; }

    static MonoClass* Register(MonoImage* image);

private:
    std::shared_ptr<CppMsg::CppMsgPassportInfo> m_Info;
};
} // namespace AppLogic::MainScene::QRCodeLogin
