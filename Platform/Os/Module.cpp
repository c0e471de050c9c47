#include "Os/Module.h"

#include <climits>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace Tovra::Os {
namespace {

std::string ProgramPath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

link_map* ModuleAt(const void* address)
{
    Dl_info info;
    void* map = nullptr;
    return dladdr1(address, &info, &map, RTLD_DL_LINKMAP) ? static_cast<link_map*>(map) : nullptr;
}

// A dlopen handle is the address of the module's link map. dlinfo would take any value on trust, so the handle is
// looked for in the loader's list instead, from inside dl_iterate_phdr, which keeps that list still.
const link_map* ModuleOfHandle(const void* handle)
{
    struct Search {
        const void* handle;
        const link_map* map;
    } search{handle, static_cast<const link_map*>(ThisModule())};

    dl_iterate_phdr(
        [](dl_phdr_info*, size_t, void* state) {
            auto& [wanted, map] = *static_cast<Search*>(state);
            while (map && map->l_prev)
                map = map->l_prev;
            while (map && map != wanted)
                map = map->l_next;
            return 1;
        },
        &search);
    return search.map;
}

} // namespace

void ModuleRelease::operator()(void* module) const
{
    dlclose(module);
}

Module LoadModule(const char* path)
{
    return Module(dlopen(path, RTLD_NOW | RTLD_LOCAL));
}

void* FindSymbol(const Module& module, const char* name)
{
    return module ? dlsym(module.get(), name) : nullptr;
}

void* ThisModule()
{
    static const char anchor = 0;
    return ModuleAt(&anchor);
}

std::string ModulePath(void* module)
{
    if (!module)
        return ProgramPath();
    const link_map* map = ModuleOfHandle(module);
    if (!map)
        map = ModuleAt(module);
    if (!map)
        return {};
    // The loader keeps no name for the program itself.
    return map->l_name[0] != '\0' ? map->l_name : ProgramPath();
}

} // namespace Tovra::Os
