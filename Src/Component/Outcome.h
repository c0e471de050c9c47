#pragma once

#include "Fundo/Version.h"
#include "Records/Codes.h"
#include "VexilComponents.h"

#include <new>
#include <string_view>

namespace Tovra::Vexil {

constexpr Fundo::CVersion kComponentVersion{"Vexil", 1, 3, 44, "38502", "Feb  1 2019"};

int ToComponentError(int result);

constexpr bool ResultToBool(int result)
{
    return result == kOk;
}

/// Makes an internal result the framework's last error, be it a success or a failure.
bool Report(int result);

/// Sets the framework's last error and gives false.
bool Fail(ComponentError error);

/// Runs the body of an interface operation, from which no failed allocation may escape.
template <class Body>
bool Guarded(Body body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Fail(kComponentOutOfMemory);
    }
}

/// The answer of GetParseType for a stream type.
bool ReportParseType(int streamType, int& parseType);

/// The key type that a setExtInfo name stands for; kEncryptNone for any other name.
int KeyTypeFromName(std::string_view name);

} // namespace Tovra::Vexil
