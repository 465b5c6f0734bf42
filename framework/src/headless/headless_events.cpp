// Events a desktop would raise, delivered on the loop thread to the core's sink.
#include <algorithm>
#include <cmath>

#include "fw/assets.hpp"
#include "fw/url.hpp"
#include "headless/headless_backend.hpp"

namespace fw::headless {
namespace {

// The physical size divided by the old factor gives the logical size, which the new factor scales
// back up, rounded to the nearest pixel. For example, 1600 at 2.0 moving to 1.5 gives 1600 / 2.0 *
// 1.5 = 1200.
std::uint32_t rescale(std::uint32_t physical, double from, double to) {
  return static_cast<std::uint32_t>(std::lround(static_cast<double>(physical) / from * to));
}

// Settles a page call's future exactly once, also when the reply is dropped unused.
class ReplyChannel {
 public:
  ReplyChannel() = default;
  // If no answer was ever given, the caller's future gets this error instead of a broken promise.
  ~ReplyChannel() { settle(make_error("the page call was dropped")); }
  ReplyChannel(const ReplyChannel&) = delete;
  ReplyChannel& operator=(const ReplyChannel&) = delete;
  ReplyChannel(ReplyChannel&&) = delete;
  ReplyChannel& operator=(ReplyChannel&&) = delete;

  std::future<Answer> future() { return m_promise.get_future(); }
  void settle(const Answer& answer) {
    // The first settle wins. A later one, such as the destructor's after a real answer, does
    // nothing, so set_value is never called twice.
    if (m_settled.exchange(true)) return;
    m_promise.set_value(answer);
  }

