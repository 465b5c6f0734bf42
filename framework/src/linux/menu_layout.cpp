/*
 * Turns one Menu into dbusmenu's flat tree: a root with id 0 whose children are the items, each
 * with a consecutive id. properties() builds an item's a{sv}, narrowed by an optional name filter.
 * node() wraps those properties together with the children array.
 */
#include "menu_layout.hpp"

#include "glib/handles.hpp"
#include "utf8_text.hpp"

namespace fw::linux_desktop {

std::string escape_mnemonic(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    // Each underscore is doubled: "a_b" becomes "a__b".
    if (c == '_') out += '_';
  }
  return out;
}

MenuLayout::MenuLayout(const Menu& menu, std::int32_t first_id) {
  m_entries.reserve(menu.items.size());
  std::int32_t next = first_id;
  // Ids are consecutive from first_id: three items starting at 7 get 7, 8 and 9.
  for (const auto& item : menu.items) m_entries.push_back(Entry{next++, item});
}

const MenuLayout::Entry* MenuLayout::find(std::int32_t id) const {
  // The root 0 and negative ids never name an item. The lookup is a linear scan.
  if (id <= 0) return nullptr;
  for (const auto& entry : m_entries) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

namespace {

void add_property(GVariantBuilder& builder, const PropertyFilter& names, const char* name,
                  GVariant* value) {
  // An empty filter keeps every property. A filtered-out value is sunk and dropped so the floating
  // reference is not leaked.
  if (!names.empty() && !names.contains(name)) {
    adopt_variant(value);  // drops the floating value
    return;
  }
  g_variant_builder_add(&builder, "{sv}", name, value);
}

void add_item_properties(GVariantBuilder& builder, const PropertyFilter& names, const MenuItem& item) {
  // Separators carry only their type and visibility.
  if (item.kind == MenuItem::Kind::Separator) {
    add_property(builder, names, "type", g_variant_new_string("separator"));
    add_property(builder, names, "visible", g_variant_new_boolean(TRUE));
    return;
  }
  // Text is first made valid UTF-8, which g_variant_new_string requires, then underscores are
  // doubled.
  add_property(builder, names, "label", g_variant_new_string(escape_mnemonic(valid_utf8(item.text)).c_str()));
  add_property(builder, names, "enabled", g_variant_new_boolean(item.enabled));
  add_property(builder, names, "visible", g_variant_new_boolean(TRUE));
  if (item.kind == MenuItem::Kind::Check) {
    add_property(builder, names, "toggle-type", g_variant_new_string("checkmark"));
    // Checked maps to 1 and unchecked to 0.
    add_property(builder, names, "toggle-state", g_variant_new_int32(item.checked ? 1 : 0));
  }
}

}  // namespace

GVariant* MenuLayout::properties(std::int32_t id, const PropertyFilter& names) const {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, variant_type("a{sv}"));
  if (id == 0) {
    add_property(builder, names, "children-display", g_variant_new_string("submenu"));
  } else if (const Entry* entry = find(id)) {
    add_item_properties(builder, names, entry->item);
  } else {
    // The builder is cleared so an unknown id leaks nothing.
    g_variant_builder_clear(&builder);
    return nullptr;
  }
  return g_variant_builder_end(&builder);
}

GVariant* MenuLayout::node(std::int32_t id, std::int32_t depth, const PropertyFilter& names) const {
  GVariant* props = properties(id, names);
  if (!props) return nullptr;
  GVariantBuilder children;
  g_variant_builder_init(&children, variant_type("av"));
  // The menu is flat: only the root has children.
  if (id == 0 && depth != 0) {
    for (const auto& entry : m_entries) {
      // Ids taken from m_entries always resolve, so the child is never null.
      g_variant_builder_add(&children, "v", node(entry.id, depth - 1, names));
    }
  }
  // The "@" formats take over the floating props and children.
  return g_variant_new("(i@a{sv}@av)", id, props, g_variant_builder_end(&children));
}

}  // namespace fw::linux_desktop
