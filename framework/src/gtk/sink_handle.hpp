#pragma once
// WebKit may call back after the backend is gone (a late scheme request, a download that
// outlives its view). Such callbacks hold a SinkHandle, which the backend clears when it dies.
#include <memory>

#include "fw_backend/backend.hpp"

namespace fw::gtk {

using SinkHandle = std::shared_ptr<backend::EventSink*>;

}  // namespace fw::gtk
