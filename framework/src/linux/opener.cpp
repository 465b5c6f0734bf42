/*
 * Turns a target into a URI and hands it to the desktop's default handler. The check runs on the
 * caller's thread. The launch and its completion run on the main context, and any launch failure
 * is only logged.
 */
#include "opener.hpp"

#include <gio/gio.h>

#include "glib/handles.hpp"

namespace fw::linux_desktop {

// The NUL check is needed because c_str() would silently cut the target short there. A path is
// absolute only when it starts with "/". For example "docs/readme" has no scheme and is refused.
Result<std::string> external_uri(const std::string& target) {
  if (target.empty()) return make_error("nothing to open");
  if (target.find('\0') != std::string::npos) return make_error("the target holds a NUL byte");
  if (target.front() == '/') {
    const auto file = GObjectPtr<GFile>::adopt(g_file_new_for_path(target.c_str()));
    CharPtr uri(g_file_get_uri(file.get()));
    return std::string(uri.get());
  }
  if (CharPtr scheme(g_uri_parse_scheme(target.c_str())); scheme) return target;
  return make_error("not a URL with a scheme nor an absolute path: " + target);
}

namespace {

// No caller is left to tell, so a failed launch only goes to the debug log.
void launched(GObject*, GAsyncResult* result, gpointer) {
  GError* raw = nullptr;
  g_app_info_launch_default_for_uri_finish(result, &raw);
  ErrorPtr error(raw);
  if (error) g_debug("open_external: %s", error->message);
}

// The source is removed after one run. The string stays owned by the source and is freed by
// delete_uri, not here.
gboolean launch(gpointer data) {
  const auto* uri = static_cast<const std::string*>(data);
  g_app_info_launch_default_for_uri_async(uri->c_str(), nullptr, nullptr, &launched, nullptr);
  return G_SOURCE_REMOVE;
}

void delete_uri(gpointer data) { delete static_cast<std::string*>(data); }

}  // namespace

Status open_external(const std::string& target) {
  auto uri = external_uri(target);
  if (!uri) return uri.error();
  // The launch and its reply belong to the main context, whichever thread asked.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &launch, new std::string(std::move(*uri)),
                             &delete_uri);
  // Success means only that the target was accepted; the handler may still fail to start later.
  return {};
}

}  // namespace fw::linux_desktop
