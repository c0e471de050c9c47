/*
 * Fills a public VX_FRAME_INFO from the packed FrameInfo and, for frames that have one, an
 * ExtKXAVIFrameInfo. MakePublicFrame builds a whole record: it clears what the copies will not
 * write, then lets the two CopyToPublicFrame overloads lay their fields over it. The overloads
 * write separate sets of members, so either can be used alone on a record that already holds the
 * other's. Compile-time checks carry the layout: first the public offsets are pinned, then each
 * block copy is backed by checks that both records agree along its length. Pointers are copied as
 * pointers, so the buffers behind the frame must outlive the use of the public record.
 */
#include "Records/PublicFrame.h"

#include "Records/ZeroRecord.h"

#include <cstddef>
#include <cstring>

namespace Tovra::Vexil {

// Callers are compiled against these offsets.
static_assert(sizeof(VX_FRAME_INFO) == 552);
// Moving a listed member breaks the build here instead of breaking a compiled caller. The numbers
// assume 8-byte pointers: framebody at 16 puts framebodylen at 24. Members keep their natural
// alignment, unlike those of the packed inner records: framebodylen ends at 28, yet framedata,
// being a pointer, starts at 32.
static_assert(offsetof(VX_FRAME_INFO, frametype) == 0);
static_assert(offsetof(VX_FRAME_INFO, framesubtype) == 4);
static_assert(offsetof(VX_FRAME_INFO, encodetype) == 8);
static_assert(offsetof(VX_FRAME_INFO, streamtype) == 12);
static_assert(offsetof(VX_FRAME_INFO, framebody) == 16);
static_assert(offsetof(VX_FRAME_INFO, framebodylen) == 24);
static_assert(offsetof(VX_FRAME_INFO, framedata) == 32);
static_assert(offsetof(VX_FRAME_INFO, framedatalen) == 40);
static_assert(offsetof(VX_FRAME_INFO, year) == 44);
static_assert(offsetof(VX_FRAME_INFO, month) == 48);
static_assert(offsetof(VX_FRAME_INFO, day) == 52);
static_assert(offsetof(VX_FRAME_INFO, hour) == 56);
static_assert(offsetof(VX_FRAME_INFO, minute) == 60);
static_assert(offsetof(VX_FRAME_INFO, second) == 64);
static_assert(offsetof(VX_FRAME_INFO, millisecond) == 68);
static_assert(offsetof(VX_FRAME_INFO, timestamp) == 72);
static_assert(offsetof(VX_FRAME_INFO, frameseq) == 76);
static_assert(offsetof(VX_FRAME_INFO, rate) == 80);
static_assert(offsetof(VX_FRAME_INFO, width) == 84);
static_assert(offsetof(VX_FRAME_INFO, height) == 88);
static_assert(offsetof(VX_FRAME_INFO, deinterlace) == 92);
static_assert(offsetof(VX_FRAME_INFO, samplespersec) == 100);
static_assert(offsetof(VX_FRAME_INFO, bitspersample) == 104);
static_assert(offsetof(VX_FRAME_INFO, channels) == 108);
static_assert(offsetof(VX_FRAME_INFO, valid) == 112);
static_assert(offsetof(VX_FRAME_INFO, fogvalid) == 116);
static_assert(offsetof(VX_FRAME_INFO, fogthmode) == 120);
static_assert(offsetof(VX_FRAME_INFO, fogthintension) == 124);
static_assert(offsetof(VX_FRAME_INFO, fogairlightmode) == 128);
static_assert(offsetof(VX_FRAME_INFO, fogairlightintension) == 132);
static_assert(offsetof(VX_FRAME_INFO, svcalllevels) == 136);
static_assert(offsetof(VX_FRAME_INFO, svclevelorder) == 137);
static_assert(offsetof(VX_FRAME_INFO, tpcompanytype) == 138);
static_assert(offsetof(VX_FRAME_INFO, tpstreamheaderlen) == 140);
static_assert(offsetof(VX_FRAME_INFO, matotalchannels) == 142);
static_assert(offsetof(VX_FRAME_INFO, macurchannel) == 143);
static_assert(offsetof(VX_FRAME_INFO, encrypttype) == 144);
static_assert(offsetof(VX_FRAME_INFO, encryptlen) == 148);
static_assert(offsetof(VX_FRAME_INFO, customchangetype) == 152);
static_assert(offsetof(VX_FRAME_INFO, custonchangelen) == 153);
static_assert(offsetof(VX_FRAME_INFO, custonchangevalue) == 154);
static_assert(offsetof(VX_FRAME_INFO, ratevalue) == 156);
static_assert(offsetof(VX_FRAME_INFO, ratedenominator) == 158);
static_assert(offsetof(VX_FRAME_INFO, n_slice) == 160);
static_assert(offsetof(VX_FRAME_INFO, m_slice) == 162);
static_assert(offsetof(VX_FRAME_INFO, blockwidth) == 164);
static_assert(offsetof(VX_FRAME_INFO, blockheight) == 166);
static_assert(offsetof(VX_FRAME_INFO, blockdataoffset) == 168);
static_assert(offsetof(VX_FRAME_INFO, blockdatasize) == 170);
static_assert(offsetof(VX_FRAME_INFO, fisheyegain) == 172);
static_assert(offsetof(VX_FRAME_INFO, fisheyedenoiselevel) == 173);
static_assert(offsetof(VX_FRAME_INFO, fishinstallstyle) == 174);
static_assert(offsetof(VX_FRAME_INFO, fisheyecorrectmode) == 175);
static_assert(offsetof(VX_FRAME_INFO, fisheyecircle_x) == 176);
static_assert(offsetof(VX_FRAME_INFO, fisheyecircle_y) == 178);
static_assert(offsetof(VX_FRAME_INFO, fisheyeradius) == 180);
static_assert(offsetof(VX_FRAME_INFO, encryptoffset) == 182);
static_assert(offsetof(VX_FRAME_INFO, picstruct) == 184);
static_assert(offsetof(VX_FRAME_INFO, ratiowidth) == 188);
static_assert(offsetof(VX_FRAME_INFO, ratioheigth) == 189);
static_assert(offsetof(VX_FRAME_INFO, ratioencodewidth) == 190);
static_assert(offsetof(VX_FRAME_INFO, ratioencodeheight) == 191);
static_assert(offsetof(VX_FRAME_INFO, digtalsignaturesamplelen) == 192);
static_assert(offsetof(VX_FRAME_INFO, digtalsignatureencdeclen) == 196);
static_assert(offsetof(VX_FRAME_INFO, digtalsignaturedigestalgorithm) == 198);
static_assert(offsetof(VX_FRAME_INFO, digtalsignatureencryptalogrithm) == 199);
static_assert(offsetof(VX_FRAME_INFO, digtalsignatureencdecptr) == 200);
static_assert(offsetof(VX_FRAME_INFO, rotationangle) == 208);
static_assert(offsetof(VX_FRAME_INFO, tagB0len) == 209);
static_assert(offsetof(VX_FRAME_INFO, tagB0type) == 210);
static_assert(offsetof(VX_FRAME_INFO, tagB0data) == 216);
static_assert(offsetof(VX_FRAME_INFO, bitspersec) == 224);
static_assert(offsetof(VX_FRAME_INFO, auxdata) == 232);
static_assert(offsetof(VX_FRAME_INFO, auxdatalen) == 240);
static_assert(offsetof(VX_FRAME_INFO, groupmark) == 244);
static_assert(offsetof(VX_FRAME_INFO, tagB1len) == 245);
static_assert(offsetof(VX_FRAME_INFO, markflag) == 246);
static_assert(offsetof(VX_FRAME_INFO, tagB1data) == 248);
static_assert(offsetof(VX_FRAME_INFO, refframeseq) == 256);
static_assert(offsetof(VX_FRAME_INFO, tagB3value) == 260);
static_assert(offsetof(VX_FRAME_INFO, tagB3byte1) == 264);
static_assert(offsetof(VX_FRAME_INFO, tagB3byte2) == 265);
static_assert(offsetof(VX_FRAME_INFO, programcount) == 266);
static_assert(offsetof(VX_FRAME_INFO, programnumber) == 268);
static_assert(offsetof(VX_FRAME_INFO, tagB4cols) == 270);
static_assert(offsetof(VX_FRAME_INFO, tagB4rows) == 271);
static_assert(offsetof(VX_FRAME_INFO, tagB4offset) == 272);
static_assert(offsetof(VX_FRAME_INFO, tagB4size) == 274);
static_assert(offsetof(VX_FRAME_INFO, dataattr1) == 276);
static_assert(offsetof(VX_FRAME_INFO, dataattr2) == 277);
static_assert(offsetof(VX_FRAME_INFO, dataattr3) == 278);
static_assert(offsetof(VX_FRAME_INFO, dataword1) == 280);
static_assert(offsetof(VX_FRAME_INFO, dataword2) == 282);
static_assert(offsetof(VX_FRAME_INFO, dataattr4) == 284);
static_assert(offsetof(VX_FRAME_INFO, dataattr5) == 285);
static_assert(offsetof(VX_FRAME_INFO, encryptkeycheck) == 286);
static_assert(offsetof(VX_FRAME_INFO, encryptiv) == 288);
static_assert(offsetof(VX_FRAME_INFO, encryptkeyid) == 304);

namespace {

/// Members that follow one another alike in the inner and the public record are copied as one run of bytes. Each
/// member named checks that it lies as far from the run's first member in both, and that it is as large.
#define VX_IN_RUN(From, first, member)                                                                                 \
    static_assert(offsetof(From, member) - offsetof(From, first) ==                                                    \
                      offsetof(VX_FRAME_INFO, member) - offsetof(VX_FRAME_INFO, first) &&                              \
                  sizeof(From::member) == sizeof(VX_FRAME_INFO::member))

// Offsets and size are template arguments, so each run has a length known at compile time, which
// lets the compiler turn the copy into a few plain loads and stores.
template <size_t FromOffset, size_t ToOffset, size_t Size, class From>
void CopyRun(const From& from, VX_FRAME_INFO& out)
{
    // The copy goes through bytes because the source is packed: a run may start at an odd address,
    // as rate does at offset 109 of FrameInfo, where a typed load would not be aligned.
    std::memcpy(reinterpret_cast<uint8_t*>(&out) + ToOffset, reinterpret_cast<const uint8_t*>(&from) + FromOffset,
                Size);
}

/// The run from `first` to `last`, which VX_IN_RUN has checked member by member.
#define VX_COPY_RUN(From, from, first, last)                                                                           \
    CopyRun<offsetof(From, first), offsetof(VX_FRAME_INFO, first),                                                     \
            offsetof(From, last) + sizeof(From::last) - offsetof(From, first)>(from, out)

// These lists and the VX_COPY_RUN calls below must change together. A copy takes everything from
// its first to its last member, but only members named here are compared, so one added to a run
// needs its own line. This first run ends at framebodylen because framedata comes next at 28 in
// FrameInfo but at 32 in the public record.
VX_IN_RUN(FrameInfo, frametype, framesubtype);
VX_IN_RUN(FrameInfo, frametype, encodetype);
VX_IN_RUN(FrameInfo, frametype, streamtype);
VX_IN_RUN(FrameInfo, frametype, framebody);
VX_IN_RUN(FrameInfo, frametype, framebodylen);
// framedata to frameseq is the longest run of FrameInfo: 48 bytes, from offset 28 to offset 32. It
// cannot go on, since valid follows frameseq in FrameInfo while the public record has rate there.
VX_IN_RUN(FrameInfo, framedata, framedatalen);
VX_IN_RUN(FrameInfo, framedata, year);
VX_IN_RUN(FrameInfo, framedata, month);
VX_IN_RUN(FrameInfo, framedata, day);
VX_IN_RUN(FrameInfo, framedata, hour);
VX_IN_RUN(FrameInfo, framedata, minute);
VX_IN_RUN(FrameInfo, framedata, second);
VX_IN_RUN(FrameInfo, framedata, millisecond);
VX_IN_RUN(FrameInfo, framedata, timestamp);
VX_IN_RUN(FrameInfo, framedata, frameseq);
VX_IN_RUN(FrameInfo, rate, width);
VX_IN_RUN(FrameInfo, rate, height);
VX_IN_RUN(FrameInfo, rate, deinterlace);
// bitspersec is left out although it follows channels in FrameInfo: the public record keeps it at
// 224, far from channels at 108.
VX_IN_RUN(FrameInfo, samplespersec, bitspersample);
VX_IN_RUN(FrameInfo, samplespersec, channels);
VX_IN_RUN(FrameInfo, matotalchannels, macurchannel);
VX_IN_RUN(FrameInfo, auxdata, auxdatalen);
VX_IN_RUN(FrameInfo, encrypttype, encryptlen);
VX_IN_RUN(FrameInfo, programcount, programnumber);
VX_IN_RUN(FrameInfo, ratevalue, ratedenominator);
// The dataattr and dataword members need two runs. In FrameInfo dataword1 follows dataattr3 at
// once, at 154 after 153, while the public record aligns it to 280 after 278.
VX_IN_RUN(FrameInfo, dataattr1, dataattr2);
VX_IN_RUN(FrameInfo, dataattr1, dataattr3);
VX_IN_RUN(FrameInfo, dataword1, dataword2);
VX_IN_RUN(FrameInfo, dataword1, dataattr4);
VX_IN_RUN(FrameInfo, dataword1, dataattr5);
VX_IN_RUN(FrameInfo, tpcompanytype, tpstreamheaderlen);
VX_IN_RUN(FrameInfo, svcalllevels, svclevelorder);

// The extension record is packed too, so its runs break where the public record aligns a member.
// tagB0data, for example, comes straight after tagB0type at 77, but in the public record tagB0type
// ends at 212 and the pointer starts at 216.
VX_IN_RUN(ExtKXAVIFrameInfo, fogvalid, fogthmode);
VX_IN_RUN(ExtKXAVIFrameInfo, fogvalid, fogthintension);
VX_IN_RUN(ExtKXAVIFrameInfo, fogvalid, fogairlightmode);
VX_IN_RUN(ExtKXAVIFrameInfo, fogvalid, fogairlightintension);
VX_IN_RUN(ExtKXAVIFrameInfo, customchangetype, custonchangelen);
VX_IN_RUN(ExtKXAVIFrameInfo, customchangetype, custonchangevalue);
VX_IN_RUN(ExtKXAVIFrameInfo, n_slice, m_slice);
VX_IN_RUN(ExtKXAVIFrameInfo, n_slice, blockwidth);
VX_IN_RUN(ExtKXAVIFrameInfo, n_slice, blockheight);
VX_IN_RUN(ExtKXAVIFrameInfo, n_slice, blockdataoffset);
VX_IN_RUN(ExtKXAVIFrameInfo, n_slice, blockdatasize);
VX_IN_RUN(ExtKXAVIFrameInfo, n_slice, fisheyegain);
VX_IN_RUN(ExtKXAVIFrameInfo, n_slice, fisheyedenoiselevel);
VX_IN_RUN(ExtKXAVIFrameInfo, n_slice, fishinstallstyle);
VX_IN_RUN(ExtKXAVIFrameInfo, n_slice, fisheyecorrectmode);
VX_IN_RUN(ExtKXAVIFrameInfo, n_slice, fisheyecircle_x);
VX_IN_RUN(ExtKXAVIFrameInfo, n_slice, fisheyecircle_y);
VX_IN_RUN(ExtKXAVIFrameInfo, n_slice, fisheyeradius);
VX_IN_RUN(ExtKXAVIFrameInfo, ratiowidth, ratioheigth);
VX_IN_RUN(ExtKXAVIFrameInfo, ratiowidth, ratioencodewidth);
VX_IN_RUN(ExtKXAVIFrameInfo, ratiowidth, ratioencodeheight);
VX_IN_RUN(ExtKXAVIFrameInfo, ratiowidth, digtalsignaturesamplelen);
VX_IN_RUN(ExtKXAVIFrameInfo, ratiowidth, digtalsignatureencdeclen);
VX_IN_RUN(ExtKXAVIFrameInfo, ratiowidth, digtalsignaturedigestalgorithm);
VX_IN_RUN(ExtKXAVIFrameInfo, ratiowidth, digtalsignatureencryptalogrithm);
VX_IN_RUN(ExtKXAVIFrameInfo, ratiowidth, digtalsignatureencdecptr);
VX_IN_RUN(ExtKXAVIFrameInfo, tagB0len, tagB0type);
VX_IN_RUN(ExtKXAVIFrameInfo, tagB1data, refframeseq);
VX_IN_RUN(ExtKXAVIFrameInfo, tagB1data, tagB3value);
VX_IN_RUN(ExtKXAVIFrameInfo, tagB1data, tagB3byte1);
VX_IN_RUN(ExtKXAVIFrameInfo, tagB1data, tagB3byte2);
VX_IN_RUN(ExtKXAVIFrameInfo, tagB4cols, tagB4rows);
VX_IN_RUN(ExtKXAVIFrameInfo, tagB4cols, tagB4offset);
VX_IN_RUN(ExtKXAVIFrameInfo, tagB4cols, tagB4size);

} // namespace

// Every frame crosses here, so the members go over in runs rather than one by one.
void CopyToPublicFrame(const FrameInfo& frame, VX_FRAME_INFO& out)
{
    // The macro writes to whatever is called `out` where it is used, so the parameter has to keep
    // that name. The inner records have no padding, so a run holds nothing but its checked members
    // and cannot spill onto reserved bytes of the public record.
    VX_COPY_RUN(FrameInfo, frame, frametype, framebodylen);
    VX_COPY_RUN(FrameInfo, frame, framedata, frameseq);
    VX_COPY_RUN(FrameInfo, frame, rate, deinterlace);
    VX_COPY_RUN(FrameInfo, frame, samplespersec, channels);
    VX_COPY_RUN(FrameInfo, frame, matotalchannels, macurchannel);
    VX_COPY_RUN(FrameInfo, frame, auxdata, auxdatalen);
    VX_COPY_RUN(FrameInfo, frame, encrypttype, encryptlen);
    VX_COPY_RUN(FrameInfo, frame, programcount, programnumber);
    VX_COPY_RUN(FrameInfo, frame, ratevalue, ratedenominator);
    VX_COPY_RUN(FrameInfo, frame, dataattr1, dataattr3);
    VX_COPY_RUN(FrameInfo, frame, dataword1, dataattr5);
    VX_COPY_RUN(FrameInfo, frame, tpcompanytype, tpstreamheaderlen);
    VX_COPY_RUN(FrameInfo, frame, svcalllevels, svclevelorder);
    // These members have no neighbour in common between the two layouts and go over one at a time.
    // The descriptor positions and the `decrypted` flag of FrameInfo are not passed on.
    out.valid = frame.valid;
    out.encryptoffset = frame.encryptoffset;
    out.picstruct = frame.picstruct;
    out.rotationangle = frame.rotationangle;
    out.bitspersec = frame.bitspersec;
    out.groupmark = frame.groupmark;
    out.markflag = frame.markflag;
    out.encryptkeycheck = frame.encryptkeycheck;
    // The two arrays stand in opposite order, encryptkeyid before encryptiv in FrameInfo (164 and
    // 184) and after it in the public record (304 and 288), so no single run could cover both.
    std::memcpy(out.encryptiv, frame.encryptiv, sizeof out.encryptiv);
    std::memcpy(out.encryptkeyid, frame.encryptkeyid, sizeof out.encryptkeyid);
}

// Fields of FrameInfo that lie between the extension fields are stepped over, so this may run
// before or after the other overload. The record's own frameseq and extsubtype stay behind: the
// public frameseq comes from FrameInfo, and only refframeseq is taken from here.
void CopyToPublicFrame(const ExtKXAVIFrameInfo& ext, VX_FRAME_INFO& out)
{
    VX_COPY_RUN(ExtKXAVIFrameInfo, ext, fogvalid, fogairlightintension);
    VX_COPY_RUN(ExtKXAVIFrameInfo, ext, customchangetype, custonchangevalue);
    VX_COPY_RUN(ExtKXAVIFrameInfo, ext, n_slice, fisheyeradius);
    VX_COPY_RUN(ExtKXAVIFrameInfo, ext, ratiowidth, digtalsignatureencdecptr);
    VX_COPY_RUN(ExtKXAVIFrameInfo, ext, tagB0len, tagB0type);
    VX_COPY_RUN(ExtKXAVIFrameInfo, ext, tagB1data, tagB3byte2);
    VX_COPY_RUN(ExtKXAVIFrameInfo, ext, tagB4cols, tagB4size);
    // A lone pointer and a lone length: alignment cuts tagB0data off from tagB0type, and tagB1len
    // sits at 245 in the public record, apart from tagB1data at 248.
    out.tagB0data = ext.tagB0data;
    out.tagB1len = ext.tagB1len;
}

namespace {

/// From the first extension field of the public record to its last. Between them lie members of FrameInfo and reserved
/// ones, but no extension field lies outside.
constexpr size_t kExtBegin = offsetof(VX_FRAME_INFO, fogvalid);
// The span runs from 116 to 274 + 2 = 276. Those 160 bytes make exactly ten 16-byte stores, with
// no overlapping one at the end. An extension field added outside this range would keep its old
// value in a reused record when there is no `ext`.
constexpr size_t kExtEnd = offsetof(VX_FRAME_INFO, tagB4size) + sizeof(VX_FRAME_INFO::tagB4size);

// Tells whether the reserved members can be left alone. It only reads, which is the cheap path for
// a record that is filled again and again.
bool ReservedAreZero(const VX_FRAME_INFO& out)
{
    // Or-ing the small members together gives 0 only if each of them is 0, so one comparison
    // replaces seven.
    const uint32_t small =
        out.reserved1 | out.reserved2 | out.reserved3 | out.reserved4 | out.reserved5 | out.reserved6 | out.reserved7;
    // The larger reserved8 is looked at only once the small members have turned out to be 0.
    return small == 0 && IsZeroRecord(out.reserved8);
}

// Has to clear the same members that ReservedAreZero tests. One tested but not cleared would send
// every later frame through here again; one cleared but not tested could keep a stale value.
void ZeroReserved(VX_FRAME_INFO& out)
{
    out.reserved1 = out.reserved2 = out.reserved4 = out.reserved5 = 0;
    out.reserved3 = out.reserved6 = out.reserved7 = 0;
    // reserved8 goes through ZeroRecord, which takes nothing smaller than 16 bytes.
    ZeroRecord(out.reserved8);
}

} // namespace

// Whatever an earlier frame left in `out` is either overwritten or cleared, so one record can
// serve many frames, with and without `ext`, in any order.
void MakePublicFrame(const FrameInfo& frame, const ExtKXAVIFrameInfo* ext, VX_FRAME_INFO& out)
{
    // Every frame crosses here. Writing is what costs: the reserved members are zeroed only when they are not 0, and
    // the extension fields without `ext` in a few wide stores, before the frame's own fields among them are copied.
    if (!ReservedAreZero(out))
        ZeroReserved(out);
    // This has to come before the frame is copied. The span also covers members of FrameInfo, such
    // as svcalllevels at 136 and auxdata at 232, which would otherwise be wiped after they were
    // set.
    if (!ext)
        ZeroRecordSpan<kExtBegin, kExtEnd>(out);
    // With `ext` the zeroing is skipped, because the second copy writes each extension field
    // itself. The two copies touch different members, so their order does not matter.
    CopyToPublicFrame(frame, out);
    if (ext)
        CopyToPublicFrame(*ext, out);
}

#undef VX_COPY_RUN
#undef VX_IN_RUN

} // namespace Tovra::Vexil
