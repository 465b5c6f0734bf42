#include "bridge/downloads.hpp"

#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <string_view>
#include <variant>

#include "app/notification_click.hpp"
#include "fw/plugins.hpp"

namespace quorvane {

namespace {

constexpr std::array<std::string_view, 13> kOpenedExtensions = {
    "pdf", "doc", "xls", "csv", "ppt", "txt", "png", "jpg", "docx", "xlsx", "pptx", "jpeg", "webp"};

std::string lower_case(const std::string& text) {
  std::string out;
  icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(out);
  return out;
}

// The part of the file name after its last dot; none when the only dot comes first.
std::string extension_of(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// A click on the notice opens a document or image itself; any other file only shows its folder,
// so a click never runs what a page sent.
std::string click_for(const std::filesystem::path& file) {
  return open_file_click(opens_after_download(file) ? file : file.parent_path());
}

void finish(const fw::AppRef& app, const fw::DownloadFinished& done) {
  std::string body;
  std::string click;
  if (!done.success) {
    body = "Muat turun gagal.";
  } else if (done.path) {
    if (opens_after_download(*done.path)) (void)fw::open_external(app, done.path->string());
    body = "Disimpan: " + done.path->string();
    click = click_for(*done.path);
  } else {
    body = "Fail disimpan dalam folder Downloads.";
    if (const auto downloads = fw::downloads_dir()) click = open_file_click(*downloads);
  }
  (void)fw::show_notification(app, "Quorvane \u00b7 Muat turun", std::move(body), std::move(click));
}

}  // namespace

bool opens_after_download(const std::filesystem::path& path) {
  const auto ext = lower_case(extension_of(path));
  return std::find(kOpenedExtensions.begin(), kOpenedExtensions.end(), ext) !=
         kOpenedExtensions.end();
}

std::filesystem::path download_destination(const std::filesystem::path& downloads,
                                           const std::filesystem::path& proposed) {
  auto name = proposed.filename();
  // A name of "." or ".." would point outside the Downloads folder.
  if (name.empty() || name == "." || name == "..") name = "download";
  return downloads / name;
}

bool download_handler(const fw::AppRef& app, const fw::View& /*view*/, fw::DownloadEvent& event) {
  if (auto* requested = std::get_if<fw::DownloadRequested>(&event)) {
    if (const auto downloads = fw::downloads_dir()) {
      requested->destination = download_destination(*downloads, requested->destination);
    }
  } else {
    finish(app, std::get<fw::DownloadFinished>(event));
  }
  return true;
}

}  // namespace quorvane
