#include "FileAnalzyer/TS/TSFile.h"

#include "Tools/Log.h"

namespace Tovra::Vexil {
namespace {

/// A read by index takes whole packets.
constexpr int64_t kBlockSize = 1024 * kTSPacketSize;

/// The most PAT and PMT packets that wait for a frame.
constexpr uint32_t kMaxTableBytes = 5 * 1024 * 1024;

/// The elementary-stream bytes of `packets`, as a channel collects them. False when `body` has no room for them.
bool ExtractPayload(ByteSpan packets, CByteBuffer& body)
{
    for (size_t pos = 0; pos + kTSPacketSize <= packets.size(); pos += kTSPacketSize) {
        if (body.TryAppend(TSPacket(packets.subspan(pos).first<kTSPacketSize>()).GetElementaryData().bytes) != kOk)
            return false;
    }
    return true;
}

} // namespace

int CTSFile::ParseFile(const FilePtr& file, IIndexCallBack& sink)
{
    return ParseSlice(file, sink, 0, file->GetFileSize());
}

int CTSFile::ParseSlice(const FilePtr& file, IIndexCallBack& sink, int64_t start, int64_t length)
{
    if (!BeginParse(file))
        return kErrFileOpen;
    m_pIndexCallBack = &sink;
    m_nSliceStart = start;

    const int result = length >= 0 && file->Seek(start, kSeekSet) ? FeedBlocks(*file, length) : kErrFileRead;
    // What a failure leaves in the channels is not a whole frame.
    if (NoteResult(result)) {
        WalkPackets(true);
        m_demuxer.FlushChannels();
    }
    SetProcess(kProgressDone);
    return NotedResult();
}

int CTSFile::FeedBlocks(IFileManipulate& file, int64_t length)
{
    int accepted = kOk;
    int64_t done = 0;
    const int result = ForEachBlock(file, length, [&](ByteSpan block) {
        if (IsStopped() || (accepted = m_view.SetData(block)) != kOk)
            return false;
        WalkPackets(false, block);
        m_view.CommitTail();
        done += std::ssize(block);
        SetProgress(done, length);
        return true;
    });
    return result != kOk ? result : accepted;
}

/// `block` is the view's last chunk. The packets that lie in it are read there, without asking the view.
void CTSFile::WalkPackets(bool atEnd, ByteSpan block)
{
    const int64_t viewOffset = m_nSliceStart + m_view.GetBaseOffset();
    const int blockPos = m_view.GetSize() - static_cast<int>(block.size());
    int pos = 0;
    for (;; pos += kTSPacketSize) {
        std::optional<TSPacket> packet =
            pos >= blockPos ? m_sync.NextConfirmedPacket(block, pos - blockPos) : std::nullopt;
        if (!packet && !(packet = m_sync.NextPacket(m_view, pos, atEnd)))
            break;
        const int64_t offset = viewOffset + pos;
        if (offset != m_nRunEnd)
            m_nRunStart = offset;
        m_nRunEnd = offset + kTSPacketSize;
        const TSFilePos filePos{offset, m_nRunStart};
        NoteResult(m_demuxer.DispatchPacket(*packet, &filePos));
    }
    NoteResult(m_view.Consume(pos));
}

void CTSFile::OnTablePacket(TSPacket packet, const TSFilePos& pos)
{
    if (m_tableLog.GetLength() > kMaxTableBytes) {
        VX_LOG(kLogError, "FrameLen is more than 5M.\n");
        m_tableLog.Clear();
    }
    // Each as a run of its own, so that no range of tables spans anything else.
    NoteResult(m_tableLog.Add(packet, {pos.offset, pos.offset}));
}

void CTSFile::OnFrame(FrameInfo& frame, CTsChnStream& channel)
{
    // The index takes no lone field; the tables wait for the next frame.
    if (frame.valid != kStatusOk)
        return;

    int result = kOk;
    TSPacketLog& packets = channel.GetPacketLog();
    frame.SetData(packets.Bytes());
    if (!m_tableLog.IsEmpty()) {
        frame.SetData(packets.PutInFront(m_tableLog.Bytes()));
        if (frame.framedatalen == 0) {
            m_joinedData.Reset();
            if ((result = m_joinedData.Append(m_tableLog.Bytes())) == kOk)
                result = m_joinedData.Append(packets.Bytes());
            frame.SetData(m_joinedData.Bytes());
        }
    }
    IndexInfo index{};
    if (result == kOk)
        result = AddEntry(index, frame, channel);
    if (result == kOk)
        m_pIndexCallBack->OnIndex(index, frame, nullptr);
    NoteResult(result);
    m_tableLog.Clear();
}

int CTSFile::AddEntry(IndexInfo& index, const FrameInfo& frame, CTsChnStream& channel)
{
    const CVXAutoMutexLock lock(m_readMutex);
    m_framePositions.push_back({channel.GetPid(), m_tableLog.Ranges(), channel.GetPacketLog().Ranges()});
    const int result = m_indexList.AddIndex(index, frame, nullptr);
    if (result != kOk)
        m_framePositions.pop_back();
    return result;
}

int CTSFile::LoadFrame(const IndexInfo& index, FrameInfo& frame, CBlockList& copies)
{
    const FramePos& position = m_framePositions[index.fileindex];
    CByteBuffer packets;
    CByteBuffer body;
    if (packets.Reserve(frame.framedatalen) != kOk || body.Reserve(frame.framebodylen) != kOk)
        return kErrOutOfMemory;

    if (const int result = ReadPackets(position.tableRanges, std::nullopt, packets); result != kOk)
        return result;
    const size_t tableBytes = packets.GetLength();
    if (const int result = ReadPackets(position.ownRanges, position.pid, packets); result != kOk)
        return result;
    // Other lengths than the walk found mean that the file has changed since.
    if (packets.GetLength() != frame.framedatalen || !ExtractPayload(packets.Bytes().subspan(tableBytes), body) ||
        body.GetLength() != frame.framebodylen)
        return kErrFileRead;

    frame.framedata = copies.Adopt(packets);
    frame.framebody = copies.Adopt(body);
    return frame.framedata && frame.framebody ? kOk : kErrOutOfMemory;
}

/// Appends the packets of `ranges`, all or those of one PID, within the room that `packets` has.
int CTSFile::ReadPackets(const std::vector<VX_POSRANGE>& ranges, std::optional<uint16_t> pid, CByteBuffer& packets)
{
    for (const VX_POSRANGE& range : ranges) {
        for (int64_t offset = range.start; offset <= range.end; offset += kBlockSize) {
            if (m_readBlock.Resize(std::min(range.end + 1 - offset, kBlockSize)) != kOk)
                return kErrOutOfMemory;
            if (const int result = ReadAt(offset, m_readBlock.WritableBytes()); result != kOk)
                return result;
            for (size_t pos = 0; pos + kTSPacketSize <= m_readBlock.GetLength(); pos += kTSPacketSize) {
                const TSPacket packet(m_readBlock.Bytes().subspan(pos).first<kTSPacketSize>());
                if ((!pid || packet.Pid() == *pid) && packets.TryAppend(packet.Bytes()) != kOk)
                    return kErrFileRead;
            }
        }
    }
    return kOk;
}

} // namespace Tovra::Vexil
