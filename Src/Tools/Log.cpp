#include "Tools/Log.h"

#include <algorithm>
#include <array>

namespace Tovra::Vexil {

CFunctionName::CFunctionName(std::string_view signature)
{
    // A helper in an unnamed namespace logs under the name that its enclosing namespace gives it.
    constexpr std::array<std::string_view, 2> kAnonymous = {"(anonymous namespace)::", "{anonymous}::"};

    size_t end = signature.find('(');
    while (end != std::string_view::npos && signature.substr(end).starts_with(kAnonymous[0]))
        end = signature.find('(', end + 1);
    std::string_view name = signature.substr(0, end);
    name.remove_prefix(name.rfind(" Tovra::") + 1); // The return type, where there is one.

    size_t length = 0;
    while (!name.empty() && length < sizeof m_name - 1) {
        const auto anonymous =
            std::ranges::find_if(kAnonymous, [name](std::string_view part) { return name.starts_with(part); });
        if (anonymous != kAnonymous.end()) {
            name.remove_prefix(anonymous->size());
            continue;
        }
        m_name[length++] = name.front();
        name.remove_prefix(1);
    }
    m_name[length] = '\0';
}

} // namespace Tovra::Vexil
