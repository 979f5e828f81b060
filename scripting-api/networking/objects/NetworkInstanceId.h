#pragma once
// NetworkInstanceId: the session-wide id of one spawned networked object; 0 means none given yet.
// A plain value. Equals holds only for a record of the same type: a NetworkSceneId of the same
// value is another thing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace OrvaneEngine::Networking
{
class NetworkInstanceId
{
public:
    constexpr NetworkInstanceId() = default;
    explicit constexpr NetworkInstanceId(uint32_t value) : m_Value(value) {}

    static const NetworkInstanceId zeroId;
    static const NetworkInstanceId allOnesId;

    constexpr bool IsEmpty() const { return m_Value == 0; }
    constexpr uint32_t get_Value() const { return m_Value; }
    constexpr int32_t GetHashCode() const { return static_cast<int32_t>(m_Value); }
    template<class T>
    constexpr bool Equals(const T& other) const
    {
        if constexpr (std::is_same_v<T, NetworkInstanceId>)
            return other.m_Value == m_Value;
        else
            return false;
    }
    constexpr bool Equals(std::nullptr_t) const { return false; }
    std::string ToString() const { return std::to_string(m_Value); }

    friend constexpr bool operator==(NetworkInstanceId a, NetworkInstanceId b) { return a.m_Value == b.m_Value; }

private:
    uint32_t m_Value = 0;
};

inline constexpr NetworkInstanceId NetworkInstanceId::zeroId{0};
inline constexpr NetworkInstanceId NetworkInstanceId::allOnesId{0xffffffffu};
} // namespace OrvaneEngine::Networking
