// What the engine's errors, certificate flags and process-end reasons mean to the app.
#include "gtk/load_errors.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fw::gtk {
namespace {

// One error and its expected meaning; an empty kind means classify_load_error must report no
// failure at all.
struct ErrorCase {
  const char* what;
  GQuark domain;
  int code;
  std::optional<LoadError> kind;  // none: no failure at all
};

// The meaning depends on the domain and the code together.
TEST(ClassifyLoadError, ByDomainAndCode) {
  // Three groups: cancellations and hand-offs that are no failure; network and TLS causes; and the
  // rest as Other, including codes used in a domain that is not their own.
  const std::vector<ErrorCase> cases = {
      {"cancelled by a newer load", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, {}},
      {"stopped by a policy decision or a download",
       WEBKIT_POLICY_ERROR,
       WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
       {}},
      {"taken over by a media player",
       WEBKIT_PLUGIN_ERROR,
       WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD,
       {}},
      {"no such host", G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, LoadError::Network},
      {"resolver down", G_RESOLVER_ERROR, G_RESOLVER_ERROR_TEMPORARY_FAILURE, LoadError::Network},
      {"refused", G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, LoadError::Network},
      {"reset", G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, LoadError::Network},
      {"cut short", G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT, LoadError::Network},
      {"not connected", G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED, LoadError::Network},
      {"timed out", G_IO_ERROR, G_IO_ERROR_TIMED_OUT, LoadError::Network},
      {"host not found", G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, LoadError::Network},
      {"host unreachable", G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE, LoadError::Network},
      {"network unreachable", G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, LoadError::Network},
      {"proxy failed", G_IO_ERROR, G_IO_ERROR_PROXY_FAILED, LoadError::Network},
      {"bad certificate", G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, LoadError::Tls},
      {"handshake", G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, LoadError::Tls},
      {"not TLS", G_TLS_ERROR, G_TLS_ERROR_NOT_TLS, LoadError::Tls},
      // Failures the network is not to blame for show the engine's page and are not retried.
      {"an I/O error of no connection", G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, LoadError::Other},
      {"an I/O error of no kind", G_IO_ERROR, G_IO_ERROR_FAILED, LoadError::Other},
      {"the engine's own network error", WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FAILED,
       LoadError::Other},
      {"a page no one can show", WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI,
       LoadError::Other},
      // The code only counts in its own domain.
      {"a network code of another domain", G_FILE_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE,
       LoadError::Other},
      {"a cancel code of another domain", WEBKIT_POLICY_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED,
       LoadError::Other},
  };
  for (const auto& c : cases) {
    // A real GError per case, freed after each check.
    GError* error = g_error_new_literal(c.domain, c.code, c.what);
    EXPECT_EQ(classify_load_error(error), c.kind) << c.what;
    g_error_free(error);
  }
  // A null error still counts as a failure, of kind Other, not as no failure.
  EXPECT_EQ(classify_load_error(nullptr), LoadError::Other) << "a failure without its error";
}

TEST(CertificateProblems, EachFlagItsOwnReasonAndUnknownFlagsAsOther) {
  // Pairs of GLib certificate flags and the expected problem bits. Each flag maps to its own bit,
  // a combination maps to the union of its bits, and an unknown flag such as 1 << 12 becomes
  // kOtherCertificateProblem. 0 gives 0. G_TLS_CERTIFICATE_VALIDATE_ALL sets every defined flag,
  // GENERIC_ERROR included, so every bit is expected.
  const std::vector<std::pair<unsigned, unsigned>> cases = {
      {0, 0},
      {G_TLS_CERTIFICATE_UNKNOWN_CA, kUnknownIssuer},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, kWrongHost},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, kNotYetValid},
      {G_TLS_CERTIFICATE_EXPIRED, kExpired},
      {G_TLS_CERTIFICATE_REVOKED, kRevoked},
      {G_TLS_CERTIFICATE_INSECURE, kInsecureAlgorithm},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, kOtherCertificateProblem},
      {1U << 12, kOtherCertificateProblem},  // a flag GLib may add later
      {G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_BAD_IDENTITY, kUnknownIssuer | kWrongHost},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED | G_TLS_CERTIFICATE_EXPIRED, kNotYetValid | kExpired},
      {G_TLS_CERTIFICATE_REVOKED | (1U << 12), kRevoked | kOtherCertificateProblem},
      {G_TLS_CERTIFICATE_VALIDATE_ALL, kUnknownIssuer | kWrongHost | kNotYetValid | kExpired |
                                           kRevoked | kInsecureAlgorithm |
                                           kOtherCertificateProblem},
  };
  for (const auto& [given, problems] : cases) {
    // The raw flags are printed, so a failing case can be found.
    EXPECT_EQ(certificate_problems(given), problems) << "flags " << given;
  }
}

TEST(ProcessEndReason, MemoryLimitAndKilledByNameAnythingElseACrash) {
  // Only the memory limit and an end through the API get reasons of their own; the crash reason,
  // and a value such as 3 past the three named reasons, both map to Crashed.
  const std::vector<std::pair<WebKitWebProcessTerminationReason, ProcessEnd>> cases = {
      {WEBKIT_WEB_PROCESS_CRASHED, ProcessEnd::Crashed},
      {WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT, ProcessEnd::MemoryLimit},
      {WEBKIT_WEB_PROCESS_TERMINATED_BY_API, ProcessEnd::Killed},
      // A reason the engine may add later (still a value the enum can hold).
      {static_cast<WebKitWebProcessTerminationReason>(3), ProcessEnd::Crashed},
  };
  for (const auto& [reason, end] : cases) {
    // The reason prints as its integer value.
    EXPECT_EQ(process_end_reason(reason), end) << "reason " << reason;
  }
}

}  // namespace
}  // namespace fw::gtk
