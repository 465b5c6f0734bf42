#include "gtk/downloads.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "core/paths/free_name.hpp"
#include "fw/plugins.hpp"
#include "fw/url.hpp"
#include "glib/handles.hpp"
#include "gtk/signal.hpp"

namespace fw::gtk {
namespace {

// WebKit writes a download to the destination + this suffix, then moves it into place.
constexpr std::string_view kEngineSideFile = ".wkdownload";

struct DownloadWatch {
  backend::ViewId view = 0;
  SinkHandle sink;
  Url url;
  // The file made for this download; the only file a failure may remove.
  std::optional<detail::ReservedFile> reserved = std::nullopt;
  bool refused = false;  // cancelled on purpose before it started: nothing to report
  bool failed = false;
};

// This API generation speaks file URIs for destinations.
std::optional<std::filesystem::path> destination_path(WebKitDownload* download) {
  const char* destination = webkit_download_get_destination(download);
  if (destination == nullptr) return std::nullopt;
  if (g_str_has_prefix(destination, "file:")) {
    const CharPtr path(g_filename_from_uri(destination, nullptr, nullptr));
    if (!path) return std::nullopt;
    return std::filesystem::path(path.get());
  }
  return std::filesystem::path(destination);
}

std::filesystem::path proposed_destination(const char* suggested) {
  auto name = std::filesystem::path(suggested != nullptr ? suggested : "").filename();
  // A name of "." or ".." would point outside the folder.
  if (name.empty() || name == "." || name == "..") name = "download";
  return default_download_dir() / name;
}

// The hook's destination, or the first free name beside it, made as a new empty file for the
// engine to write. WebKit deletes its destination when a download fails, and will not write
// over a file that exists, so it only ever gets a file of our own.
bool hand_over_reserved_file(WebKitDownload* download, const std::filesystem::path& destination,
                             DownloadWatch& watch) {
  auto reserved = detail::reserve_free_file(destination, kEngineSideFile);
  if (!reserved) return false;
  const CharPtr uri(g_filename_to_uri(reserved->path.c_str(), nullptr, nullptr));
  if (!uri) {
    detail::release_reserved_file(*reserved);
    return false;
  }
  watch.reserved = std::move(*reserved);
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri.get());
  return true;
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested,
                               DownloadWatch* watch) {
  auto* sink = *watch->sink;
  DownloadEvent event = DownloadRequested{watch->url, proposed_destination(suggested)};
  if (sink == nullptr || !sink->download(watch->view, event)) {
    watch->refused = true;
    webkit_download_cancel(download);
    return TRUE;
  }
  if (!hand_over_reserved_file(download, std::get<DownloadRequested>(event).destination, *watch)) {
    // No file could be made: the download ends as a failure the hook hears of.
    watch->failed = true;
    webkit_download_cancel(download);
  }
  return TRUE;
}

void on_failed(WebKitDownload* /*download*/, GError* /*error*/, DownloadWatch* watch) {
  watch->failed = true;
}

void on_finished(WebKitDownload* download, DownloadWatch* watch) {
  // The engine removes what it wrote; an empty file it never got to stays ours to remove.
  if (watch->failed && watch->reserved) detail::release_reserved_file(*watch->reserved);
  auto* sink = *watch->sink;
  if (sink == nullptr || watch->refused) return;
  std::optional<std::filesystem::path> path;
  if (!watch->failed) {
    path = destination_path(download);
    if (!path && watch->reserved) path = watch->reserved->path;
  }
  DownloadEvent event = DownloadFinished{watch->url, std::move(path), !watch->failed};
  (void)sink->download(watch->view, event);
}

}  // namespace

std::filesystem::path default_download_dir() {
  auto dir = downloads_dir();
  // With no home folder at all, the root stands in for it.
  return dir ? *std::move(dir) : std::filesystem::path("/Downloads");
}

void watch_download(WebKitDownload* download, const ViewHooks& hooks) {
  auto* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  auto url = uri != nullptr ? parse_url(uri) : std::nullopt;
  if (!hooks.download || hooks.target() == nullptr || !url) {
    webkit_download_cancel(download);
    return;
  }
  auto* watch = new DownloadWatch{hooks.view, hooks.sink, std::move(*url)};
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
