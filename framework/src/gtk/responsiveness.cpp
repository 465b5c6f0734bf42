/*
 * Combines WebKit's own responsiveness verdict with a periodic trivial script evaluation to judge
 * whether a view's web process answers. A timer calls tick every kPingEvery. With no question
 * pending, tick sends one; with one still pending, tick marks it late unless a script dialog is
 * open. on_answer clears the pending question, and update calls the callback only when the
 * combined verdict flips.
 */
#include "gtk/responsiveness.hpp"

#include <utility>

#include "gtk/bridge_script.hpp"

namespace fw::gtk {

ResponsivenessWatch::ResponsivenessWatch(WebKitWebView* view, std::function<void(bool)> changed)
    : m_view(view), m_changed(std::move(changed)) {
  m_verdict = Connection(view, "notify::is-web-process-responsive",
                         &ResponsivenessWatch::on_engine_verdict, this);
  m_dialog = Connection(view, "script-dialog", &ResponsivenessWatch::on_script_dialog, this);
  arm();
}

ResponsivenessWatch::~ResponsivenessWatch() {
  m_verdict.disconnect();
  m_dialog.disconnect();
  m_timer.reset();
  if (m_ping) g_cancellable_cancel(m_ping.get());
}

void ResponsivenessWatch::reset() {
  if (m_ping) g_cancellable_cancel(m_ping.get());
  m_ping = {};
  m_ping_late = false;
  m_dialog_open = false;
  m_responsive = true;
  arm();
}

void ResponsivenessWatch::arm() {
  // Every tick calls this again, so the timer keeps firing for the life of the watch.
  m_timer.emplace(kPingEvery, [this] { tick(); });
}

void ResponsivenessWatch::tick() {
  if (m_ping) {
    // A question left unanswered for a whole period is late. No new question is sent until it is
    // answered, so at most one is in flight.
    m_ping_late = !m_dialog_open;
    update();
  } else {
    m_ping = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    // In the bridge's world: the page never sees the question.
    webkit_web_view_evaluate_javascript(m_view, "0", -1, kBridgeWorld, nullptr, m_ping.get(),
                                        &ResponsivenessWatch::on_answer, this);
  }
  arm();
}

void ResponsivenessWatch::on_answer(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  auto* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value != nullptr) g_object_unref(value);
  // Cancellation comes from reset or the destructor, after which `data` may point at nothing.
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (error != nullptr) g_error_free(error);
  if (cancelled) return;  // its watch may be gone
  // Any other end, a script error included, came from a process that answers.
  auto* self = static_cast<ResponsivenessWatch*>(data);
  self->m_ping = {};
  self->m_ping_late = false;
  self->m_dialog_open = false;
  self->update();
}

void ResponsivenessWatch::on_engine_verdict(GObject* /*object*/, GParamSpec* /*spec*/,
                                            ResponsivenessWatch* self) {
  self->update();
}

gboolean ResponsivenessWatch::on_script_dialog(WebKitWebView* /*view*/,
                                               WebKitScriptDialog* /*dialog*/,
                                               ResponsivenessWatch* self) {
  self->m_dialog_open = true;
  self->m_ping_late = false;
  self->update();
  return FALSE;  // the engine shows it as usual
}

void ResponsivenessWatch::update() {
  // Example: the engine reports the process responsive, but the last question is late, so the
  // verdict is false and `changed(false)` fires once. The next answer clears the lateness, and
  // `changed(true)` follows.
  const bool responsive =
      webkit_web_view_get_is_web_process_responsive(m_view) != FALSE && !m_ping_late;
  if (responsive == m_responsive) return;
  m_responsive = responsive;
  m_changed(responsive);
}

}  // namespace fw::gtk
