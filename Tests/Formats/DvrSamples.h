#pragma once

// One packet of each small recorder format. Head bytes that carry nothing are kFiller.

#include "Support/Media.h"

namespace Tovra::Vexil::Testing::Dvr {

constexpr uint8_t kFiller = 0xEE;

// What the heads say, chosen to differ from what the clips say.
constexpr int kHeadWidth = 352;
constexpr int kHeadHeight = 288;
constexpr int kHeadRate = 12;
constexpr int kHeadSampleRate = 16000;
constexpr uint32_t kHeadTimestamp = 0x81020304;
constexpr int kHeadNumber = 700;
constexpr int kDaliTicks = 200;
/// Noon UTC on 15 June 2021: June in every time zone.
constexpr uint32_t kDaliClock = 1623758400;

Bytes DvrPacket(const Bytes& body, uint32_t word = 0x10000902);
Bytes HuangHePacket(const Bytes& body, int rate = kHeadRate);
Bytes LvffPacket(const Bytes& body, int rate = kHeadRate);
Bytes SanliPacket(const Bytes& body, int kind = 1);
Bytes Pu8000Packet(const Bytes& body, int kind = 5);
Bytes HengYiFileHeader();
Bytes HengYiPacket(const Bytes& body, int kind = 1);
Bytes LangChiVideo(const Bytes& body, bool extended = true);
Bytes LangChiAudio(const Bytes& body);
Bytes TdwyVideo(const Bytes& body);
Bytes TdwyAudio(const Bytes& body);
Bytes TdwyOther();
Bytes H3cPacket(const Bytes& body, int kind, bool last = false);
Bytes DaliH264Packet(const Bytes& body, int kind = 0);
Bytes DaliMpeg4Packet(const Bytes& body, int kind = 1);
Bytes MdvrxPacket(const Packet& picture, std::string_view codec = "H264");
Bytes ZwsjPacket(const Bytes& body);
/// `unit` begins with its start code.
Bytes DongYangUnit(const Bytes& unit);
/// A unit for each NAL unit of the picture.
Bytes DongYangUnits(const Bytes& picture);
Bytes XgztPacket(const Bytes& body, uint32_t kind = 0, uint32_t trailer = 0xFFFFFFFF);

} // namespace Tovra::Vexil::Testing::Dvr
