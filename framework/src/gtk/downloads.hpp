#pragma once
// A view's downloads reported to its download hook: requested (the hook may move the file) and
// finished. A file is saved under a free name beside the one asked for; none is written over.
#include <filesystem>

#include <webkit2/webkit2.h>

#include "gtk/view_hooks.hpp"

namespace fw::gtk {

// Follows `download` for the view in `hooks`; a view without a download hook gets none.
void watch_download(WebKitDownload* download, const ViewHooks& hooks);

// Where a file lands unless a hook says otherwise: the user's Downloads folder.
std::filesystem::path default_download_dir();

}  // namespace fw::gtk
