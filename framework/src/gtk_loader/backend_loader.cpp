// The GTK backend as a loadable module: the binary maps GTK and WebKit only once a start has
// passed the single-instance hand-over, so a second copy stays light and needs no display.
// The module is found beside the binary's own file, never through the working folder or the
// environment; it takes the core's symbols from the binary, so there is one core.
#include <dlfcn.h>

#include <string>

#include "fw/process.hpp"
#include "fw_backend/backend.hpp"

#ifndef FW_GTK_MODULE_PATH
#error "FW_GTK_MODULE_PATH must name the module relative to the binary's folder"
#endif

namespace fw::backend {
namespace {

using Factory = Backend* (*)();
constexpr const char* kFactoryName = "fw_gtk_create_backend";

std::string last_dl_error() {
  const char* message = ::dlerror();
  return message != nullptr ? message : "unknown error";
}

}  // namespace

Result<std::unique_ptr<Backend>> create_backend() {
  auto program = own_executable();
  if (!program) return program.error();
  const std::string path = (program->parent_path() / FW_GTK_MODULE_PATH).string();
  // Never closed: the backend and the toolkit's own state live until the process ends.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return make_error("cannot load the GTK backend: " + last_dl_error());
  const auto factory = reinterpret_cast<Factory>(::dlsym(module, kFactoryName));
  if (factory == nullptr) return make_error("cannot load the GTK backend: " + last_dl_error());
  return std::unique_ptr<Backend>(factory());
}

}  // namespace fw::backend
