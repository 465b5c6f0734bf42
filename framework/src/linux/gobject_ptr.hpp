#pragma once
// Owning handles for the GLib/GIO objects the desktop services hold.
#include <gio/gio.h>

#include <memory>
#include <string>

namespace fw::linux_desktop {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GVariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

// Takes ownership of a fresh value, sinking a floating reference.
inline VariantPtr adopt_variant(GVariant* value) {
  return VariantPtr(value ? g_variant_ref_sink(value) : nullptr);
}

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFreeDeleter {
  void operator()(gpointer p) const { g_free(p); }
};
using CharPtr = std::unique_ptr<gchar, GFreeDeleter>;

struct NodeInfoUnref {
  void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};
using NodeInfoPtr = std::unique_ptr<GDBusNodeInfo, NodeInfoUnref>;

// Parses introspection data that is compiled in; a fault there is a programming error.
inline NodeInfoPtr parse_node_info(const char* xml) {
  GError* raw = nullptr;
  NodeInfoPtr info(g_dbus_node_info_new_for_xml(xml, &raw));
  ErrorPtr error(raw);
  if (!info) g_error("bad introspection data: %s", error ? error->message : "?");
  return info;
}

inline std::string error_text(const GError* error) {
  return error ? std::string(error->message) : std::string("unknown error");
}

// GLib's type macros cast in the C style; these keep that out of our code.
inline const GVariantType* variant_type(const char* text) {
  return reinterpret_cast<const GVariantType*>(text);
}

}  // namespace fw::linux_desktop
