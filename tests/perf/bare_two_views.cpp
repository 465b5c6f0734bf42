// The baseline for the app's figures: one GTK window with two WebKitWebViews side by side, as
// the app lays them out, and nothing else. The left view shows a page from DIR through a custom
// scheme (as the app serves its built-in pages), the right one loads URL. It runs until killed.
//
//   perf_bare_two_views DIR PAGE URL
//
// PERF_HW=never|always sets the hardware-acceleration policy, PERF_CACHE=document|viewer the
// cache model; PERF_HIDDEN=1 never shows the
// window (the views still load, as in the app's tray mode). PERF_POLL=1 gives the right page the
// site script's steady work: the link feed on load and the notification feed 2.5 s after it and
// then every minute, each answer handed to the program as one script message, answered at once.
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "bare_settings.hpp"

namespace {

constexpr int k_window_width = 1280;
constexpr int k_window_height = 820;
constexpr int k_strip_width = 64;

const char* mime_of(const char* path) {
  const char* dot = std::strrchr(path, '.');
  if (dot != nullptr && std::strcmp(dot, ".png") == 0) return "image/png";
  if (dot != nullptr && std::strcmp(dot, ".js") == 0) return "text/javascript";
  return "text/html";
}

// bare://local/NAME answers with DIR/NAME; no path may climb out of DIR.
void serve_local(WebKitURISchemeRequest* request, gpointer data) {
  const auto* dir = static_cast<const std::string*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  gchar* contents = nullptr;
  gsize length = 0;
  if (path == nullptr || std::strstr(path, "..") != nullptr) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const std::string file = *dir + path;
  GError* error = nullptr;
  if (!g_file_get_contents(file.c_str(), &contents, &length, &error)) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream =
      g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), mime_of(path));
  g_object_unref(stream);
}

// The site script's fetches and messages, and nothing of its other duties.
constexpr const char* k_poll_script = R"JS((() => {
  if (window.top !== window) return;
  const send = (body) => window.webkit.messageHandlers.poll.postMessage(body).catch(() => {});
  fetch('/links/feed', { credentials: 'same-origin' }).then(async (r) => {
    if (!r.ok) return;
    const j = await r.json();
    if (j && j.ok === true) send({ links: j.links ?? [] });
  }).catch(() => {});
  const KEY = 'bare-last';
  let last = 0;
  try { last = parseInt(localStorage.getItem(KEY), 10) || 0; } catch (e) { last = 0; }
  const poll = async () => {
    const r = await fetch('/notifications/feed?after=' + last, { credentials: 'same-origin' });
    if (!r.ok) return;
    const j = await r.json();
    if (!j || j.ok !== true) return;
    const seen = Number(j.last);
    if (seen > last) last = seen;
    try { localStorage.setItem(KEY, String(last)); } catch (e) { /* storage off */ }
    send({ n: j.unread });
  };
  const tick = () => poll().catch(() => {});
  setTimeout(tick, 2500);
  setInterval(tick, 60000);
})();)JS";

gboolean on_poll_message(WebKitUserContentManager* /*manager*/, JSCValue* value,
                         WebKitScriptMessageReply* reply, gpointer /*data*/) {
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

void add_polling(WebKitWebView* view) {
  auto* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "poll", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::poll",
                   G_CALLBACK(on_poll_message), nullptr);
  WebKitUserScript* script = webkit_user_script_new(
      k_poll_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

GtkWidget* new_view() {
  GtkWidget* view = webkit_web_view_new();
  perf::apply_hw_policy(WEBKIT_WEB_VIEW(view));
  return view;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s DIR PAGE URL\n", argv[0]);
    return 2;
  }
  gtk_init(&argc, &argv);
  perf::apply_cache_model();
  static const std::string dir = argv[1];
  webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), "bare", serve_local,
                                         const_cast<std::string*>(&dir), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), k_window_width, k_window_height);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget* strip = new_view();
  GtkWidget* site = new_view();
  gtk_widget_set_size_request(strip, k_strip_width, -1);
  gtk_box_pack_start(GTK_BOX(box), strip, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), site, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  if (perf::env_is("PERF_POLL", "1")) add_polling(WEBKIT_WEB_VIEW(site));
  if (perf::env_is("PERF_HIDDEN", "1")) {
    gtk_widget_show_all(box);
  } else {
    gtk_widget_show_all(window);
  }
  const std::string local = std::string("bare://local/") + argv[2];
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(strip), local.c_str());
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(site), argv[3]);
  gtk_main();
  return 0;
}
