// Sends arbitrary page calls through the command bridge on the headless platform: admission,
// the size check, the bounded parse, routing and the argument readers. Checks that every call
// is answered once, that a refused call gets the refusal whatever its arguments, and that a
// handler sees exactly the name the page sent.
//
// Input: one byte choosing the view and the page, then the command name up to the first
// newline, then the argument text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/page_args.hpp"
#include "fw/acl.hpp"
#include "fw/app.hpp"
#include "fw/command.hpp"
#include "fw/context.hpp"
#include "fw/plugins.hpp"
#include "fw/remote_pattern.hpp"
#include "fw/window.hpp"
#include "fw_test/headless.hpp"

namespace {

using fw::Json;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// Reads every kind of argument the application's commands read, as they read them.
void read_arguments(const fw::CommandCall& call, std::string_view command) {
  for (const auto* key : {"title", "body", "id", "action"}) {
    if (const auto text = fw::command_string_arg(call, command, key)) (void)text->size();
  }
  (void)fw::command_u32_arg(call, command, "n");
  if (const auto links = fw::command_arg(call, command, "links")) {
    if (links->is_array()) {
      for (const auto& link : *links) (void)link.contains("url");
    }
  }
}

// The handlers answer with the arguments they were given, as a page would get them back.
Json echo(const fw::CommandCall& call) {
  return Json(call.args().dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::mutex seen_mutex;
std::string seen_name;

class ProbePlugin final : public fw::Plugin {
 public:
  [[nodiscard]] std::string_view name() const override { return "probe"; }
  bool handle_command(const std::string& command, const fw::CommandCall& call) override {
    if (command != "read") return false;
    read_arguments(call, command);
    call.answer(echo(call));
    return true;
  }
};

bool handle(const fw::CommandCall& call) {
  {
    const std::lock_guard lock(seen_mutex);
    seen_name = call.name();
  }
  if (call.name() == "decline") return false;
  read_arguments(call, call.name());
  if (call.name() == "later") {
    fw::spawn_task([call] { call.answer(echo(call)); });
  } else {
    call.answer(echo(call));
  }
  return true;
}

constexpr std::array<std::string_view, 5> kGranted{"notify", "set_unread", "later", "decline",
                                                   "probe/read"};

fw::acl::CommandGrants grants() {
  fw::acl::CommandGrants out;
  auto remote = *fw::acl::parse_remote_capability_url_pattern("https://example.test/*");
  for (const auto key : kGranted) {
    out.allowed[std::string(key)].push_back(fw::acl::Grant{std::nullopt, {"rail"}, {}});
    out.allowed[std::string(key)].push_back(fw::acl::Grant{remote, {"site"}, {}});
  }
  return out;
}

struct Harness {
  Harness() {
    auto builder = fw::new_app_builder();
    fw::register_plugin(builder, std::make_unique<ProbePlugin>());
    fw::set_command_handler(builder, handle);
    fw::AppContext context;
    context.app_config.product_name = "Fuzz";
    context.app_config.identifier = "test.example.fuzz";
    context.command_grants = grants();
    auto app = fw::build_app(std::move(builder), std::move(context));
    if (!app) fail(app.error().message);
    runner.emplace(std::move(*app));
    if (auto started = runner->start(); !started) fail(started.error().message);
    fw::WindowBuilder window;
    window.label = "main";
    window.inner_size = {400, 300};
    auto built = fw::build_window(runner->app(), window);
    if (!built) fail(built.error().message);
    for (const auto* label : {"rail", "site", "bm-1"}) {
      auto view = fw::add_child_view(
          *built, fw::new_view_builder(label, fw::ViewContent::built_in("p.html")), {0, 0}, {1, 1});
      if (!view) fail(view.error().message);
    }
  }
  std::optional<fw::headless::Runner> runner;
};

bool granted(const std::string& name) {
  for (const auto key : kGranted) {
    if (name == key) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* const harness = new Harness;  // lives until the process ends
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const auto newline = input.find('\n');
  const std::string name(input.substr(0, newline));
  std::string args(newline == std::string_view::npos ? std::string_view()
                                                     : input.substr(newline + 1));

  static constexpr std::array<const char*, 3> kViews{"rail", "site", "bm-1"};
  static constexpr std::array<const char*, 4> kPages{
      nullptr, "https://example.test/app", "http://example.test/app", "https://evil.test/"};
  const auto* view = kViews[data[0] % kViews.size()];
  const auto* page = kPages[(data[0] / kViews.size()) % kPages.size()];
  const bool local = page == nullptr;
  const bool admissible =
      granted(name) && ((std::string_view(view) == "rail" && local) ||
                        (std::string_view(view) == "site" && page != nullptr &&
                         std::string_view(page).starts_with("https://example.test/")));
  {
    const std::lock_guard lock(seen_mutex);
    seen_name.clear();
  }
  const auto args_size = args.size();
  auto& platform = harness->runner->platform();
  const auto answer = platform
                          .call_text(view, name, std::move(args),
                                     page ? std::optional<std::string>(page) : std::nullopt)
                          .get();
  const std::string error = answer.ok() ? std::string() : answer.error().message;
  const std::lock_guard lock(seen_mutex);
  if (!admissible) {
    // Admission comes first, so a refused call gets the refusal whatever its arguments; with no
    // grants at all every name is refused, which gives the refusal's text for this one.
    const auto refusal = fw::acl::admit({}, name, view, "main", fw::acl::Origin::local_page());
    if (refusal.ok() || error != refusal.error().message) fail("a refused call got another answer");
    if (!seen_name.empty()) fail("a refused call reached the handler");
    return 0;
  }
  if (args_size > fw::detail::kMaxArgsBytes) {
    if (error != fw::detail::args_too_large_error(name))
      fail("an oversized call got another answer");
    return 0;
  }
  if (!seen_name.empty() && seen_name != name) fail("the handler saw another name");
  if (!answer.ok() && !error.starts_with("Command " + name + " ")) {
    fail("an admitted call got a foreign error: " + error);
  }
  return 0;
}
