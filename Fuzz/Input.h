#pragma once

// An input of the stream and file targets is media followed by a Controls record. With the record at the end, a seed
// is a sample plus its type, and a mutation that moves the media leaves the record whole.

#include "Vexil.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace Tovra::Vexil::Fuzz {

enum Call : uint8_t { kNoCall, kFlush, kFlushBeforeFetch, kClear, kSetKey, kSetRtp, kGetRemain, kCallCount };

/// All zeros mean: detect the format and feed the media whole. The record has no padding.
struct Controls {
    VX_RTP_PARAM rtp;
    uint16_t chunkSizes[4]; ///< Used in turn; 0 is all that is left. RTP packets stand behind 16-bit lengths instead.
    uint8_t calls[8];       ///< The Call after each chunk, in turn.
    uint8_t streamType;
    uint8_t logging;
    uint8_t sliceStart;  ///< In 255ths of the media.
    uint8_t sliceLength; ///< The same; 0 is no slice.
    uint8_t keyType;
    uint8_t keyLength;
    uint8_t key[50]; ///< An AES-256 key record is 49 bytes.

    unsigned KeyLength() const { return keyLength % (sizeof key + 1); }
};

struct Input {
    std::span<const uint8_t> media;
    Controls controls;
};

inline std::optional<Input> SplitInput(const uint8_t* data, size_t size)
{
    if (size < sizeof(Controls))
        return std::nullopt;
    Input input{{data, size - sizeof(Controls)}, {}};
    std::memcpy(&input.controls, data + input.media.size(), sizeof(Controls));
    return input;
}

/// Turns any byte into a stream type that is worth a run: one that has a parser, detection, or one that has none.
class TypePicker {
public:
    explicit TypePicker(bool (*hasParser)(int streamType))
    {
        for (int type = 1; type <= UINT8_MAX; ++type) {
            if (hasParser(type))
                m_types.push_back(type);
        }
    }

    int Pick(uint8_t byte) const
    {
        return std::ranges::count(m_types, byte) != 0 ? byte : m_types[byte % m_types.size()];
    }

private:
    std::vector<int> m_types{VX_STREAM_UNKNOWN, VX_STREAM_MKV};
};

} // namespace Tovra::Vexil::Fuzz
