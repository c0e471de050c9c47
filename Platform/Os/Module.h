#pragma once

#include <memory>
#include <string>

namespace Tovra::Os {

struct ModuleRelease {
    void operator()(void* module) const;
};

/// One reference to a loaded module.
using Module = std::unique_ptr<void, ModuleRelease>;

/// Null when the module cannot be loaded.
Module LoadModule(const char* path);

/// Null when the module does not export `name`.
void* FindSymbol(const Module& module, const char* name);

/// The handle of the module that this code is linked into.
void* ThisModule();

/// The file of a loaded module, named by its dlopen handle or by any address inside it. Null names the program; a
/// value that names no module gives an empty text.
std::string ModulePath(void* module);

} // namespace Tovra::Os
