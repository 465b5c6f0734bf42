// The baseline: one GTK window with one WebKitWebView and nothing else. Ends when the page's
// title becomes "loaded" (its load event sets it), or, with PERF_HOLD=1, prints "loaded" and
// stays up for a memory reading.
//
// PERF_HW selects the hardware-acceleration policy: always, never or default; PERF_CACHE=viewer
// the document-viewer cache model.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

#include "bare_settings.hpp"

namespace {

bool holding() {
  return perf::env_is("PERF_HOLD", "1");
}

// The round-trip page's calls: answered at once with null, as a bare reply.
gboolean on_ping(WebKitUserContentManager* /*manager*/, JSCValue* value,
                 WebKitScriptMessageReply* reply, gpointer /*data*/) {
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

void on_title(WebKitWebView* view, GParamSpec* /*spec*/, gpointer /*data*/) {
  const char* title = webkit_web_view_get_title(view);
  if (title != nullptr && std::strncmp(title, "rt ", 3) == 0) {
    std::puts(title);
    gtk_main_quit();
    return;
  }
  if (title == nullptr || std::strcmp(title, "loaded") != 0) return;
  if (holding()) {
    std::puts("loaded");
    std::fflush(stdout);
  } else {
    gtk_main_quit();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s URL\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  if (perf::env_is("PERF_CACHE", "viewer")) {
    webkit_web_context_set_cache_model(webkit_web_context_get_default(),
                                       WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  GtkWidget* view = webkit_web_view_new();
  perf::apply_hw_policy(WEBKIT_WEB_VIEW(view));
  auto* content = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view));
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "ping", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::ping", G_CALLBACK(on_ping),
                   nullptr);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_main();
  gtk_widget_destroy(window);
  return 0;
}
