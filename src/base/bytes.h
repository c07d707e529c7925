#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace zt
{

static_assert(std::endian::native == std::endian::little, "every target is an x86 processor");

/// Reads a little-endian value from any address.
template <typename T>
T LoadLe(const void* from)
{
    T value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

/// Writes a little-endian value to any address.
template <typename T>
void StoreLe(void* to, T value)
{
    std::memcpy(to, &value, sizeof value);
}

template <typename T>
constexpr T SwapBytes(T value)
{
    if constexpr (sizeof(T) == sizeof(uint16_t))
        return __builtin_bswap16(value);
    else if constexpr (sizeof(T) == sizeof(uint32_t))
        return __builtin_bswap32(value);
    else
        return __builtin_bswap64(value);
}

template <typename T>
T LoadBe(const void* from)
{
    return SwapBytes(LoadLe<T>(from));
}

template <typename T>
void StoreBe(void* to, T value)
{
    StoreLe(to, SwapBytes(value));
}

/// Four characters as the little-endian word that a file holds.
constexpr uint32_t FourCc(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

constexpr uint32_t LowWord(uint64_t value)
{
    return static_cast<uint32_t>(value);
}

constexpr uint32_t HighWord(uint64_t value)
{
    return static_cast<uint32_t>(value >> 32);
}

constexpr uint64_t JoinWords(uint32_t low, uint32_t high)
{
    return uint64_t{high} << 32 | low;
}

/// Reads untrusted bytes, little-endian unless the name says otherwise.
/// A read past the end gives zeros and fails the reader for good, so a whole record needs one test of Ok().
class CByteReader
{
public:
    explicit CByteReader(std::span<const uint8_t> bytes) : m_rest(bytes) {}

    uint8_t U8() { return Read<uint8_t>(); }
    uint16_t U16() { return Read<uint16_t>(); }
    uint32_t U32() { return Read<uint32_t>(); }
    uint64_t U64() { return Read<uint64_t>(); }
    uint16_t U16Be() { return SwapBytes(U16()); }
    uint32_t U32Be() { return SwapBytes(U32()); }

    /// The next count bytes; none when fewer remain.
    std::span<const uint8_t> Bytes(uint64_t count)
    {
        if (count > m_rest.size())
        {
            m_ok = false;
            m_rest = m_rest.last(0);
            return {};
        }
        const auto bytes = m_rest.first(static_cast<size_t>(count));
        m_rest = m_rest.subspan(bytes.size());
        return bytes;
    }

    void Skip(uint64_t count) { Bytes(count); }

    std::span<const uint8_t> Rest() const { return m_rest; }
    size_t Remaining() const { return m_rest.size(); }
    bool Ok() const { return m_ok; }

private:
    template <typename T>
    T Read()
    {
        const auto bytes = Bytes(sizeof(T));
        return bytes.empty() ? T{0} : LoadLe<T>(bytes.data());
    }

    std::span<const uint8_t> m_rest;
    bool m_ok = true;
};

/// Fills a buffer of fixed size, little-endian unless the name says otherwise.
/// What does not fit is not written, and fails the writer for good.
class CByteWriter
{
public:
    explicit CByteWriter(std::span<uint8_t> buffer) : m_buffer(buffer) {}

    void U8(uint8_t value) { Write(value); }
    void U16(uint16_t value) { Write(value); }
    void U32(uint32_t value) { Write(value); }
    void U64(uint64_t value) { Write(value); }
    void U16Be(uint16_t value) { Write(SwapBytes(value)); }
    void U32Be(uint32_t value) { Write(SwapBytes(value)); }

    void Bytes(std::span<const uint8_t> bytes)
    {
        if (const auto room = Reserve(bytes.size()); !room.empty())
            std::memcpy(room.data(), bytes.data(), room.size());
    }

    void Zeros(size_t count) { std::ranges::fill(Reserve(count), uint8_t{0}); }

    /// Hands the next count bytes to the caller to fill; none when fewer remain.
    std::span<uint8_t> Reserve(size_t count)
    {
        m_ok = m_ok && count <= Remaining();
        if (!m_ok)
            return {};
        m_size += count;
        return m_buffer.subspan(m_size - count, count);
    }

    std::span<uint8_t> Written() const { return m_buffer.first(m_size); }
    size_t Size() const { return m_size; }
    size_t Remaining() const { return m_buffer.size() - m_size; }
    bool Ok() const { return m_ok; }

private:
    template <typename T>
    void Write(T value)
    {
        if (const auto room = Reserve(sizeof value); !room.empty())
            StoreLe(room.data(), value);
    }

    std::span<uint8_t> m_buffer;
    size_t m_size = 0;
    bool m_ok = true;
};

} // namespace zt
