#pragma once
// One revision of a tray menu as dbusmenu sees it: integer ids under the root 0, and each item's
// properties. Ids are handed out by the caller so a click meant for an older layout can't land
// on an item of the new one.
#include <gio/gio.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fw/tray.hpp"

namespace fw::linux_desktop {

// dbusmenu reads "_" as a mnemonic marker; doubling it shows the text as written.
std::string escape_mnemonic(const std::string& text);

using PropertyFilter = std::set<std::string>;  // empty: every property

class MenuLayout {
 public:
  struct Entry {
    std::int32_t id = 0;
    MenuItem item;
  };

  MenuLayout() = default;
  MenuLayout(const Menu& menu, std::int32_t first_id);

  [[nodiscard]] const Entry* find(std::int32_t id) const;
  [[nodiscard]] bool has_node(std::int32_t id) const { return id == 0 || find(id) != nullptr; }
  [[nodiscard]] const std::vector<Entry>& entries() const { return m_entries; }

  // Floating (ia{sv}av) for a node, children down to depth (-1: all); null for an unknown id.
  [[nodiscard]] GVariant* node(std::int32_t id, std::int32_t depth, const PropertyFilter& names) const;
  // Floating a{sv}; null for an unknown id.
  [[nodiscard]] GVariant* properties(std::int32_t id, const PropertyFilter& names) const;

 private:
  std::vector<Entry> m_entries;
};

}  // namespace fw::linux_desktop
