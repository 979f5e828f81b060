/*
 * Wraps the keyed Serialize and Deserialize for whole messages, looking the type up first and
 * throwing when it has no message key.
 */
#include "game/Messages/AOTDataConfig.h"

namespace
{
int KeyOrThrow(std::type_index type)
{
    const int key = AOTDataConfig::GetKeyImpl(type);
    // A negative key means the type is not in the table; enums have keys but cannot stand as a
    // top-level message.
    if (key < 0 || AOTDataConfig::IsEnumKey(key))
        throw ProtoException(ProtoException::Kind::UnknownType,
                             std::string("Type is not a known message: ") + type.name());
    return key;
}
} // namespace

std::string AOTDataConfig::SerializeMessage(const IExtensible& message) const
{
    std::string out;
    SerializeMessageTo(message, out);
    return out;
}

void AOTDataConfig::SerializeMessageTo(const IExtensible& message, std::string& out) const
{
    // typeid of the reference gives the object's dynamic type. The lookup precedes clear(), so a
    // refused message leaves the caller's string untouched.
    const int key = KeyOrThrow(typeid(message));
    out.clear();
    ProtoWriter writer(out);
    // The const_cast is needed because ModelValue holds a non-const pointer; Borrow takes no
    // ownership, so the message must outlive the call.
    Serialize(key, ModelValue::Borrow(const_cast<IExtensible&>(message)), writer);
}

std::shared_ptr<IExtensible> AOTDataConfig::DeserializeMessage(std::type_index type, std::string_view bytes) const
{
    const int key = KeyOrThrow(type);
    ProtoReader reader(bytes);
    return Deserialize(key, ModelValue(), reader).message;
}
