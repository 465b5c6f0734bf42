#include "gtk/command_channel.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "fw/assets.hpp"
#include "fw/url.hpp"
#include "gtk/bridge_script.hpp"
#include "gtk/gobject_ptr.hpp"

namespace fw::gtk {
namespace {

struct GBytesDeleter {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

// Read with its length: a JS string may hold NUL characters, and a name cut at one would be
// another name.
std::optional<std::string> string_property(JSCValue* object, const char* name) {
  auto value = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
  const std::unique_ptr<GBytes, GBytesDeleter> bytes(jsc_value_to_string_as_bytes(value.get()));
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  return data == nullptr ? std::string() : std::string(data, size);
}

// Errors travel as values too: an error message crosses as a C string, which would cut a text
// that quotes a name holding a NUL. The JSON text escapes every NUL.
std::string reply_text(const Answer& answer) {
  const auto text = [](const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  if (answer.ok()) return R"({"ok":true,"value":)" + text(answer.value()) + "}";
  return R"({"ok":false,"error":)" + text(Json(answer.error().message)) + "}";
}

// The frame's pending promise. WebKit objects are released on the main thread only.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : m_reply(webkit_script_message_reply_ref(reply)),
        m_context(GObjectPtr<JSCContext>::retain(context)),
        m_main(std::this_thread::get_id()) {}
  ~PendingReply() {
    settle(make_error("the call was dropped"));
    webkit_script_message_reply_unref(m_reply);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  PendingReply(PendingReply&&) = delete;
  PendingReply& operator=(PendingReply&&) = delete;

  void settle(const Answer& answer) {
    if (m_answered.exchange(true)) return;
    const auto text = reply_text(answer);
    auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(m_context.get(), text.c_str()));
    webkit_script_message_reply_return_value(m_reply, value.get());
  }
  [[nodiscard]] bool on_main_thread() const { return std::this_thread::get_id() == m_main; }

 private:
  WebKitScriptMessageReply* m_reply;
  GObjectPtr<JSCContext> m_context;
  std::thread::id m_main;
  std::atomic<bool> m_answered{false};
};

// Owns a PendingReply and makes sure it dies on the main thread, wherever the last copy of the
// reply function goes.
struct ReplyHolder {
  explicit ReplyHolder(std::unique_ptr<PendingReply> p) : pending(std::move(p)) {}
  ~ReplyHolder() {
    if (!pending || pending->on_main_thread()) return;
    auto* raw = pending.release();
    g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer) { return G_SOURCE_REMOVE; }, raw,
                    [](gpointer p) { delete static_cast<PendingReply*>(p); });
  }
  ReplyHolder(const ReplyHolder&) = delete;
  ReplyHolder& operator=(const ReplyHolder&) = delete;
  ReplyHolder(ReplyHolder&&) = delete;
  ReplyHolder& operator=(ReplyHolder&&) = delete;
  std::unique_ptr<PendingReply> pending;
};

backend::PageReply make_reply(std::shared_ptr<ReplyHolder> holder) {
  return [holder = std::move(holder)](const Answer& answer) {
    auto& pending = *holder->pending;
    if (pending.on_main_thread()) {
      pending.settle(answer);
      return;
    }
    // GLib's default context outlives any one backend, so a late answer still lands safely.
    auto* task = new std::function<void()>([holder, answer] { holder->pending->settle(answer); });
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  };
}

}  // namespace

CommandChannel::CommandChannel(backend::ViewId view, WebKitUserContentManager* content,
                               SinkHandle sink)
    : m_view(view), m_sink(std::move(sink)) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandler,
                                                                          kBridgeWorld);
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
  m_connection = Connection(content, signal.c_str(), &CommandChannel::on_message, this);
}

gboolean CommandChannel::on_message(WebKitUserContentManager* /*content*/, JSCValue* message,
                                    WebKitScriptMessageReply* reply, CommandChannel* self) {
  auto holder = std::make_shared<ReplyHolder>(
      std::make_unique<PendingReply>(reply, jsc_value_get_context(message)));
  auto answer = make_reply(holder);
  const auto name = jsc_value_is_object(message) ? string_property(message, "name") : std::nullopt;
  const auto args = name ? string_property(message, "args") : std::nullopt;
  const auto url = args ? string_property(message, "url") : std::nullopt;
  if (!url || *self->m_sink == nullptr) {
    answer(make_error("malformed command call"));
    return TRUE;
  }
  const auto parsed = parse_url(*url);
  backend::PageCall call;
  call.view = self->m_view;
  call.name = *name;
  call.args_json = *args;
  call.local = parsed && parsed->scheme() == kAssetScheme;
  call.page_url = *url;
  (*self->m_sink)->page_call(std::move(call), std::move(answer));
  return TRUE;
}

}  // namespace fw::gtk
