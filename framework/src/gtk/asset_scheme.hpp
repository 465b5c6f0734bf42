#pragma once
// Built-in pages: the asset scheme on a web context, answered from the asset service.
#include <webkit2/webkit2.h>

#include "gtk/sink_handle.hpp"

namespace fw::gtk {

void register_asset_scheme(WebKitWebContext* context, const SinkHandle& sink);

}  // namespace fw::gtk
