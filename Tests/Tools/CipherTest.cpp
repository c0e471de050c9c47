/*
 * Checks the AES block cipher against published vectors, then the key ring that picks a key for
 * each encrypted frame. NamedKey supplies matching key records and frame headers, the ring is
 * filled through SetKey, and Decrypts reports whether a frame was accepted. Expected bytes are
 * written as hex text and turned into vectors by Hex.
 */
#include "Tools/Aes.h"
#include "Tools/Decrypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace Tovra::Vexil {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes two digits per byte, so the text needs an even number of them; std::stoi throws where no
// digit is found.
Bytes Hex(const std::string& text)
{
    Bytes bytes;
    for (size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// NIST SP 800-38A, appendix F.
const std::string kNistKey256 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const std::string kNistPlain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51";

TEST(Aes, MatchesThePublishedVectors)
{
    // FIPS-197 appendix C, then SP 800-38A F.1.1 and F.1.5.
    const std::string key = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
    const std::string plain = "00112233445566778899aabbccddeeff";
    const struct {
        std::string key, plain, cipher;
    } vectors[] = {
        {key.substr(0, 32), plain, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {key.substr(0, 48), plain, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {key, plain, "8ea2b7ca516745bfeafc49904b496089"},
        {"2b7e151628aed2a6abf7158809cf4f3c", kNistPlain,
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
        {kNistKey256, kNistPlain, "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"},
    };
    // One object serves all vectors, so each SetKey must fully replace a key that may have had
    // another length.
    CVXAes aes;
    for (const auto& vector : vectors) {
        ASSERT_TRUE(aes.SetKey(Hex(vector.key)));
        Bytes bytes = Hex(vector.plain);
        // Source and destination are the same buffer, so this also covers working in place.
        EXPECT_EQ(aes.Encrypt(bytes, bytes), bytes.size());
        EXPECT_EQ(bytes, Hex(vector.cipher));
        EXPECT_EQ(aes.Decrypt(bytes, bytes), bytes.size());
        EXPECT_EQ(bytes, Hex(vector.plain));
    }
}

TEST(Aes, TouchesWholeBlocksOnlyAndNothingWhenItRefuses)
{
    CVXAes aes;
    // Two whole blocks and 8 bytes over: 31 bytes of room are one short of the 32 that Decrypt
    // writes.
    const Bytes src(40, 1);
    Bytes dst(40, 0xEE);
    EXPECT_FALSE(aes.Decrypt(src, dst));
    ASSERT_TRUE(aes.SetKey(Bytes(16)));
    // AES has no 20-byte key. The refusal must leave the earlier 16-byte key in force.
    EXPECT_FALSE(aes.SetKey(Bytes(20)));
    EXPECT_TRUE(aes.IsKeySet());

    EXPECT_FALSE(aes.Decrypt(src, std::span(dst).first(31)));
    EXPECT_FALSE(aes.Encrypt(Bytes(10), dst));
    EXPECT_EQ(aes.Decrypt(Bytes(10), dst), 0U);
    EXPECT_EQ(dst, Bytes(40, 0xEE));

    EXPECT_EQ(aes.Decrypt(src, dst), 32U);
    EXPECT_EQ(Bytes(dst.begin() + 32, dst.end()), Bytes(8, 0xEE));
}

// A key whose bytes follow from one number: 11 gives an id full of 11 and a key full of 111.
// Record and Frame read the fields when called, so a test that changes id or key must do so first.
struct NamedKey {
    CVXDecrypt::KeyId id{};
    CVXDecrypt::Key key{};

    explicit NamedKey(uint8_t number)
    {
        id.fill(number);
        key.fill(number + 100);
    }

    Bytes Record() const
    {
        Bytes record(49, 1);
        // The inner copy returns the place just after the id, where the key goes. A record is thus
        // a byte of 1, the id and the key, 49 bytes in all.
        std::ranges::copy(key, std::ranges::copy(id, record.begin() + 1).out);
        return record;
    }

    FrameInfo Frame() const
    {
        FrameInfo frame{};
        frame.encrypttype = kEncryptAES256;
        frame.encryptkeycheck = CVXDecrypt::KeyCheckValue(id, key).value();
        std::ranges::copy(id, frame.encryptkeyid);
        return frame;
    }
};

// The input is all zeros, so any keystream shows up as changed bytes. The check inside also
// demands that a refused frame leaves the buffer untouched.
bool Decrypts(const CVXDecrypt& ring, const FrameInfo& frame)
{
    Bytes bytes(16);
    const bool decrypted = ring.DecryptFrame(frame, bytes, bytes.data());
    EXPECT_EQ(decrypted, bytes != Bytes(16));
    return decrypted;
}

TEST(KeyRing, MatchesTheOfbVectorUpToAPartialBlock)
{
    NamedKey key(1);
    std::ranges::copy(Hex(kNistKey256), key.key.begin());
    FrameInfo frame = key.Frame();
    std::iota(frame.encryptiv, frame.encryptiv + 16, 0);
    CVXDecrypt ring;
    ASSERT_TRUE(ring.SetKey(kEncryptAES256, key.Record()));

    // The second pass must start again from the frame's vector, not from where the first stopped.
    // The 21 bytes are one block and 5 bytes of the next.
    for (int pass = 0; pass < 2; ++pass) {
        Bytes bytes = Hex("dc7e84bfda79164b7ecd8486985d38604febdc6740"); // SP 800-38A F.4.6.
        ASSERT_TRUE(ring.DecryptFrame(frame, bytes, bytes.data()));
        EXPECT_EQ(bytes, Hex(kNistPlain.substr(0, 42)));
    }
}

TEST(KeyRing, CheckValueIsTheDocumentedOne)
{
    NamedKey key(0);
    std::iota(key.id.begin(), key.id.end(), 0);
    std::iota(key.key.begin(), key.key.end(), 0x20);
    // Frame takes its check value from this same function, so a fixed number is needed to notice a
    // changed formula.
    EXPECT_EQ(CVXDecrypt::KeyCheckValue(key.id, key.key), 0xD898);
}

TEST(KeyRing, KeepsTheLastTenKeysAndChecksThem)
{
    Bytes records;
    for (uint8_t number = 1; number <= 11; ++number)
        std::ranges::copy(NamedKey(number).Record(), std::back_inserter(records));
    CVXDecrypt ring;
    EXPECT_FALSE(ring.SetKey(kEncryptAES, records));
    EXPECT_FALSE(ring.HasKey());
    FrameInfo anonymous{.encrypttype = kEncryptAES256};
    EXPECT_FALSE(Decrypts(ring, anonymous)) << "an empty slot is no key";

    ASSERT_TRUE(ring.SetKey(kEncryptAES256, records));
    // Eleven records went in, so key 1 has been pushed out, and 12 was never there.
    for (uint8_t number = 1; number <= 12; ++number)
        EXPECT_EQ(Decrypts(ring, NamedKey(number).Frame()), number >= 2 && number <= 11) << +number;

    FrameInfo wrongCheck = NamedKey(4).Frame();
    wrongCheck.encryptkeycheck ^= 1;
    EXPECT_FALSE(Decrypts(ring, wrongCheck));
    // The id is still all zeros; with the check value of the last key the frame is accepted.
    anonymous.encryptkeycheck = NamedKey(11).Frame().encryptkeycheck;
    EXPECT_TRUE(Decrypts(ring, anonymous));
}

TEST(KeyRing, DerivesAKeyFromWhatIsNotAListOfRecords)
{
    Bytes derived(40);
    ASSERT_TRUE(CVXDecrypt::DeriveKey(Bytes{'a', 'b', 'c'}, derived));
    // The first 32 bytes are the SHA-256 digest of "abc", and the last 8 begin the digest of that
    // digest.
    EXPECT_EQ(derived, Hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad4f8b42c22dd3729b"));

    // 97 bytes are one short of two records, and 49 bytes of 2 have the length of a record but not
    // its leading 1. Both must therefore count as passphrases.
    for (const Bytes& passphrase : {Bytes(97, 1), Bytes(49, 2)}) {
        NamedKey key(0);
        ASSERT_TRUE(CVXDecrypt::DeriveKey(passphrase, key.key));
        CVXDecrypt ring;
        ASSERT_TRUE(ring.SetKey(kEncryptAES256, passphrase));
        EXPECT_TRUE(Decrypts(ring, key.Frame()));
    }
}

} // namespace
} // namespace Tovra::Vexil
