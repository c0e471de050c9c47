#pragma once

#include "Fundo/Export.h"
#include "Fundo/Types.h"
#include "Fundo/Version.h"

#include <atomic>

namespace Tovra::Component {

/// The root of every component interface. A new component has one reference, its creator's.
class FUNDO_API IUnknown {
protected:
    IUnknown() = default;
    /// References belong to an object, not to its value: they are not copied.
    IUnknown(const IUnknown&) {}
    IUnknown& operator=(const IUnknown&) { return *this; }
    virtual ~IUnknown();

public:
    /// Deletes the component, however many references it has.
    virtual void destroy() = 0;
    virtual Fundo::CVersion getVersion() = 0;
    /// Both give the new count. The release that brings it to 0 calls destroy.
    virtual int addRef();
    virtual int release();

private:
    std::atomic<int> m_references{1};
};

/// The root of every factory. An interface's own IFactory adds `getLocation` and `create`.
class FUNDO_API IFactoryUnknown {
public:
    virtual ~IFactoryUnknown();

protected:
    /// False when the name is taken.
    bool registerFactory(const char* name);
    /// False unless this factory holds the name.
    bool unregisterFactory(const char* name);
};

/// Null when no factory has that name.
FUNDO_API IFactoryUnknown* findFactory(const char* name);

struct Release {
    void operator()(IUnknown* component) const { component->release(); }
};

/// One reference to a component.
template <class Interface>
using TComPtr = std::unique_ptr<Interface, Release>;

/// Null when no factory of that interface has the name, or when it fails.
template <class Interface>
TComPtr<Interface> createComponent(const char* name, const flex_string& argument = {})
{
    auto* factory = dynamic_cast<typename Interface::IFactory*>(findFactory(name));
    return TComPtr<Interface>(factory ? factory->create(argument) : nullptr);
}

} // namespace Tovra::Component
