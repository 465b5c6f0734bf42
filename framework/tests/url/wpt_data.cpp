#include "wpt_data.hpp"

#include <fstream>
#include <map>
#include <stdexcept>

namespace fw::test {

const nlohmann::json& wpt_json(const std::string& file_name) {
  static std::map<std::string, nlohmann::json> cache;
  auto it = cache.find(file_name);
  if (it == cache.end()) {
    const std::string path = std::string(QV_TESTDATA_DIR) + "/wpt/" + file_name;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    it = cache.emplace(file_name, nlohmann::json::parse(in)).first;
  }
  return it->second;
}

}  // namespace fw::test
