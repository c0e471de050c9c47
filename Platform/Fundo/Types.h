#pragma once

// The base library's vocabulary types, which are the standard library's.

#include <functional>
#include <memory>
#include <string>

namespace Tovra {

using flex_string = std::string;

namespace Memory {
template <class T>
using TSharedPtr = std::shared_ptr<T>;
}

namespace Fundo {
template <class Result, class First, class Second>
using TFunction2 = std::function<Result(First, Second)>;
}

} // namespace Tovra
