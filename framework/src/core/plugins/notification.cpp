// The desktop-notification add-on: shows notifications under the application's identity and
// backs the page's standard notification interface.
#include "core/app_core.hpp"
#include "core/page_scripts/page_scripts.hpp"
#include "fw/command.hpp"
#include "fw/plugins.hpp"

namespace fw {
namespace {

// Answers the page script's three commands. Both permission commands always report granted, so the
// page side never sees a denial from here.
class NotificationPlugin final : public Plugin {
 public:
  [[nodiscard]] std::string_view name() const override { return "notifications"; }
  [[nodiscard]] std::string page_script() const override { return page_scripts::notification(); }

  // Returns false for any other command, without answering it.
  bool handle_command(const std::string& command, const CommandCall& call) override {
    if (command == "is_permission_granted") {
      call.answer(Json(true));
    } else if (command == "request_permission") {
      call.answer(Json("granted"));
    } else if (command == "notify") {
      notify(call);
    } else {
      return false;
    }
    return true;
  }

 private:
  // Each path answers exactly once: with the error of the first missing or invalid argument, with
  // the show failure, or with null on success.
  static void notify(const CommandCall& call) {
    auto title = command_string_arg(call, "notify", "title");
    if (!title) return call.answer(title.error());
    auto body = command_string_arg(call, "notify", "body");
    if (!body) return call.answer(body.error());
    if (auto shown = show_notification(call.app(), std::move(*title), std::move(*body)); !shown) {
      return call.answer(shown.error());
    }
    call.answer(Json(nullptr));
  }
};

}  // namespace

// Each call makes a new, separate add-on instance.
std::unique_ptr<Plugin> notification_plugin() { return std::make_unique<NotificationPlugin>(); }

Status show_notification(const AppRef& app, std::string title, std::string body) {
  return show_notification(app, std::move(title), std::move(body), std::string());
}

// Fails while the add-on is not registered. Otherwise the backend gets the application's product
// name and identifier along with the texts and the click value, which the two-argument form leaves
// empty.
Status show_notification(const AppRef& app, std::string title, std::string body, std::string click) {
  auto& core = app.core();
  if (!core.has_notifications) return make_error("the notifications plugin is not registered");
  const auto& config = core.context.app_config;
  return core.backend().show_notification(backend::Notification{
      config.product_name, config.identifier, std::move(title), std::move(body), std::move(click)});
}

}  // namespace fw
