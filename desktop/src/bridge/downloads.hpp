#pragma once
// Downloads of the site view and the link views: saved in Downloads, announced, and
// documents and images opened.
#include <filesystem>
#include <string>

#include "fw/app.hpp"
#include "fw/window.hpp"

namespace quorvane {

bool download_handler(const fw::AppRef& app, const fw::View& view, fw::DownloadEvent& event);

// Whether a saved file opens in its default application, by its lower-cased extension.
bool opens_after_download(const std::filesystem::path& path);
// The destination in the Downloads folder for a proposed one. When that name is taken, the
// file is saved under the first free "name (n).ext" beside it, and the finished event names it.
std::filesystem::path download_destination(const std::filesystem::path& downloads,
                                           const std::filesystem::path& proposed);

}  // namespace quorvane
