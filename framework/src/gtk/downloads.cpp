#include "gtk/downloads.hpp"

#include <cstdlib>
#include <optional>
#include <string>

#include "fw/url.hpp"
#include "gtk/gobject_ptr.hpp"
#include "gtk/signal.hpp"

namespace fw::gtk {
namespace {

struct DownloadWatch {
  backend::ViewId view = 0;
  SinkHandle sink;
  Url url;
  std::optional<std::filesystem::path> destination;
  bool failed = false;
};

// This API generation speaks file URIs for destinations.
std::optional<std::filesystem::path> destination_path(WebKitDownload* download) {
  const char* destination = webkit_download_get_destination(download);
  if (destination == nullptr) return std::nullopt;
  if (g_str_has_prefix(destination, "file:")) {
    const GCharPtr path(g_filename_from_uri(destination, nullptr, nullptr));
    if (!path) return std::nullopt;
    return std::filesystem::path(path.get());
  }
  return std::filesystem::path(destination);
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested,
                               DownloadWatch* watch) {
  auto* sink = *watch->sink;
  if (sink == nullptr) {
    webkit_download_cancel(download);
    return TRUE;
  }
  auto name = std::filesystem::path(suggested != nullptr ? suggested : "").filename();
  if (name.empty()) name = "download";
  DownloadEvent event = DownloadRequested{watch->url, default_download_dir() / name};
  if (!sink->download(watch->view, event)) {
    webkit_download_cancel(download);
    return TRUE;
  }
  const auto destination = std::get<DownloadRequested>(event).destination;
  const GCharPtr uri(g_filename_to_uri(destination.c_str(), nullptr, nullptr));
  if (!uri) {
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_destination(download, uri.get());
  watch->destination = destination;
  return TRUE;
}

void on_failed(WebKitDownload* /*download*/, GError* error, DownloadWatch* watch) {
  // A download the hook refused was cancelled on purpose: it never started, so no report.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER) &&
      !watch->destination) {
    watch->sink = std::make_shared<backend::EventSink*>(nullptr);
    return;
  }
  watch->failed = true;
}

void on_finished(WebKitDownload* download, DownloadWatch* watch) {
  auto* sink = *watch->sink;
  if (sink == nullptr) return;
  std::optional<std::filesystem::path> path;
  if (!watch->failed) path = destination_path(download);
  if (!path && !watch->failed) path = watch->destination;
  DownloadEvent event = DownloadFinished{watch->url, watch->failed ? std::nullopt : path,
                                         !watch->failed};
  (void)sink->download(watch->view, event);
}

}  // namespace

std::filesystem::path default_download_dir() {
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : g_get_home_dir()) / "Downloads";
}

void watch_download(WebKitDownload* download, const ViewHooks& hooks) {
  auto* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  auto url = uri != nullptr ? parse_url(uri) : std::nullopt;
  if (!hooks.download || hooks.target() == nullptr || !url) {
    webkit_download_cancel(download);
    return;
  }
  auto* watch = new DownloadWatch{hooks.view, hooks.sink, std::move(*url), std::nullopt, false};
  // The watch lives exactly as long as the download, so its handlers never outlive it.
  g_object_set_data_full(G_OBJECT(download), "fw-download-watch", watch,
                         [](gpointer p) { delete static_cast<DownloadWatch*>(p); });
  g_signal_connect_data(download, "decide-destination", to_gcallback(&on_decide_destination),
                        watch, nullptr, GConnectFlags(0));
  g_signal_connect_data(download, "failed", to_gcallback(&on_failed), watch, nullptr,
                        GConnectFlags(0));
  g_signal_connect_data(download, "finished", to_gcallback(&on_finished), watch, nullptr,
                        GConnectFlags(0));
}

}  // namespace fw::gtk
