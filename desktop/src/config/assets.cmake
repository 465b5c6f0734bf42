# Built-in configuration, pages and window icon, turned into sources when the app is built.
# Included from desktop/CMakeLists.txt after quorvane_app exists; the running app reads no file.
set(QV_CONF_FILE "${CMAKE_CURRENT_SOURCE_DIR}/quorvane.conf.json")
set(QV_GEN_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QV_CONF_FILE}")
get_filename_component(QV_CONF_DIR "${QV_CONF_FILE}" DIRECTORY)
file(READ "${QV_CONF_FILE}" QV_CONF_JSON)

# A C++ string literal for a configuration text.
function(qv_cxx_literal out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# "name = value" lines for the scalar settings, and std::array lines for the two lists.
set(QV_CONF_LINES "")
foreach(pair IN ITEMS "productName;kProductName" "version;kVersionText" "identifier;kAppIdentifier"
                      "frontendDist;kFrontendDist")
  list(GET pair 0 json_key)
  list(GET pair 1 cxx_name)
  string(JSON value GET "${QV_CONF_JSON}" "${json_key}")
  qv_cxx_literal(literal "${value}")
  string(APPEND QV_CONF_LINES "inline constexpr std::string_view ${cxx_name} = ${literal};\n")
  set(QV_CONF_${json_key} "${value}")
endforeach()
foreach(pair IN ITEMS "icons;kIcons" "capabilities;kCapabilities")
  list(GET pair 0 json_key)
  list(GET pair 1 cxx_name)
  string(JSON count LENGTH "${QV_CONF_JSON}" "${json_key}")
  set(items "")
  set(QV_CONF_${json_key} "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON value GET "${QV_CONF_JSON}" "${json_key}" ${i})
      qv_cxx_literal(literal "${value}")
      string(APPEND items "    ${literal},\n")
      list(APPEND QV_CONF_${json_key} "${value}")
    endforeach()
  endif()
  string(APPEND QV_CONF_LINES
    "inline constexpr std::array<std::string_view, ${count}> ${cxx_name} = {\n${items}};\n")
endforeach()

file(CONFIGURE OUTPUT "${QV_GEN_DIR}/config/build_config.hpp" CONTENT
"#pragma once
// Generated from desktop/quorvane.conf.json when the build is configured. Do not edit.
#include <array>
#include <string_view>

namespace quorvane::build_config {

${QV_CONF_LINES}
}  // namespace quorvane::build_config
")

# dist/ -> the asset table. The glob is re-checked on every build, so a new or changed file
# there changes what the app serves with no other step.
get_filename_component(QV_DIST_DIR "${QV_CONF_DIR}/${QV_CONF_frontendDist}" ABSOLUTE)
file(GLOB_RECURSE QV_DIST_FILES CONFIGURE_DEPENDS "${QV_DIST_DIR}/*")
add_custom_command(
  OUTPUT "${QV_GEN_DIR}/config/embedded_assets_data.cpp"
  COMMAND qv_asset_pack "${QV_GEN_DIR}/config/embedded_assets_data.cpp" "${QV_DIST_DIR}" ${QV_DIST_FILES}
  DEPENDS qv_asset_pack ${QV_DIST_FILES}
  COMMENT "Packing the built-in pages"
  VERBATIM)

# The first icon of the list is the 32 x 32 window and tray icon.
list(GET QV_CONF_icons 0 QV_WINDOW_ICON)
set(QV_WINDOW_ICON "${QV_CONF_DIR}/${QV_WINDOW_ICON}")
add_custom_command(
  OUTPUT "${QV_GEN_DIR}/config/icon_data.cpp"
  COMMAND qv_icon_raw "${QV_GEN_DIR}/config/icon_data.cpp" "${QV_WINDOW_ICON}" 32 32
  DEPENDS qv_icon_raw "${QV_WINDOW_ICON}"
  COMMENT "Converting the window icon to raw pixels"
  VERBATIM)

target_sources(quorvane_app PRIVATE
  "${QV_GEN_DIR}/config/embedded_assets_data.cpp"
  "${QV_GEN_DIR}/config/icon_data.cpp")
target_include_directories(quorvane_app PUBLIC "${QV_GEN_DIR}")
