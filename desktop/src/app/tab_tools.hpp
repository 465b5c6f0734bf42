#pragma once
// The words of the tab tools that the site view and the link views carry.
#include "fw/window.hpp"

namespace quorvane {

inline fw::TabTools content_view_tab_tools() {
  fw::TabTools tools;
  tools.match_of = "daripada";
  tools.no_matches = "Tiada padanan";
  tools.open_in_browser = "Buka dalam pelayar";
  return tools;
}

}  // namespace quorvane
