// The bodies of the interfaces themselves. They live here, not in the headers, so that the library exports them.

#include "Component/Outcome.h"

namespace Tovra::Vexil {

#define VX_NOT_PROVIDED(Interface, operation, ...)                                                                     \
    bool Interface::operation(__VA_ARGS__)                                                                             \
    {                                                                                                                  \
        return Fail(kComponentNotProvided);                                                                            \
    }

#define VX_RESERVED_1_TO_6(Interface)                                                                                  \
    VX_NOT_PROVIDED(Interface, rev_func1)                                                                              \
    VX_NOT_PROVIDED(Interface, rev_func2)                                                                              \
    VX_NOT_PROVIDED(Interface, rev_func3)                                                                              \
    VX_NOT_PROVIDED(Interface, rev_func4)                                                                              \
    VX_NOT_PROVIDED(Interface, rev_func5)                                                                              \
    VX_NOT_PROVIDED(Interface, rev_func6)

#define VX_RESERVED_1_TO_23(Interface)                                                                                 \
    VX_RESERVED_1_TO_6(Interface)                                                                                      \
    VX_NOT_PROVIDED(Interface, rev_func7)                                                                              \
    VX_NOT_PROVIDED(Interface, rev_func8)                                                                              \
    VX_NOT_PROVIDED(Interface, rev_func9)                                                                              \
    VX_NOT_PROVIDED(Interface, rev_func10)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func11)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func12)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func13)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func14)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func15)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func16)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func17)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func18)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func19)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func20)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func21)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func22)                                                                             \
    VX_NOT_PROVIDED(Interface, rev_func23)

IVexilData::IVexilData() = default;
IVexilData::IVexilData(const IVexilData&) = default;
IVexilData& IVexilData::operator=(const IVexilData&) = default;
IVexilData::~IVexilData() = default;
VX_RESERVED_1_TO_6(IVexilData)

IVexil::IVexil() = default;
IVexil::IVexil(const IVexil&) = default;
IVexil& IVexil::operator=(const IVexil&) = default;
IVexil::~IVexil() = default;
VX_NOT_PROVIDED(IVexil, put, const void*, unsigned int)
VX_NOT_PROVIDED(IVexil, get, InfoMap&, Memory::TSharedPtr<IVexilData>&)
VX_NOT_PROVIDED(IVexil, clearBuffer)
VX_NOT_PROVIDED(IVexil, setParam, const char*, long long)
VX_NOT_PROVIDED(IVexil, getParam, const char*, long long&)
VX_NOT_PROVIDED(IVexil, setExtInfo, const char*, const void*, unsigned int)
VX_NOT_PROVIDED(IVexil, GetParseType, int*)
VX_NOT_PROVIDED(IVexil, rev_func24)
VX_RESERVED_1_TO_23(IVexil)

IFileParser::IFileParser() = default;
IFileParser::IFileParser(const IFileParser&) = default;
IFileParser& IFileParser::operator=(const IFileParser&) = default;
IFileParser::~IFileParser() = default;
VX_NOT_PROVIDED(IFileParser, open, const char*)
VX_NOT_PROVIDED(IFileParser, close)
// NOLINTNEXTLINE(performance-unnecessary-value-param): the interface fixes the signature.
VX_NOT_PROVIDED(IFileParser, startParse, FrameFunction)
VX_NOT_PROVIDED(IFileParser, getProcess, unsigned int&)
VX_NOT_PROVIDED(IFileParser, getFrameDataByIndexInfo, InfoMap&, Memory::TSharedPtr<IVexilData>&)
VX_NOT_PROVIDED(IFileParser, getFileInfo, InfoMap&)
VX_NOT_PROVIDED(IFileParser, setExtInfo, const char*, const void*, unsigned int)
VX_NOT_PROVIDED(IFileParser, GetParseType, int*)
VX_RESERVED_1_TO_23(IFileParser)

} // namespace Tovra::Vexil
