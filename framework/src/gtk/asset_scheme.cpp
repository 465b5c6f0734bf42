/*
 * Answers requests for the built-in asset scheme on a WebKit web context from the asset sink, and
 * marks that scheme secure and local. register_asset_scheme gives WebKit a heap copy of the
 * SinkHandle, which the destroy callback deletes, and answer reads it on each request. A request
 * the sink cannot resolve, or one that comes while the sink is empty, gets a plain-text 404;
 * otherwise the asset's bytes go out with its MIME type and status 200.
 */
#include "gtk/asset_scheme.hpp"

#include <string>

#include "fw/assets.hpp"
#include "glib/handles.hpp"

namespace fw::gtk {
namespace {

void finish(WebKitURISchemeRequest* request, GBytes* bytes, const char* mime, guint status,
            const char* reason) {
  // Callers keep their own reference to bytes and drop it after this returns.
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  webkit_uri_scheme_response_set_status(response.get(), status, reason);
  webkit_uri_scheme_response_set_content_type(response.get(), mime);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& sink = *static_cast<SinkHandle*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::optional<ResolvedAsset> asset;
  // A request without a path is resolved as "/".
  if (*sink != nullptr) asset = (*sink)->asset(path != nullptr ? path : "/");
  if (!asset) {
    static constexpr char kNotFound[] = "Not Found";
    // The static text is wrapped without a copy.
    GBytes* bytes = g_bytes_new_static(kNotFound, sizeof(kNotFound) - 1);
    finish(request, bytes, "text/plain", 404, "Not Found");
    g_bytes_unref(bytes);
    return;
  }
  // The vector moves to the heap so GBytes can point at its data without copying it; the free
  // function deletes the vector when the last reference to the bytes goes.
  auto* owned = new std::vector<std::uint8_t>(std::move(asset->bytes));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
      [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned);
  finish(request, bytes, asset->mime_type.c_str(), 200, "OK");
  g_bytes_unref(bytes);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const SinkHandle& sink) {
  const std::string scheme(kAssetScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), &answer, new SinkHandle(sink),
                                         [](gpointer p) { delete static_cast<SinkHandle*>(p); });
  auto* security = webkit_web_context_get_security_manager(context);
  // Secure context for the built-in pages; local, so remote pages cannot frame or fetch them.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
}

}  // namespace fw::gtk
