#include "Tools/Log.h"

#include <algorithm>

namespace Tovra::Vexil {

CFunctionName::CFunctionName(std::string_view signature)
{
    constexpr std::string_view kClangAnonymous = "(anonymous namespace)";

    size_t end = signature.find('(');
    while (end != std::string_view::npos && signature.substr(end).starts_with(kClangAnonymous))
        end = signature.find('(', end + 1);
    std::string_view name = signature.substr(0, end);
    name.remove_prefix(name.rfind(" Tovra::") + 1); // The return type, where there is one.
    m_name[name.copy(m_name, sizeof m_name - 1)] = '\0';
}

} // namespace Tovra::Vexil
