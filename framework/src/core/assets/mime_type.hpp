#pragma once
#include <string>
#include <string_view>

namespace fw::detail {

// The media type for a file name by its extension; "application/octet-stream" when unknown.
std::string mime_type_for(std::string_view name);

}  // namespace fw::detail
