// The behaviours' precompiled serializer: one reader and one writer per message and enum type,
// reached through a dense table keyed by the type's position, so nothing is inspected at run
// time. The serializer holds no state; the type table is shared and never changes.
#pragma once

#include "game/Messages/IExtensible.h"
#include "game/Messages/ProtoError.h"
#include "game/Messages/ProtoReader.h"
#include "game/Messages/ProtoWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

// A value handed to or returned by the serializer: a message object, or a boxed enum value.
struct ModelValue
{
    std::shared_ptr<IExtensible> message;
    const std::type_info* enumType = nullptr;
    int32_t enumValue = 0;

    template<class E>
    static ModelValue OfEnum(E value)
    {
        ModelValue boxed;
        boxed.enumType = &typeid(E);
        boxed.enumValue = int32_t(value);
        return boxed;
    }
    // Refers to a message the caller owns.
    static ModelValue Borrow(IExtensible& message)
    {
        ModelValue v;
        v.message = std::shared_ptr<IExtensible>(std::shared_ptr<IExtensible>(), &message);
        return v;
    }
};

class AOTDataConfig
{
public:
    static int TypeCount();
    static int GetKeyImpl(std::type_index type);
    // The schema name of the type of a key ("CppMsgPlayer", "DataConfig.Item"), or null.
    static const char* TypeName(int key);
    static bool IsEnumKey(int key);

    void Serialize(int key, const ModelValue& value, ProtoWriter& writer) const;
    ModelValue Deserialize(int key, const ModelValue& value, ProtoReader& reader) const;

    // The general entry points: a top-level message is its fields alone; reading goes to the
    // end of the input. A type outside the table is refused before anything is done.
    std::string SerializeMessage(const IExtensible& message) const;
    // The same into a caller's string, replacing its contents and reusing its storage.
    void SerializeMessageTo(const IExtensible& message, std::string& out) const;
    std::shared_ptr<IExtensible> DeserializeMessage(std::type_index type, std::string_view bytes) const;

    template<class T>
    std::shared_ptr<T> Deserialize(std::string_view bytes) const
    {
        return std::static_pointer_cast<T>(DeserializeMessage(typeid(T), bytes));
    }
};
