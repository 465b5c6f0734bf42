#pragma once
// The page side of the command bridge, put into every frame at document start.
//
// The sending frame is identified by the frame itself: the half that talks to the native side
// runs in an isolated script world, which the page's own scripts cannot reach or patch, and
// reads its frame's location there. A cross-origin iframe therefore calls as itself, never as
// the page that embeds it.
#include <string_view>

namespace fw::gtk {

inline constexpr const char* kBridgeWorld = "fw-bridge";
inline constexpr const char* kBridgeHandler = "fwInvoke";

// Runs in the page's world: defines window.invokeCommand(name, args = {}).
std::string_view bridge_page_script();
// Runs in the bridge world: forwards calls with its frame's real URL and hands back answers.
std::string_view bridge_world_script();

}  // namespace fw::gtk
