// Every message of the behaviours keeps the fields it does not know, as their raw encoded
// bytes in the order read, so that a newer peer's fields survive a read and a write.
#pragma once

#include <memory>
#include <string>

class IExtensible
{
public:
    virtual ~IExtensible() = default;
    // The unknown-field store; absent until a reader meets an unknown field or a caller asks
    // for it with createIfMissing true.
    virtual std::string* GetExtensionObject(bool createIfMissing) = 0;
};

class ExtensibleMessage : public IExtensible
{
public:
    std::string* GetExtensionObject(bool createIfMissing) override
    {
        if (!m_Extension && createIfMissing)
            m_Extension = std::make_unique<std::string>();
        return m_Extension.get();
    }
    const std::string* PeekExtensionObject() const { return m_Extension.get(); }

private:
    std::unique_ptr<std::string> m_Extension;
};
