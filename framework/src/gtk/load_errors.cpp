/*
 * Turns the engine's failure reports into the framework's own kinds. A load error becomes Network,
 * Tls, Other or nothing. TLS certificate flags become problem bits, and a web process's
 * termination reason becomes a ProcessEnd. Each function stands alone and keeps no state; the
 * view's signal handlers call them with what the engine passed.
 */
#include "gtk/load_errors.hpp"

#include <webkit2/webkit2.h>

#include <array>
#include <utility>

namespace fw::gtk {
namespace {

// These GIO codes mean the connection or the host failed, not the resource itself. Every other GIO
// code returns false, so the caller falls through to Other.
bool is_network_io_error(int code) {
  switch (code) {
    case G_IO_ERROR_CONNECTION_REFUSED:
    case G_IO_ERROR_CONNECTION_CLOSED:  // also "reset by peer"
    case G_IO_ERROR_PARTIAL_INPUT:      // "connection terminated unexpectedly"
    case G_IO_ERROR_NOT_CONNECTED:
    case G_IO_ERROR_TIMED_OUT:
    case G_IO_ERROR_HOST_NOT_FOUND:
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE:
    case G_IO_ERROR_PROXY_FAILED:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<LoadError> classify_load_error(const GError* error) {
  // A null error still counts as a failure, so the view gets an error page rather than nothing.
  if (error == nullptr) return LoadError::Other;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
      g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD)) {
    return std::nullopt;
  }
  // Every resolver error counts as network trouble, whatever its code.
  if (error->domain == G_RESOLVER_ERROR) return LoadError::Network;
  if (error->domain == G_IO_ERROR && is_network_io_error(error->code)) return LoadError::Network;
  if (error->domain == G_TLS_ERROR) return LoadError::Tls;
  return LoadError::Other;
}

// Each of the six known GLib flags maps to its own bit, and `known` collects their union. Any set
// bit outside that union adds kOtherCertificateProblem. Example: UNKNOWN_CA | EXPIRED gives
// kUnknownIssuer | kExpired; a seventh, unlisted flag set alongside them adds the other-problem
// bit too.
unsigned certificate_problems(unsigned flags) {
  static constexpr std::array<std::pair<GTlsCertificateFlags, unsigned>, 6> kProblems{{
      {G_TLS_CERTIFICATE_UNKNOWN_CA, kUnknownIssuer},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, kWrongHost},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, kNotYetValid},
      {G_TLS_CERTIFICATE_EXPIRED, kExpired},
      {G_TLS_CERTIFICATE_REVOKED, kRevoked},
      {G_TLS_CERTIFICATE_INSECURE, kInsecureAlgorithm},
  }};
  unsigned problems = 0;
  unsigned known = 0;
  for (const auto& [flag, problem] : kProblems) {
    known |= flag;
    if ((flags & flag) != 0) problems |= problem;
  }
  if ((flags & ~known) != 0) problems |= kOtherCertificateProblem;
  return problems;
}

// Only the memory limit and a request through the API have kinds of their own; every other reason
// reports Crashed.
ProcessEnd process_end_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return ProcessEnd::MemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return ProcessEnd::Killed;
    default:
      return ProcessEnd::Crashed;
  }
}

}  // namespace fw::gtk
