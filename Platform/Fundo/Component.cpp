/*
 * Keeps a mutex-guarded table of factories by name, which createComponent searches, and counts the
 * references to components. The table borrows its factories and never deletes them.
 */
#include "Fundo/Component.h"

#include <map>
#include <mutex>

namespace Tovra::Component {
namespace {

std::mutex g_factoryMutex;
std::map<std::string, IFactoryUnknown*, std::less<>> g_factories;

} // namespace

IUnknown::~IUnknown() = default;

int IUnknown::addRef()
{
    return ++m_references;
}

int IUnknown::release()
{
    // The result comes from this local because destroy may already have deleted the counter.
    const int references = --m_references;
    if (references == 0)
        destroy();
    return references;
}

IFactoryUnknown::~IFactoryUnknown() = default;

bool IFactoryUnknown::registerFactory(const char* name)
{
    const std::lock_guard lock(g_factoryMutex);
    return g_factories.emplace(name, this).second;
}

bool IFactoryUnknown::unregisterFactory(const char* name)
{
    const std::lock_guard lock(g_factoryMutex);
    const auto found = g_factories.find(name);
    // A factory that was refused a taken name must not remove the holder's entry.
    if (found == g_factories.end() || found->second != this)
        return false;
    g_factories.erase(found);
    return true;
}

IFactoryUnknown* findFactory(const char* name)
{
    const std::lock_guard lock(g_factoryMutex);
    // A null name must not reach the string comparison.
    const auto found = name ? g_factories.find(name) : g_factories.end();
    return found != g_factories.end() ? found->second : nullptr;
}

} // namespace Tovra::Component
