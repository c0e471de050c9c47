#include "Tools/XrsFlile/XrsUrl.h"

#include <charconv>

namespace Tovra::Vexil {

std::optional<XrsUrlInfo> ParseXrsUrl(std::string_view url)
{
    if (!url.starts_with(kXrsScheme))
        return std::nullopt;
    url.remove_prefix(kXrsScheme.size());

    const size_t userEnd = url.find(':');
    const size_t passwordEnd = url.rfind('@');
    const size_t hostEnd = url.rfind(':');
    const size_t portEnd = url.find('/', hostEnd);
    if (passwordEnd == url.npos || portEnd == url.npos)
        return std::nullopt;
    if (userEnd == 0 || passwordEnd <= userEnd + 1 || hostEnd <= passwordEnd + 1 || portEnd == hostEnd + 1)
        return std::nullopt;

    XrsUrlInfo parts;
    parts.user = url.substr(0, userEnd);
    parts.password = url.substr(userEnd + 1, passwordEnd - userEnd - 1);
    parts.host = url.substr(passwordEnd + 1, hostEnd - passwordEnd - 1);
    if (url[hostEnd + 1] != '-')
        std::from_chars(&url[hostEnd + 1], &url[portEnd], parts.port);
    parts.path = url.substr(portEnd + 1);
    return parts;
}

} // namespace Tovra::Vexil
