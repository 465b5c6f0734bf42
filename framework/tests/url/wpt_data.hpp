#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace fw::test {

// One file of the public web-platform-tests data, read once.
const nlohmann::json& wpt_json(const std::string& file_name);

}  // namespace fw::test
