# bridge/site_script.js -> a generated header holding the same bytes, so the page tests and
# the app run one text. Included from desktop/CMakeLists.txt after quorvane_app exists.
set(QV_SITE_JS "${CMAKE_CURRENT_LIST_DIR}/site_script.js")
set(QV_SITE_GEN_DIR "${CMAKE_CURRENT_BINARY_DIR}/generated")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QV_SITE_JS}")
file(READ "${QV_SITE_JS}" QV_SITE_JS_TEXT)
string(FIND "${QV_SITE_JS_TEXT}" ")qv_js\"" QV_SITE_JS_CLASH)
if(NOT QV_SITE_JS_CLASH EQUAL -1)
  message(FATAL_ERROR "site_script.js contains the raw-string delimiter )qv_js\"")
endif()
file(CONFIGURE OUTPUT "${QV_SITE_GEN_DIR}/bridge/site_script_text.hpp" CONTENT
"#pragma once
// Generated from desktop/src/bridge/site_script.js when the build is configured. Do not edit.
#include <string_view>

namespace quorvane::generated {

inline constexpr std::string_view kSiteScriptText = R\"qv_js(@QV_SITE_JS_TEXT@)qv_js\";

}  // namespace quorvane::generated
" @ONLY)
target_include_directories(quorvane_app PRIVATE "${QV_SITE_GEN_DIR}")
