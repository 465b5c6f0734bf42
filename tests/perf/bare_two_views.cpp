// The baseline for the app's figures: one GTK window with two WebKitWebViews side by side, as
// the app lays them out, and nothing else. The left view shows a page from DIR through a custom
// scheme (as the app serves its built-in pages), the right one loads URL. It runs until killed.
//
//   perf_bare_two_views DIR PAGE URL
//
// PERF_HW=never|always sets the hardware-acceleration policy; PERF_HIDDEN=1 never shows the
// window (the views still load, as in the app's tray mode).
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
