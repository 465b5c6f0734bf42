# Built-in configuration, capabilities, pages and window icon, turned into sources when the app
# is built.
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

# The texts of a JSON list as a CMake list; anything else in their place stops the configuration.
function(qv_json_texts out json key path)
  string(JSON type ERROR_VARIABLE error TYPE "${json}" "${key}")
  if(error OR NOT type STREQUAL "ARRAY")
    message(FATAL_ERROR "${path}: `${key}` must be a list of texts")
  endif()
  string(JSON count LENGTH "${json}" "${key}")
  set(values "")
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON type TYPE "${json}" "${key}" ${i})
      if(NOT type STREQUAL "STRING")
        message(FATAL_ERROR "${path}: `${key}` must be a list of texts")
      endif()
      string(JSON value GET "${json}" "${key}" ${i})
      list(APPEND values "${value}")
    endforeach()
  endif()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()

# C++ string literals for the texts given, separated by commas.
function(qv_cxx_literals out)
  set(items "")
  foreach(text IN LISTS ARGN)
    qv_cxx_literal(literal "${text}")
    list(APPEND items "${literal}")
  endforeach()
  list(JOIN items ", " items)
  set(${out} "${items}" PARENT_SCOPE)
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
  qv_json_texts(QV_CONF_${json_key} "${QV_CONF_JSON}" "${json_key}" "${QV_CONF_FILE}")
  list(LENGTH QV_CONF_${json_key} count)
  qv_cxx_literals(items ${QV_CONF_${json_key}})
  string(APPEND QV_CONF_LINES
    "inline constexpr std::array<std::string_view, ${count}> ${cxx_name} = {${items}};\n")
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

# The capabilities in force: the configuration's list decides which and in what order; each is
# defined in capabilities/<identifier>.json. "@SERVICE_HOST@" in a remote origin stands for the
# service host the app is built for.
set(QV_CAPABILITY_ITEMS "")
foreach(id IN LISTS QV_CONF_capabilities)
  set(definition "${QV_CONF_DIR}/capabilities/${id}.json")
  if(NOT EXISTS "${definition}")
    message(FATAL_ERROR "${QV_CONF_FILE}: capability `${id}` has no definition ${definition}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${definition}")
  file(READ "${definition}" json)
  string(JSON identifier ERROR_VARIABLE error GET "${json}" identifier)
  if(error OR NOT identifier STREQUAL id)
    message(FATAL_ERROR "${definition}: `identifier` must be \"${id}\", as the configuration names it")
  endif()
  string(JSON local_type ERROR_VARIABLE error TYPE "${json}" local)
  if(error OR NOT local_type STREQUAL "BOOLEAN")
    message(FATAL_ERROR "${definition}: `local` must be true or false")
  endif()
  string(JSON local GET "${json}" local)
  if(local)
    set(local "true")
  else()
    set(local "false")
  endif()
  foreach(key IN ITEMS views windows remote permissions)
    qv_json_texts(texts "${json}" ${key} "${definition}")
    qv_cxx_literals(${key} ${texts})
  endforeach()
  string(REPLACE "@SERVICE_HOST@" "\" QUORVANE_SERVICE_HOST \"" remote "${remote}")
  string(APPEND QV_CAPABILITY_ITEMS
    "      {.identifier = \"${id}\",\n"
    "       .view_globs = {${views}},\n"
    "       .window_globs = {${windows}},\n"
    "       .local = ${local},\n"
    "       .remote_urls = {${remote}},\n"
    "       .permissions = {${permissions}}},\n")
endforeach()

file(CONFIGURE OUTPUT "${QV_GEN_DIR}/config/capabilities.cpp" CONTENT
"// Generated from desktop/capabilities/*.json when the build is configured. Do not edit.
#include \"config/capabilities.hpp\"
#include \"config/settings.hpp\"

namespace quorvane {

std::vector<fw::acl::Capability> app_capabilities() {
  return {
${QV_CAPABILITY_ITEMS}  };
}

}  // namespace quorvane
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
  "${QV_GEN_DIR}/config/capabilities.cpp"
  "${QV_GEN_DIR}/config/embedded_assets_data.cpp"
  "${QV_GEN_DIR}/config/icon_data.cpp")
target_include_directories(quorvane_app PUBLIC "${QV_GEN_DIR}")
