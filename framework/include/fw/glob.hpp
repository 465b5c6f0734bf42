#pragma once
// Shell-style glob over a whole label: * any run, ? one code point, [abc] [a-z] [!x] [^x] classes,
// and \ to take the next character literally. Texts are UTF-8.
#include <string_view>

namespace fw {

bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace fw
