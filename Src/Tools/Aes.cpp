/*
 * Encrypts and decrypts whole blocks with tables that are worked out at compile time. kForward and
 * kInverse hold what differs between the two ways, so CipherBlock is written once and takes one of
 * them as a template argument. SetKey has to run first: it fills a key schedule for each way and
 * sets m_rounds, whose 0 makes CipherBlocks refuse. Encrypt and Decrypt pair each table with its
 * own schedule.
 */
#include "Tools/Aes.h"

#include "Tools/ByteOrder.h"

namespace Tovra::Vexil {
namespace {

// A column of the state is one little-endian word: row 0 is its low byte.
using State = std::array<uint32_t, 4>;
using SBox = std::array<uint8_t, 256>;

/// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t Multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    for (; b != 0; b >>= 1) {
        if (b & 1)
            product ^= a;
        // Doubles a; a bit pushed out at the top is made good by the rest of the modulus.
        // Multiply(0x80, 2) gives 0x1B.
        a = static_cast<uint8_t>(a << 1 ^ (a & 0x80 ? 0x1B : 0));
    }
    return product;
}

/// FIPS-197 5.1.1: the multiplicative inverse, then the affine transform.
constexpr SBox MakeSBox()
{
    constexpr uint8_t kAffineConstant = 0x63;
    // The powers of 3 run through every nonzero element, and those of its inverse run through their inverses.
    constexpr uint8_t kInverseOf3 = 0xF6;

    // Zero has no inverse and the loop never reaches it, so its entry is set here.
    SBox box{kAffineConstant};
    uint8_t element = 1;
    uint8_t inverse = 1;
    do {
        // For element 1 the inverse is 1: 0x01 ^ 0x02 ^ 0x04 ^ 0x08 ^ 0x10 is 0x1F, and with 0x63
        // the entry is 0x7C.
        box[element] = inverse ^ std::rotl(inverse, 1) ^ std::rotl(inverse, 2) ^ std::rotl(inverse, 3) ^
                       std::rotl(inverse, 4) ^ kAffineConstant;
        element = Multiply(element, 3);
        inverse = Multiply(inverse, kInverseOf3);
    } while (element != 1);
    return box;
}

constexpr SBox Invert(const SBox& box)
{
    SBox inverse{};
    for (size_t i = 0; i < box.size(); ++i)
        inverse[box[i]] = static_cast<uint8_t>(i);
    return inverse;
}

/// What tells the cipher from the equivalent inverse cipher of FIPS-197 5.3.5.
struct Direction {
    SBox box;
    // Row r of a column comes from r times this many columns further on. 3 is -1 modulo 4, so the
    // inverse shifts the other way.
    size_t rowShift;
    /// For each row: what a byte in it adds to its column once it is substituted and mixed.
    std::array<std::array<uint32_t, 256>, 4> mixed{};

    constexpr Direction(const SBox& substitution, size_t shift, std::array<uint8_t, 4> mixColumn)
        : box(substitution), rowShift(shift)
    {
        for (size_t byte = 0; byte < box.size(); ++byte) {
            uint32_t column = 0;
            for (int row = 0; row < 4; ++row)
                column |= uint32_t{Multiply(box[byte], mixColumn[row])} << 8 * row;
            // The columns of the mixing matrix are rotations of the first. In kForward, byte 0
            // becomes 0x63, which gives 0xA56363C6 for row 0 and 0x6363C6A5 for row 1.
            for (int row = 0; row < 4; ++row)
                mixed[row][byte] = std::rotl(column, 8 * row);
        }
    }

    uint32_t Substitute(uint32_t column) const
    {
        return box[column & 0xFF] | box[column >> 8 & 0xFF] << 8 | box[column >> 16 & 0xFF] << 16 |
               uint32_t{box[column >> 24]} << 24;
    }

    /// Row n of the result's input comes from the nth argument.
    uint32_t SubstituteAndMix(uint32_t a, uint32_t b, uint32_t c, uint32_t d) const
    {
        return mixed[0][a & 0xFF] ^ mixed[1][b >> 8 & 0xFF] ^ mixed[2][c >> 16 & 0xFF] ^ mixed[3][d >> 24];
    }
};

constexpr Direction kForward(MakeSBox(), 1, {2, 1, 1, 3});
constexpr Direction kInverse(Invert(kForward.box), 3, {14, 9, 13, 11});

