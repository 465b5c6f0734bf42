#pragma once
// The names the views, the strip and the tray menu give a link, and the service's addresses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

inline constexpr std::string_view kLinkViewPrefix = "bm-";
inline constexpr std::string_view kTrayLinkPrefix = "bm:";

// "bm-" + the link's id in decimal (link -7 gives "bm--7").
std::string link_view_label(std::int64_t id);
bool is_link_view_label(std::string_view label);
// "bm:" + the link's id in decimal: the id of the link's tray menu item.
std::string tray_link_item_id(std::int64_t id);
// The strip id a tray item names, or nothing for an item that is not a link's.
std::optional<std::string> strip_id_of_tray_item(std::string_view item_id);
// The strip id of a content view's label: `quorva`, or the label without its "bm-" prefixes.
std::string strip_id_of_label(const std::string& label);

// "https://" + host + path.
std::string https_address(std::string_view host, std::string_view path);
// The service's own address for a path that starts with "/".
std::string site_address(std::string_view path);

}  // namespace quorvane
