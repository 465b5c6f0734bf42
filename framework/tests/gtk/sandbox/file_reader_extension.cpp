// Loaded into the web processes of the sandbox test: native code in the web process, as an
// exploited page's would be, reads a file when the page calls nativeRead(path).
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// What the page gets: "read: " and the file's text, or "refused: " and the reason.
char* native_read(const char* path) {
  std::ifstream file(path);
  if (!file) return g_strdup_printf("refused: %s", std::strerror(errno));
  std::ostringstream text;
  text << file.rdbuf();
  return g_strdup_printf("read: %s", text.str().c_str());
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* /*page*/, WebKitFrame* frame,
                              gpointer /*data*/) {
  JSCContext* js = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_value_new_function(js, "nativeRead", G_CALLBACK(native_read), nullptr,
                                              nullptr, G_TYPE_STRING, 1, G_TYPE_STRING);
  jsc_context_set_value(js, "nativeRead", function);
  g_object_unref(function);
  g_object_unref(js);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* /*extension*/) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
