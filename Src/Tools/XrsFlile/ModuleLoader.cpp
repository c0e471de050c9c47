#include "Tools/XrsFlile/ModuleLoader.h"

#include <atomic>

namespace Tovra::Vexil {
namespace {

constexpr size_t kMaxPathLength = 1023;

constinit std::atomic<void*> g_module{nullptr};

[[gnu::constructor]] void OnLibraryLoad()
{
    SetModuleInstance(Os::ThisModule());
}

} // namespace

bool SetModuleInstance(void* module)
{
    g_module = module;
    return true;
}

std::string GetModuleDir(void* module)
{
    const std::string path = Os::ModulePath(module);
    if (path.empty())
        return "./";
    const size_t separator = path.find_last_of("/\\");
    return separator == path.npos ? std::string() : path.substr(0, separator + 1);
}

Os::Module LoadModuleDll(const char* name)
{
    const std::string path = GetModuleDir(g_module) + name;
    return path.size() <= kMaxPathLength ? LoadDll(path) : nullptr;
}

Os::Module LoadDll(const std::string& path)
{
    return path.ends_with(".dll") ? Os::LoadModule(path.c_str()) : nullptr;
}

} // namespace Tovra::Vexil
