#pragma once
// NetworkSceneId: the id of a networked object that stands in a scene from the start; 0 means
// the object is not a scene object. A plain value, never equal to a NetworkInstanceId.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace OrvaneEngine::Networking
{
class NetworkSceneId
{
public:
    constexpr NetworkSceneId() = default;
    explicit constexpr NetworkSceneId(uint32_t value) : m_Value(value) {}

    constexpr bool IsEmpty() const { return m_Value == 0; }
    constexpr uint32_t get_Value() const { return m_Value; }
    constexpr int32_t GetHashCode() const { return static_cast<int32_t>(m_Value); }
    template<class T>
    constexpr bool Equals(const T& other) const
    {
        if constexpr (std::is_same_v<T, NetworkSceneId>)
            return other.m_Value == m_Value;
        else
            return false;
    }
    constexpr bool Equals(std::nullptr_t) const { return false; }
    std::string ToString() const { return std::to_string(m_Value); }

    friend constexpr bool operator==(NetworkSceneId a, NetworkSceneId b) { return a.m_Value == b.m_Value; }

private:
    uint32_t m_Value = 0;
};
} // namespace OrvaneEngine::Networking
