#pragma once
// What a failed top-level load means, from the engine's error and certificate flags; and why a
// view's web process ended.
#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "fw/window.hpp"

namespace fw::gtk {

// Nothing for the loads the engine itself treats as no failure: cancelled by a newer load,
// stopped by a policy decision or turned into a download, or taken over by a media player.
// Every other failure shows an error page.
std::optional<LoadError> classify_load_error(const GError* error);

// The reasons, as CertificateProblem bits, for GTlsCertificateFlags taken as plain bits: a flag
// GLib adds later is no value of the enum, and counts as another problem.
unsigned certificate_problems(unsigned flags);

// A reason the engine may add later counts as a crash.
ProcessEnd process_end_reason(WebKitWebProcessTerminationReason reason);

}  // namespace fw::gtk
