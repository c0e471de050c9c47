#pragma once

#include "Records/FrameInfo.h"

#include <array>
#include <optional>

namespace Tovra::Vexil {

/// A block cipher in ECB mode. Encrypt and Decrypt turn the whole blocks of `src` into `dst`, which may be the same
/// bytes, and give their length; the bytes after the last whole block are neither processed nor copied. They give
/// nothing, and write nothing, without a key or when `dst` is too small.
class IEncrypt {
public:
    virtual ~IEncrypt() = default;

    virtual bool IsKeySet() const = 0;
    /// A refused key leaves the earlier one in force.
    virtual bool SetKey(ByteSpan key) = 0;
    /// Also refuses less than one block.
    virtual std::optional<size_t> Encrypt(ByteSpan src, std::span<uint8_t> dst) const = 0;
    virtual std::optional<size_t> Decrypt(ByteSpan src, std::span<uint8_t> dst) const = 0;
};

/// AES (FIPS-197) with a key of 16, 24 or 32 bytes.
class CVXAes final : public IEncrypt {
public:
    static constexpr size_t kBlockSize = 16;

    bool IsKeySet() const override { return m_rounds != 0; }
    bool SetKey(ByteSpan key) override;
    std::optional<size_t> Encrypt(ByteSpan src, std::span<uint8_t> dst) const override;
    std::optional<size_t> Decrypt(ByteSpan src, std::span<uint8_t> dst) const override;

private:
    static constexpr size_t kMaxRounds = 14;
    using Schedule = std::array<uint32_t, 4 * (kMaxRounds + 1)>;

    size_t m_rounds = 0;
    Schedule m_encryptKeys{};
    Schedule m_decryptKeys{};
};

} // namespace Tovra::Vexil
