#pragma once

#include "Os/Module.h"

#include <string>

namespace Tovra::Vexil {

/// Names the module beside which LoadModuleDll looks, as for Os::ModulePath. At first that is this library.
bool SetModuleInstance(void* module);

/// The module's directory with its last separator: empty for a bare file name, "./" when there is no name.
std::string GetModuleDir(void* module);

/// Loads `name` from the directory of the module that SetModuleInstance named.
Os::Module LoadModuleDll(const char* name);

/// Loads nothing unless the path ends in ".dll", which plug-ins keep on every platform.
Os::Module LoadDll(const std::string& path);

} // namespace Tovra::Vexil
