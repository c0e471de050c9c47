#pragma once

#include "Fundo/Export.h"
#include "Fundo/Types.h"

namespace Tovra::Fundo {

/// Each thread has its own last error, 0 at first.
FUNDO_API void setLastError(int code);
FUNDO_API int getLastError();

/// The texts are the same for all threads. A code without one gives an empty text.
FUNDO_API void setErrorMessage(int code, const flex_string& message);
FUNDO_API flex_string getErrorMessage(int code);

} // namespace Tovra::Fundo
