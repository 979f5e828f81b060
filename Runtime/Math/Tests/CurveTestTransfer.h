#pragma once
// Minimal transfer functions for testing the Transfer members of curves and gradients:
// a recorder of the described fields and a little-endian stream writer and checked reader
// with the streamed layout (basic values back to back, int32 element counts, Align to 4).
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace curve_test
{
template<class T>
struct IsDynamicArray : std::false_type
{
};
template<class T, size_t A>
struct IsDynamicArray<dynamic_array<T, A>> : std::true_type
{
};

template<class T>
const char* BasicTypeName()
{
    if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, int>)
        return "int";
    else if constexpr (std::is_same_v<T, uint16_t>)
        return "UInt16";
    else if constexpr (std::is_same_v<T, uint8_t>)
        return "UInt8";
    else if constexpr (std::is_same_v<T, uint32_t>)
        return "unsigned int";
    else if constexpr (std::is_same_v<T, Vector3f>)
        return "Vector3f";
    else if constexpr (std::is_same_v<T, Quaternionf>)
        return "Quaternionf";
    else if constexpr (std::is_same_v<T, ColorRGBA32>)
        return "ColorRGBA";
    else
        return T::GetTypeString();
}

struct RecordedField
{
    std::string path; // names from the root, joined by '/'
    std::string type;
    int metaFlags;
    bool operator==(const RecordedField& o) const
    {
        return path == o.path && type == o.type && metaFlags == o.metaFlags;
    }
};
inline std::ostream& operator<<(std::ostream& os, const RecordedField& f)
{
    return os << f.path << " (" << f.type << ", " << f.metaFlags << ")";
}

// Describes fields like a type-tree pass: arrays describe one element as "data".
class RecordingTransfer
{
public:
    std::vector<RecordedField> fields;
    int version = -1;
    std::vector<std::string> alignedAfter; // path of the last field before each Align()

    static bool IsReading() { return false; }
    void SetVersion(int v)
    {
        if (m_Prefix.empty())
            version = v;
    }
    void Align() { alignedAfter.push_back(fields.empty() ? std::string() : fields.back().path); }

    template<class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        const std::string saved = m_Prefix;
        const std::string path = m_Prefix + name;
        if constexpr (IsDynamicArray<T>::value)
        {
            fields.push_back({path, "vector", metaFlags});
            typename T::value_type element{};
            m_Prefix = path + "/";
            Transfer(element, "data", 0);
        }
        else
        {
            fields.push_back({path, BasicTypeName<T>(), metaFlags});
            if constexpr (std::is_class_v<T> && !std::is_same_v<T, Vector3f> && !std::is_same_v<T, Quaternionf> &&
                          !std::is_same_v<T, ColorRGBA32>)
            {
                m_Prefix = path + "/";
                data.Transfer(*this);
            }
        }
        m_Prefix = saved;
    }

private:
    std::string m_Prefix;
};

// Little-endian streamed writer.
class StreamWriter
{
public:
    std::vector<uint8_t> bytes;

    static bool IsReading() { return false; }
    void SetVersion(int) {}
    void Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }

    template<class T>
    void Transfer(T& data, const char*, int = 0)
    {
        if constexpr (IsDynamicArray<T>::value)
        {
            int32_t count = static_cast<int32_t>(data.size());
            Write(count);
            for (auto& element : data)
                Transfer(element, "data");
        }
        else if constexpr (std::is_arithmetic_v<T>)
            Write(data);
        else if constexpr (std::is_same_v<T, Vector3f> || std::is_same_v<T, Quaternionf>)
        {
            for (int i = 0; i < static_cast<int>(sizeof(T) / sizeof(float)); ++i)
                Write(data[i]);
        }
        else if constexpr (std::is_same_v<T, ColorRGBA32>)
        {
            // The packed word with its bytes in r, g, b, a order.
            for (int i = 0; i < 4; ++i)
                bytes.push_back(data[i]);
        }
        else
            data.Transfer(*this);
    }

private:
    template<class T>
    void Write(const T& v)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
    }
};

// Checked reader: every length is checked against the bytes left; past the end it stops
// reading and reports failure instead of touching memory it does not have.
class StreamReader
{
public:
    StreamReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    static bool IsReading() { return true; }
    void SetVersion(int) {}
    bool Failed() const { return m_Failed; }
    size_t Position() const { return m_Position; }
    void Align()
    {
        const size_t aligned = (m_Position + 3) & ~size_t(3);
        if (aligned > m_Size)
        {
            m_Failed = true;
            m_Position = m_Size;
            return;
        }
        m_Position = aligned;
    }

    template<class T>
    void Transfer(T& data, const char*, int = 0)
    {
        if constexpr (IsDynamicArray<T>::value)
        {
            int32_t count = 0;
            Read(count);
            using Element = typename T::value_type;
            // Each element takes at least its float fields' bytes in the stream.
            if (m_Failed || count < 0 || static_cast<size_t>(count) > (m_Size - m_Position) / sizeof(Element))
            {
                m_Failed = true;
                return;
            }
            data.resize_initialized(static_cast<size_t>(count));
            for (auto& element : data)
                Transfer(element, "data");
        }
        else if constexpr (std::is_arithmetic_v<T>)
            Read(data);
        else if constexpr (std::is_same_v<T, Vector3f> || std::is_same_v<T, Quaternionf>)
        {
            for (int i = 0; i < static_cast<int>(sizeof(T) / sizeof(float)); ++i)
                Read(data[i]);
        }
        else if constexpr (std::is_same_v<T, ColorRGBA32>)
        {
            for (int i = 0; i < 4; ++i)
                Read(data[i]);
        }
        else
            data.Transfer(*this);
    }

private:
    template<class T>
    void Read(T& v)
    {
        if (m_Failed || m_Size - m_Position < sizeof(T))
        {
            m_Failed = true;
            return;
        }
        std::memcpy(&v, m_Data + m_Position, sizeof(T));
        m_Position += sizeof(T);
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    bool m_Failed = false;
};
} // namespace curve_test
