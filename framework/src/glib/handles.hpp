#pragma once
// Owning handles for GLib, GObject and GIO values, and posting work to GLib's default main
// context. Shared by the GTK backend and the desktop services.
#include <gio/gio.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace fw {

// Holds one reference to a GObject-derived instance.
template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller already owns (a "transfer full" return).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Adds a reference of its own.
  static GObjectPtr retain(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr(object);
  }
  // Takes a fresh widget's floating reference; on an object that is not floating (a toplevel
  // window, which GTK holds), adds a reference of its own.
  static GObjectPtr sink(T* object) {
    if (object != nullptr) g_object_ref_sink(object);
    return GObjectPtr(object);
  }
  ~GObjectPtr() { reset(); }
  GObjectPtr(const GObjectPtr& other) : GObjectPtr(retain(other.m_object)) {}
  GObjectPtr& operator=(const GObjectPtr& other) {
    if (this != &other) *this = retain(other.m_object);
    return *this;
  }
  GObjectPtr(GObjectPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      m_object = std::exchange(other.m_object, nullptr);
    }
    return *this;
  }

  void reset() {
    if (auto* object = std::exchange(m_object, nullptr)) g_object_unref(object);
  }
  [[nodiscard]] T* get() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  explicit GObjectPtr(T* object) : m_object(object) {}
  T* m_object = nullptr;
};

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

// Runs `task` once, later, on the thread that iterates GLib's default main context, and
// destroys it there too; callable from any thread. The default context outlives any backend,
// so work posted late still lands safely.
template <class Task>
void post_to_main_context(Task&& task) {
  using Held = std::decay_t<Task>;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Held*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Held(std::forward<Task>(task)), [](gpointer data) { delete static_cast<Held*>(data); });
}

}  // namespace fw
