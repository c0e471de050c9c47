#pragma once

#include "Support/Samples.h"

#include <map>

namespace Tovra::Vexil::Testing {

Bytes Mp4Box(std::string_view type, const std::vector<Bytes>& content = {});
/// A box of 32-bit words behind a version and flags of 0.
Bytes Mp4Words(std::string_view type, const std::vector<uint32_t>& words);

// An stsd box with one entry.
Bytes Mp4VideoStsd(std::string_view format, const Bytes& children = {}, int width = kClipWidth);
Bytes Mp4AudioStsd(std::string_view format, const Bytes& children = {}, int sampleRate = 8000);
/// `esFields` are those of the ES_Descriptor before its DecoderConfigDescriptor: ES_ID, flags and what they announce.
Bytes Mp4Esds(uint8_t objectType, const Bytes& decoderSpecificInfo = {}, const Bytes& esFields = Bytes(3));

/// A track whose samples lie in one chunk and last 40 units each, unless `boxes` says otherwise.
struct Mp4Track {
    std::string handler;
    Bytes stsd;
    std::vector<Bytes> samples;
    /// By type, children of stbl and the tkhd box that replace the usual ones; an empty one leaves its box out.
    std::map<std::string, Bytes> boxes = {};
    uint32_t timescale = 1000;
};

struct Mp4Movie {
    std::vector<Mp4Track> tracks;
    int version = 0; ///< Of the header boxes.
    uint64_t creationTime = 0;

    /// Where the first track's samples begin.
    static constexpr uint32_t kDataOffset = 24;

    Bytes Ftyp() const;
    Bytes Mdat() const;
    Bytes Moov() const;
    Bytes File() const { return Concat({Ftyp(), Mdat(), Moov()}); }
};

} // namespace Tovra::Vexil::Testing
