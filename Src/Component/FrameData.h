#pragma once

#include "IVexilData.h"
#include "Records/IndexInfo.h"

namespace Tovra::Vexil {

/// Writes the keys of a frame, and of its index entry and its file's summary where there are such, and gives the
/// object that points at its bytes.
CVexilDataImpl BuildFrameData(const VX_FRAME_INFO& frame, const IndexInfo* index, const FileInfo* summary,
                              InfoMap& info);

/// The same for the internal records, with an object that the host may keep.
Memory::TSharedPtr<IVexilData> ShareFrameData(const FrameInfo& frame, const ExtKXAVIFrameInfo& ext,
                                              const IndexInfo* index, const FileInfo* summary, InfoMap& info);

void FillFileInfoKeys(const FileInfo& summary, InfoMap& info);

} // namespace Tovra::Vexil
