#pragma once

#include "Records/FrameInfo.h"
#include "Tools/FileReader.h"

namespace Tovra::Vexil {

/// One piece of a media object: of a picture, or of an audio frame.
struct ASF_PAYLOAD_INFO {
    ByteSpan data; ///< Valid during OnPayload.
    int64_t fileOffset;
    int streamNumber;
    bool keyFrame;
    uint32_t mediaObjectNumber;
    uint32_t offsetIntoMediaObject;
    uint32_t mediaObjectSize;  ///< 0 when the payload does not state it.
    uint32_t presentationTime; ///< In milliseconds, with the file's preroll.
    bool wholeObject = false;  ///< A sub-payload of a compressed payload, which is a media object of its own.
};

class IASFDataObjectListener {
public:
    virtual void OnPayload(const ASF_PAYLOAD_INFO& payload) = 0;
    /// Before each packet, with its file offset; false ends the walk.
    virtual bool OnPacket(int64_t fileOffset) = 0;

protected:
    ~IASFDataObjectListener() = default;
};

/// Walks the packets of the Data Object, which are all of one size.
class CASFDataObject {
public:
    explicit CASFDataObject(IASFDataObjectListener& listener) : m_listener(listener) {}

    /// From the object's first byte to the first index or the end of the file: the packet count is not trusted, since
    /// a recorder fills it in only when it closes the file. A damaged packet is no error.
    int Parse(CFileReader& reader, uint32_t packetSize);

private:
    /// The file's last packet may be shorter than `packetSize`.
    void ParsePacket(ByteSpan packet, uint32_t packetSize, int64_t fileOffset);
    /// `payload` has the fields of a compressed payload, whose data is `data`.
    void DeliverSubPayloads(ASF_PAYLOAD_INFO payload, uint8_t timeDelta, ByteSpan data);

    IASFDataObjectListener& m_listener;
};

} // namespace Tovra::Vexil
