#pragma once
// The built-in pages and the product mark, packed from dist/ when the app is built.
#include "fw/assets.hpp"

namespace quorvane {

fw::AssetTable embedded_asset_table();

}  // namespace quorvane
