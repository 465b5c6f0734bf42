#pragma once
// Page commands: a named call with one JSON object of arguments from a view's page, admitted by
// the access tables before any handler sees it, and answered exactly once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "fw/app.hpp"
#include "fw/result.hpp"
#include "fw/window.hpp"

namespace fw {

using Json = nlohmann::json;
using Answer = Result<Json>;

namespace detail {
struct CallData;
}

// Copies share one answer channel: the first answer wins, later ones are ignored. A call that
// every copy drops unanswered is rejected, so a page's promise never hangs.
class CommandCall {
 public:
  explicit CommandCall(std::shared_ptr<detail::CallData> data) : m_data(std::move(data)) {}
  [[nodiscard]] const std::string& name() const;
  [[nodiscard]] const Json& args() const;
  [[nodiscard]] const AppRef& app() const;
  [[nodiscard]] const std::string& view_label() const;
  [[nodiscard]] const std::string& window_label() const;
  [[nodiscard]] bool answered() const;
  void answer(Answer answer) const;

 private:
  std::shared_ptr<detail::CallData> m_data;
};

AppRef command_app_ref(const CommandCall& call);
// The readers point into the call's arguments, which live as long as any copy of the call.
Result<const Json&> command_arg(const CommandCall& call, std::string_view command,
                                std::string_view key);
Result<const std::string&> command_string_arg(const CommandCall& call, std::string_view command,
                                              std::string_view key);
Result<std::uint32_t> command_u32_arg(const CommandCall& call, std::string_view command,
                                      std::string_view key);
Result<View> calling_view(const CommandCall& call);
void answer_command(const CommandCall& call, Answer answer);

// "invalid args `key` for command `command`: description"
std::string invalid_args_error(std::string_view command, std::string_view key,
                               std::string_view description);
// "command <command> missing required key <key>"
std::string missing_key_description(std::string_view command, std::string_view key);
// How a value is named in a type error, e.g. "string \"3\"" or "floating point `2.5`".
std::string describe_json(const Json& value);

}  // namespace fw
