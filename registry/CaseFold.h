#pragma once

#include <string>
#include <string_view>

namespace registry {

/// Key and value names compare without regard to case, non-ASCII letters included.
std::string foldCase(std::string_view utf8);

} // namespace registry