 private:
  std::promise<Answer> m_promise;
  std::atomic<bool> m_settled{false};
};

}  // namespace

// The size is recorded before Resized is raised, so a handler that reads the window's size sees
// the new value. An unknown label raises nothing.
void HeadlessBackend::resize(const std::string& window, PhysicalSize size) {
  (void)on_loop([this, window, size] {
    const auto id = window_id(window);
    if (!id) return false;
    m_windows.at(*id).state.inner_size = size;
    WindowEvent event;
    event.kind = WindowEvent::Kind::Resized;
    event.size = size;
    m_sink->window_event(*id, event);
    return true;
  }, false);
}

void HeadlessBackend::change_scale(const std::string& window, double scale) {
  (void)on_loop([this, window, scale] {
    const auto id = window_id(window);
    if (!id) return false;
    auto& state = m_windows.at(*id).state;
    // Both sides are rescaled from the old factor to the new one so the logical size stays the
    // same.
    state.inner_size = {rescale(state.inner_size.width, state.scale_factor, scale),
                        rescale(state.inner_size.height, state.scale_factor, scale)};
    state.scale_factor = scale;
    WindowEvent event;
    event.kind = WindowEvent::Kind::ScaleFactorChanged;
    event.size = state.inner_size;
    event.scale_factor = scale;
    m_sink->window_event(*id, event);
    return true;
  }, false);
}

// Only the record changes; no event reaches the sink.
void HeadlessBackend::minimize(const std::string& window) {
  (void)on_loop([this, window] {
    const auto id = window_id(window);
    if (!id) return false;
    auto& state = m_windows.at(*id).state;
    state.minimized = true;
    state.focused = false;
    return true;
  }, false);
}

bool HeadlessBackend::request_close(const std::string& window) {
  const auto closed = on_loop([this, window] {
    const auto id = window_id(window);
    if (!id) return false;
    WindowEvent event;
    event.kind = WindowEvent::Kind::CloseRequested;
    event.close_request = std::make_shared<CloseRequest>();
    m_sink->window_event(*id, event);
    // The sink's handler may veto the close, or may destroy the window itself; in either case
    // Destroyed is not sent here and the call reports false.
    if (event.close_request->vetoed || m_windows.count(*id) == 0) return false;
    destroy_window(*id);
    WindowEvent destroyed;
    destroyed.kind = WindowEvent::Kind::Destroyed;
    m_sink->window_event(*id, destroyed);
    return true;
  }, false);
  // An empty optional means the loop was not running, so nothing was closed.
  return closed.value_or(false);
}

void HeadlessBackend::reopen(bool has_visible_windows) {
  (void)on_loop([this, has_visible_windows] {
    m_sink->reopen(has_visible_windows);
    return true;
  }, false);
}

void HeadlessBackend::tray_event(const TrayIconEvent& event) {
  (void)on_loop([this, event] {
    m_sink->tray_icon_event(event);
    return true;
  }, false);
}

void HeadlessBackend::menu_click(const std::string& tray_id, const std::string& item_id) {
  (void)on_loop([this, tray_id, item_id] {
    m_sink->tray_menu_event(tray_id, MenuEvent{item_id});
    return true;
  }, false);
}

void HeadlessBackend::set_title(const std::string& view, const std::string& title) {
  (void)on_loop([this, view, title] {
    const auto id = find_view(view);
    if (!id) return false;
    m_sink->title_changed(*id, title);
    return true;
  }, false);
}

// The record keeps the URL and logs the load only after the sink allows the navigation. An unknown
// view or an unparsable URL is refused without asking the sink.
bool HeadlessBackend::navigate(const std::string& view, const std::string& url) {
  const auto allowed = on_loop([this, view, url] {
    const auto id = find_view(view);
    const auto parsed = parse_url(url);
    if (!id || !parsed) return false;
    if (!m_sink->navigation(*id, *parsed)) return false;
    auto* record = find_view(*id);  // the hook may have closed the view
    if (record == nullptr) return false;
    record->state.url = url;
    record->state.loads.push_back(url);
    return true;
  }, false);
  return allowed.value_or(false);
}

NewWindowResponse HeadlessBackend::new_window(const std::string& view, const std::string& url) {
  const auto response = on_loop([this, view, url] {
    const auto id = find_view(view);
    const auto parsed = parse_url(url);
    if (!id || !parsed) return NewWindowResponse::Deny;
    return m_sink->new_window(*id, *parsed, WindowFeatures{});
  }, false);
  // Deny covers an unknown view, an unparsable URL and a stopped loop.
  return response.value_or(NewWindowResponse::Deny);
}

std::filesystem::path HeadlessBackend::download_requested(const std::string& view,
                                                          const std::string& url,
                                                          const std::filesystem::path& proposed) {
  const auto destination = on_loop([this, view, url, proposed] {
    const auto id = find_view(view);
    auto parsed = parse_url(url);
    if (!id || !parsed) return std::filesystem::path{};
    DownloadEvent event = DownloadRequested{std::move(*parsed), proposed};
    if (!m_sink->download(*id, event)) return std::filesystem::path{};  // refused
    // The sink may rewrite the destination inside the event, so it is read back from the event
    // rather than from proposed. An empty path means the download was refused or never asked.
    return std::get<DownloadRequested>(event).destination;
  }, false);
  return destination.value_or(std::filesystem::path{});
}

void HeadlessBackend::download_finished(const std::string& view, const std::string& url,
                                        const std::optional<std::filesystem::path>& path,
                                        bool success) {
  (void)on_loop([this, view, url, path, success] {
    const auto id = find_view(view);
    auto parsed = parse_url(url);
    if (!id || !parsed) return false;
    DownloadEvent event = DownloadFinished{std::move(*parsed), path, success};
    // The sink's verdict is returned to on_loop and then discarded, because download_finished
    // reports nothing.
    return m_sink->download(*id, event);
  }, false);
}

std::future<Answer> HeadlessBackend::call(const std::string& view, const std::string& name,
                                          const Json& args,
                                          const std::optional<std::string>& page_url) {
  // The arguments are serialised once and go through the same text path.
  return call_text(view, name, args.dump(), page_url);
}

std::future<Answer> HeadlessBackend::call_text(const std::string& view, const std::string& name,
                                               std::string args_text,
                                               const std::optional<std::string>& page_url) {
  // The channel is shared by the loop task and the sink's reply callback. When the last holder
  // goes away without an answer, the destructor settles it with the dropped-call error.
  auto channel = std::make_shared<ReplyChannel>();
  auto future = channel->future();
  auto send = [this, channel, view, name, args = std::move(args_text), page_url]() mutable {
    const auto id = find_view(view);
    if (!id) {
      channel->settle(make_error("no view " + view));
      return true;
    }
    backend::PageCall call;
    call.view = *id;
    call.name = name;
    call.args_json = std::move(args);
    // Without an explicit page URL, the view's current recorded URL is used.
    call.page_url = page_url.value_or(m_views.at(*id).state.url);
    // The call counts as local when the page URL starts with the asset scheme followed by a colon;
    // rfind at position 0 is a prefix test.
    call.local = call.page_url.rfind(std::string(kAssetScheme) + ":", 0) == 0;
    m_sink->page_call(std::move(call), [channel](const Answer& answer) { channel->settle(answer); });
    return true;
  };
  const auto sent = on_loop(std::move(send), false);
  // The task never ran, so the caller gets an error now; settle is a no-op if the task had already
  // answered.
  if (!sent) channel->settle(make_error("the event loop is not running"));
  return future;
}

bool HeadlessBackend::view_event(const std::string& view, ViewEvent event) {
  const auto raised = on_loop(
      [this, view, event]() mutable {
        const auto id = find_view(view);
        if (!id) return false;
        m_sink->view_event(*id, event);
        auto* record = find_view(*id);  // the hook may have closed the view
        // The event was still raised, so this reports true even though there is no record left to
        // update.
        if (record == nullptr) return true;
        if (const auto* committed = std::get_if<LoadCommitted>(&event)) {
          record->state.error_page = committed->error_page;  // none: the answer itself
        }
        if (const auto* failed = std::get_if<LoadFailed>(&event)) {
          record->state.error_page = failed->error_page;  // none: the engine's own
        }
        return true;
      },
      false);
  return raised.value_or(false);
}

void HeadlessBackend::set_activity(const std::string& view, ViewActivity activity) {
  (void)on_loop(
      [this, view, activity] {
        const auto id = find_view(view);
        // The second lookup cannot fail, because the id was found a moment earlier on the same
        // thread.
        if (id) find_view(*id)->state.activity = activity;
        return true;
      },
      false);
}

void HeadlessBackend::network_changed(bool available) {
  (void)on_loop(
      [this, available] {
        m_sink->network_changed(available);
        return true;
      },
      false);
}

void HeadlessBackend::notification_clicked(const std::string& click) {
  (void)on_loop(
      [this, click] {
        m_sink->notification_clicked(click);
        return true;
      },
      false);
}

void HeadlessBackend::tray_host_changed(bool present) {
  (void)on_loop(
      [this, present] {
        m_sink->tray_host_changed(present);
        return true;
      },
      false);
}

void HeadlessBackend::advance_clock(std::chrono::milliseconds by) {
  (void)on_loop(
      [this, by] {
        const auto until = m_now + by;
        // Timers fire one at a time in due order, with ties broken by lower id. m_now is set to
        // each timer's own due time before it fires, and a timer due exactly at until also fires.
        // For example, with now 0, A due at 100 and B due at 50, advancing by 100 fires B at 50,
        // then A at 100, and leaves m_now at 100. A timer started during a step that falls due by
        // until fires in this same call.
        for (;;) {
          // A step may start or cancel timers, so look again after each one.
          const auto next =
              std::min_element(m_timers.begin(), m_timers.end(), [](const auto& a, const auto& b) {
                return a.second != b.second ? a.second < b.second : a.first < b.first;
              });
          if (next == m_timers.end() || next->second > until) break;
          const auto [id, due] = *next;
          m_timers.erase(next);
          m_now = due;
          m_sink->timer_fired(id);
        }
        m_now = until;
        return true;
      },
      false);
}

std::vector<std::chrono::milliseconds> HeadlessBackend::timers() {
  return read([this] {
    std::vector<std::chrono::milliseconds> left;
    // Each entry is the time left until the timer is due; the ids are dropped and the list is
    // sorted ascending.
    for (const auto& [id, due] : m_timers) left.push_back(due - m_now);
    std::sort(left.begin(), left.end());
    return left;
  });
}

// A plain atomic store, so it takes effect at once from any thread, even while the loop is busy or
// stopped.
void HeadlessBackend::fail(Fault op, bool on) { m_faults.at(static_cast<std::size_t>(op)).store(on); }

void HeadlessBackend::fail_menu_item(std::string item_id) {
  (void)on_loop(
      [this, id = std::move(item_id)] {
        m_failing_menu_item = id;
        return true;
      },
      true);
}

void HeadlessBackend::flush() {
  (void)on_loop([] { return true; }, false);
}

}  // namespace fw::headless
