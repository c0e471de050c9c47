#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Tovra::Vexil {

constexpr std::string_view kXrsScheme = "xrs://";

struct XrsUrlInfo {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
    std::string path;
};

/// Splits "xrs://user:password@host:port/path", of which only the path may be empty. The password may hold ':' and
/// '@'; the path may hold neither.
std::optional<XrsUrlInfo> ParseXrsUrl(std::string_view url);

} // namespace Tovra::Vexil
