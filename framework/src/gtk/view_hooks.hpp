#pragma once
// What a view's native signal handlers need to reach the core.
#include "fw_backend/backend.hpp"
#include "gtk/sink_handle.hpp"

namespace fw::gtk {

struct ViewHooks {
  backend::ViewId view = 0;
  backend::WindowId window = 0;
  SinkHandle sink;
  bool navigation = false;
  bool new_window = false;
  bool title = false;
  bool download = false;
  bool drop_handler = true;

  [[nodiscard]] backend::EventSink* target() const { return sink ? *sink : nullptr; }
};

}  // namespace fw::gtk
