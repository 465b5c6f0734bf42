// Managed state: values keyed by type, fixed once the application is built.
#include <cstdlib>
#include <iostream>

#include "core/app_core.hpp"
#include "fw/app.hpp"

namespace fw::detail {

void register_state_any(AppBuilder& builder, std::type_index type, std::shared_ptr<void> value) {
  builder.parts().state[type] = std::move(value);
}

void* find_state(const AppRef& app, std::type_index type) {
  const auto& state = app.core().state;
  const auto it = state.find(type);
  return it == state.end() ? nullptr : it->second.get();
}

void state_missing(std::string_view type_name) {
  std::cerr << "state() called before manage() for " << type_name << std::endl;
  std::abort();
}

}  // namespace fw::detail
