#pragma once

#include "Fundo/Export.h"

namespace Tovra::Fundo {

/// The version of a library. The texts are static.
struct FUNDO_API CVersion {
    const char* name;
    int major;
    int minor;
    int revision;
    const char* build;
    const char* date;

    /// Logs the record as a notice.
    void print() const;
};

} // namespace Tovra::Fundo
