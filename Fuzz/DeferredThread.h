#pragma once

// Under the sanitizer a new thread costs many times what the parse of a small file does. The targets therefore link
// a CVXThread that starts none: its work waits for RunWorker.

namespace Tovra::Vexil::Fuzz {

/// Does all the work of the worker that was started last, on the calling thread.
void RunWorker();

} // namespace Tovra::Vexil::Fuzz
