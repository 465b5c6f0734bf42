#pragma once
// The native side of the command bridge for one view: takes a frame's call from the bridge
// world, hands it to the core, and settles the frame's promise exactly once.
#include <webkit2/webkit2.h>

#include "fw/pinned.hpp"
#include "fw_backend/backend.hpp"
#include "gtk/signal.hpp"
#include "gtk/sink_handle.hpp"

namespace fw::gtk {

class CommandChannel : Pinned {
 public:
  CommandChannel(backend::ViewId view, WebKitUserContentManager* content, SinkHandle sink);

 private:
  static gboolean on_message(WebKitUserContentManager* content, JSCValue* message,
                             WebKitScriptMessageReply* reply, CommandChannel* self);

  backend::ViewId m_view;
  SinkHandle m_sink;
  Connection m_connection;
};

}  // namespace fw::gtk
