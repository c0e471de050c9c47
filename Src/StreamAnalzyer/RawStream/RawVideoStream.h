#pragma once

#include "ESParse/StartCode.h"
#include "Pipeline/FrameHelper.h"
#include "Pipeline/StreamAnalzyer.h"

namespace Tovra::Vexil {

/// Splits a video stream that has nothing but start codes. No frame states its length, so the codec is shown each unit
/// as it begins and as it ends, and says where a frame is over. No byte is scanned twice.
class CRawVideoStream : public IStreamAnalzyer {
public:
    int ParseData(CLogicData& view, IFrameCallBack& sink) override;
    /// The end of the input ends the picture. Headers that have no picture yet stay for later input.
    int FlushBuffer(CLogicData& view, IFrameCallBack& sink) override;
    void OnClear() override;
    int GetStreamType() const override { return m_format.streamType; }

protected:
    struct Format {
        int streamType;
        int encodeType;
        bool zeroByte; ///< A zero before 00 00 01 belongs to the start code (H.264 B.1.1), not to the unit before.
    };

    /// What the frame being gathered holds so far.
    struct Picture {
        bool present = false;
        int type = kSubtypeUnknown;
        int picstruct = kPictureUnknown; ///< Of its fields together.
    };

    explicit CRawVideoStream(const Format& format) : m_format(format) {}

    /// How many bytes behind the code of a unit CanOpenFrame and OnUnitBegin need.
    virtual int Lookahead(uint8_t /*code*/) const { return 0; }
    /// Asked while no frame is being gathered; the units before one that can are dropped.
    virtual bool CanOpenFrame(const ESUnit& /*unit*/) { return true; }
    virtual void OnUnitBegin(const ESUnit& unit) = 0;
    /// `unit` has enough of its bytes to read its header.
    virtual void OnUnitEnd(const ESUnit& /*unit*/) {}
    /// Adds the picture's type and format to a frame that has its bytes.
    virtual void DescribeFrame(FrameInfo& frame) = 0;

    /// Delivers what lies before the unit being shown, which then is the first of the next frame.
    void EndFrame(uint32_t status = kStatusOk);

    Picture m_picture;
    CFrameHelper m_frameHelper;

private:
    int Scan();
    void BeginUnit(int start, int codePos, const ESUnit& unit);
    void EndUnit(int end);
    ESUnit UnitAt(int codePos, int length);
    int WithZeroByte(int startCodePos) const;
    bool DropIfTooLong(int end);
    int KeepUnfinished();

    const Format m_format;
    // Of the running call.
    CLogicData* m_view = nullptr;
    IFrameCallBack* m_sink = nullptr;

    // Positions in the view. All but the first mean something only while a frame is open.
    int m_scanPos = 0;
    int m_frameStart = 0;
    int m_unitStart = 0;
    int m_unitCodePos = 0;
    bool m_frameOpen = false;
};

} // namespace Tovra::Vexil