template <const Direction& kDirection>
void CipherBlock(const uint32_t* keys, size_t rounds, const uint8_t* src, uint8_t* dst)
{
    State state;
    // Puts row 0 in the low byte on a little-endian host. Working on a copy lets src and dst be
    // the same bytes.
    std::memcpy(state.data(), src, sizeof state);
    for (size_t column = 0; column < 4; ++column)
        state[column] ^= keys[column];

    const auto shifted = [&](size_t column, size_t row) { return state[(column + row * kDirection.rowShift) % 4]; };
    const auto round = [&](size_t i) {
        return keys[i] ^ kDirection.SubstituteAndMix(shifted(i, 0), shifted(i, 1), shifted(i, 2), shifted(i, 3));
    };
    const auto lastRound = [&](size_t i) {
        return keys[i] ^ kDirection.Substitute((shifted(i, 0) & 0xFF) | (shifted(i, 1) & 0xFF00) |
                                               (shifted(i, 2) & 0xFF0000) | (shifted(i, 3) & 0xFF000000));
    };

    // The braces build a new State before the assignment, so all four calls see the old one. The
    // last round does not mix and stays outside: 10 rounds make 9 turns here.
    for (keys += 4; rounds > 1; --rounds, keys += 4)
        state = {round(0), round(1), round(2), round(3)};
    state = {lastRound(0), lastRound(1), lastRound(2), lastRound(3)};
    std::memcpy(dst, state.data(), sizeof state);
}

template <const Direction& kDirection>
std::optional<size_t> CipherBlocks(const uint32_t* keys, size_t rounds, ByteSpan src, std::span<uint8_t> dst)
{
    const size_t length = src.size() - src.size() % CVXAes::kBlockSize;
    if (rounds == 0 || dst.size() < length)
        return std::nullopt;
    for (size_t offset = 0; offset < length; offset += CVXAes::kBlockSize)
        CipherBlock<kDirection>(keys, rounds, &src[offset], &dst[offset]);
    return length;
}

uint32_t InvMixColumn(uint32_t column)
{
    // The tables substitute before they mix; substituting forwards first cancels that.
    column = kForward.Substitute(column);
    return kInverse.SubstituteAndMix(column, column, column, column);
}

} // namespace

bool CVXAes::SetKey(ByteSpan key)
{
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        return false;
    const size_t keyWords = key.size() / 4;
    // Keys of 16, 24 and 32 bytes give 10, 12 and 14 rounds.
    m_rounds = keyWords + 6;

    // FIPS-197 5.2.
    std::memcpy(m_encryptKeys.data(), key.data(), key.size());
    uint8_t roundConstant = 1;
    for (size_t i = keyWords; i < 4 * (m_rounds + 1); ++i) {
        uint32_t word = m_encryptKeys[i - 1];
        if (i % keyWords == 0) {
            // With row 0 in the low byte, rotating right by 8 moves row 1 into row 0, where the
            // round constant goes.
            word = kForward.Substitute(std::rotr(word, 8)) ^ roundConstant;
            roundConstant = Multiply(roundConstant, 2);
        } else if (keyWords > 6 && i % keyWords == 4) {
            word = kForward.Substitute(word);
        }
        m_encryptKeys[i] = m_encryptKeys[i - keyWords] ^ word;
    }

    for (size_t round = 0; round <= m_rounds; ++round) {
        for (size_t column = 0; column < 4; ++column) {
            // Decryption takes the round keys backwards. It mixes before it adds a key, so the
            // keys of the inner rounds have to be mixed as well; the first and the last meet no
            // mixing.
            const uint32_t word = m_encryptKeys[4 * (m_rounds - round) + column];
            m_decryptKeys[4 * round + column] = round == 0 || round == m_rounds ? word : InvMixColumn(word);
        }
    }
    return true;
}

std::optional<size_t> CVXAes::Encrypt(ByteSpan src, std::span<uint8_t> dst) const
{
    if (src.size() < kBlockSize)
        return std::nullopt;
    return CipherBlocks<kForward>(m_encryptKeys.data(), m_rounds, src, dst);
}

std::optional<size_t> CVXAes::Decrypt(ByteSpan src, std::span<uint8_t> dst) const
{
    return CipherBlocks<kInverse>(m_decryptKeys.data(), m_rounds, src, dst);
}

} // namespace Tovra::Vexil
