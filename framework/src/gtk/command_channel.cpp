#include "gtk/command_channel.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "fw/assets.hpp"
#include "glib/handles.hpp"
#include "gtk/bridge_script.hpp"

namespace fw::gtk {
namespace {

// The frame's location is already serialized: its scheme is lower case and comes first.
bool is_local_url(std::string_view url) {
  return url.starts_with(kAssetScheme) && url.substr(kAssetScheme.size()).starts_with(':');
}

struct GBytesDeleter {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};

// The frame's call as one text: its URL, its arguments' JSON text and its name, in that order
// and split at the first two line breaks. Read with its length: a name may hold NUL characters,
// and a name cut at one would be another name.
struct RawCall {
  std::string url;
  std::string args;
  std::string name;
};

std::optional<RawCall> read_call(JSCValue* message) {
  if (!jsc_value_is_string(message)) return std::nullopt;
  const std::unique_ptr<GBytes, GBytesDeleter> bytes(jsc_value_to_string_as_bytes(message));
  if (!bytes) return std::nullopt;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  const std::string_view text = data == nullptr ? std::string_view() : std::string_view(data, size);
  const auto url_end = text.find('\n');
  if (url_end == std::string_view::npos) return std::nullopt;
  const auto args_end = text.find('\n', url_end + 1);
  if (args_end == std::string_view::npos) return std::nullopt;
  return RawCall{std::string(text.substr(0, url_end)),
                 std::string(text.substr(url_end + 1, args_end - url_end - 1)),
                 std::string(text.substr(args_end + 1))};
}

// Errors travel as values too: an error message crosses as a C string, which would cut a text
// that quotes a name holding a NUL. The JSON text escapes every NUL.
std::string reply_text(const Answer& answer) {
  const auto text = [](const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  if (answer.ok()) return R"({"ok":true,"value":)" + text(answer.value()) + "}";
  return R"({"ok":false,"value":)" + text(Json(answer.error().message)) + "}";
}

// The frame's pending promise. WebKit objects are released on the main thread only.
class PendingReply : Pinned {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : m_reply(webkit_script_message_reply_ref(reply)),
        m_context(GObjectPtr<JSCContext>::retain(context)),
        m_main(std::this_thread::get_id()) {}
  ~PendingReply() {
    settle(make_error("the call was dropped"));
    webkit_script_message_reply_unref(m_reply);
  }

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
struct ReplyHolder : Pinned {
  explicit ReplyHolder(std::unique_ptr<PendingReply> p) : pending(std::move(p)) {}
  ~ReplyHolder() {
    if (!pending || pending->on_main_thread()) return;
    post_to_main_context([dropped = std::move(pending)] {});
  }
  std::unique_ptr<PendingReply> pending;
};

backend::PageReply make_reply(std::shared_ptr<ReplyHolder> holder) {
  return [holder = std::move(holder)](const Answer& answer) {
    auto& pending = *holder->pending;
    if (pending.on_main_thread()) {
      pending.settle(answer);
      return;
    }
    post_to_main_context([holder, answer] { holder->pending->settle(answer); });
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
  auto raw = read_call(message);
  if (!raw || *self->m_sink == nullptr) {
    answer(make_error("malformed command call"));
    return TRUE;
  }
  backend::PageCall call;
  call.view = self->m_view;
  call.local = is_local_url(raw->url);
  call.name = std::move(raw->name);
  call.args_json = std::move(raw->args);
  call.page_url = std::move(raw->url);
  (*self->m_sink)->page_call(std::move(call), std::move(answer));
  return TRUE;
}

}  // namespace fw::gtk
