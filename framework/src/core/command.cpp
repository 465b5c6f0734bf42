// Page commands: the shared answer channel and the argument readers.
#include <limits>

#include "core/app_core.hpp"
#include "core/call_data.hpp"
#include "core/main_thread.hpp"
#include "fw/command.hpp"

namespace fw {

namespace detail {

CallData::CallData(std::string name_, Json args_, AppRef app_, std::string view_label_,
                   std::string window_label_, backend::ViewId view_, backend::PageReply reply_)
    : name(std::move(name_)),
      args(std::move(args_)),
      app(std::move(app_)),
      view_label(std::move(view_label_)),
      window_label(std::move(window_label_)),
      view(view_),
      reply(std::move(reply_)) {}

// Runs when the last CommandCall sharing this data goes away. The early check only saves building
// the rejection text, since deliver checks again.
CallData::~CallData() {
  if (answered.load()) return;  // the usual end: no rejection text to build
  deliver(make_error("Command " + name + " was dropped without an answer"));
}

// exchange lets exactly one deliver go through, even when copies answer from several threads. Off
// the main thread the reply is moved into the posted task; answered is already true, so no later
// call touches the moved-from member.
void CallData::deliver(Answer answer) {
  if (answered.exchange(true)) return;
  auto& core = app.core();
  if (core.is_main_thread()) {
    reply(answer);
    return;
  }
  // A page that is gone by now cannot be answered; nothing waits on our side.
  (void)core.backend().post(
      [send = std::move(reply), answer = std::move(answer)] { send(answer); });
}

}  // namespace detail

// Every CommandCall copy shares one CallData, so an answer given through any copy marks all of
// them answered.
const std::string& CommandCall::name() const { return m_data->name; }
const Json& CommandCall::args() const { return m_data->args; }
const AppRef& CommandCall::app() const { return m_data->app; }
const std::string& CommandCall::view_label() const { return m_data->view_label; }
const std::string& CommandCall::window_label() const { return m_data->window_label; }
bool CommandCall::answered() const { return m_data->answered.load(); }
void CommandCall::answer(Answer answer) const { m_data->deliver(std::move(answer)); }

AppRef command_app_ref(const CommandCall& call) { return call.app(); }
void answer_command(const CommandCall& call, Answer answer) { call.answer(std::move(answer)); }

// For example, ("open", "path", "missing") gives "invalid args `path` for command `open`:
// missing".
std::string invalid_args_error(std::string_view command, std::string_view key,
                               std::string_view description) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(description);
  return text;
}

// For example, ("open", "path") gives "command open missing required key path".
std::string missing_key_description(std::string_view command, std::string_view key) {
  std::string text = "command ";
  text.append(command).append(" missing required key ").append(key);
  return text;
}

// Strings are dumped with their quotes, and invalid UTF-8 is replaced rather than thrown on.
// Arrays and objects are named by kind only. For example, 5 gives "integer `5`" and true gives
// "boolean `true`".
std::string describe_json(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

// Arguments that are not an object, such as null or an array, report the key as missing. The
// returned reference points into the call's args.
Result<const Json&> command_arg(const CommandCall& call, std::string_view command,
                                std::string_view key) {
  const auto& args = call.args();
  const auto it = args.is_object() ? args.find(key) : args.end();
  if (it == args.end()) {
    return make_error(invalid_args_error(command, key, missing_key_description(command, key)));
  }
  return *it;
}

// For example, the value 3 under key k gives "invalid args `k` for command `c`: invalid type:
// integer `3`, expected a string".
Result<const std::string&> command_string_arg(const CommandCall& call, std::string_view command,
                                              std::string_view key) {
  const auto value = command_arg(call, command, key);
  if (!value) return value.error();
  if (!value->is_string()) {
    return make_error(invalid_args_error(
        command, key, "invalid type: " + describe_json(*value) + ", expected a string"));
  }
  return value->get_ref<const std::string&>();
}

// Accepts integers from 0 through 4294967295, whether stored signed or unsigned. Other integers,
// such as -1 or 5000000000, report "invalid value". Floats, strings and everything else report
// "invalid type"; for example, 1.5 gives "invalid type: floating point `1.5`, expected u32".
Result<std::uint32_t> command_u32_arg(const CommandCall& call, std::string_view command,
                                      std::string_view key) {
  const auto value = command_arg(call, command, key);
  if (!value) return value.error();
  constexpr auto max = std::numeric_limits<std::uint32_t>::max();
  if (value->is_number_unsigned() && value->get<std::uint64_t>() <= max) {
    return static_cast<std::uint32_t>(value->get<std::uint64_t>());
  }
  if (value->is_number_integer() && !value->is_number_unsigned() && value->get<std::int64_t>() >= 0 &&
      value->get<std::int64_t>() <= max) {
    return static_cast<std::uint32_t>(value->get<std::int64_t>());
  }
  const auto* const kind = value->is_number_integer() ? "invalid value: " : "invalid type: ";
  return make_error(
      invalid_args_error(command, key, kind + describe_json(*value) + ", expected u32"));
}

// The registry is main-thread only, so the lookup runs there through query_on_main, with copies of
// the two labels. The view is looked up inside the window the call names; if either one is gone,
// the result is an error.
Result<View> calling_view(const CommandCall& call) {
  auto& core = call.app().core();
  return detail::query_on_main(
      core, [&core, view = call.view_label(), window = call.window_label()]() -> Result<View> {
        const auto* w = core.registry.window_by_label(window);
        const auto* v = w == nullptr ? nullptr : core.registry.view_in_window(w->id, view);
        if (v == nullptr) return make_error("the calling view `" + view + "` no longer exists");
        return View(core.ref(), v->label, v->window_label, v->id);
      });
}

}  // namespace fw
