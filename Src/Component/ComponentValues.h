#pragma once

#include <cstdint>

namespace Tovra::Vexil {

// The object interfaces number most things differently from the C interface. Docs/Components.md has the tables.

int ToComponentFrameType(int frameType);
int ToComponentFrameSubType(int subtype);
int ToComponentEncodeType(int frameType, int encodeType);
int ToComponentStreamType(int streamType);
int ToComponentValid(uint32_t status);
int ToComponentDeinterlace(int deinterlace);
int ToComponentDigestAlgorithm(int algorithm);
int ToComponentEncryptAlgorithm(int algorithm);

} // namespace Tovra::Vexil
