/*
 * Looks up a text by id and fills in its arguments, returning the unformatted text when formatting
 * throws.
 */
#include "game/GameContent/Config/StrFormat.h"

#include "Platform/ManagedRuntime/MonoException.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/LogModule.h"
#include "scripting-api/CompositeFormat.h"

namespace GameContent::Config
{
std::string FormatStr(int id, std::initializer_list<OrvaneEngine::FormatArgument> args)
{
    const std::string format = StrDefConfig::GetStrById(id);
    // MonoException is the one type handled here; other exceptions reach the caller.
    try
    {
        return OrvaneEngine::FormatComposite(format, args.begin(), args.size());
    }
    catch (const MonoException&)
    {
        LogModule::Warn("text {0} is no format: {1}", id, format);
        return format;
    }
}
} // namespace GameContent::Config
