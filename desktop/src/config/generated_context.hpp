#pragma once
// The application context the framework is started with, made from constant data only.
#include "fw/assets.hpp"
#include "fw/context.hpp"

namespace quorvane {

fw::AppContext build_generated_context(fw::AssetTable assets);

}  // namespace quorvane
