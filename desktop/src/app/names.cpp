#include "app/names.hpp"

#include "app/state.hpp"
#include "config/settings.hpp"

namespace quorvane {

std::string link_view_label(std::int64_t id) {
  return std::string(kLinkViewPrefix) + std::to_string(id);
}

bool is_link_view_label(std::string_view label) {
  return label.starts_with(kLinkViewPrefix);
}

std::string tray_link_item_id(std::int64_t id) {
  return std::string(kTrayLinkPrefix) + std::to_string(id);
}

std::optional<std::string> strip_id_of_tray_item(std::string_view item_id) {
  if (!item_id.starts_with(kTrayLinkPrefix)) return std::nullopt;
  return std::string(item_id.substr(kTrayLinkPrefix.size()));
}

std::string strip_id_of_label(const std::string& label) {
  if (label == kSiteView) return label;
  std::string_view rest = label;
  while (rest.starts_with(kLinkViewPrefix)) rest.remove_prefix(kLinkViewPrefix.size());
  return std::string(rest);
}

std::string https_address(std::string_view host, std::string_view path) {
  return "https://" + std::string(host) + std::string(path);
}

std::string site_address(std::string_view path) {
  return https_address(kServiceHost, path);
}

}  // namespace quorvane
