#pragma once
// Tells when a view's web process stops answering and when it answers again. The engine judges
// only when input or a dialog waits on the page, so a page left alone (a window in the tray) is
// also asked a trivial question now and then; an answer overdue counts as no answer.
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>

#include "fw/pinned.hpp"
#include "glib/handles.hpp"
#include "gtk/signal.hpp"
#include "gtk/timeout_source.hpp"

namespace fw::gtk {

class ResponsivenessWatch : Pinned {
 public:
  // How often the page is asked, and how long its answer may take.
  static constexpr std::chrono::milliseconds kPingEvery{3000};

  // `changed` gets the new verdict whenever it changes.
  ResponsivenessWatch(WebKitWebView* view, std::function<void(bool)> changed);
  ~ResponsivenessWatch();

  // The process ended: what the old one owed is forgotten, and the verdict is "answering".
  void reset();

 private:
  static void on_engine_verdict(GObject* object, GParamSpec* spec, ResponsivenessWatch* self);
  static gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog,
                                   ResponsivenessWatch* self);
  static void on_answer(GObject* source, GAsyncResult* result, gpointer data);
  void tick();
  void arm();
  void update();

  WebKitWebView* m_view;
  std::function<void(bool)> m_changed;
  Connection m_verdict;
  Connection m_dialog;
  GObjectPtr<GCancellable> m_ping;  // the question still waiting for its answer
  bool m_ping_late = false;
  // A page's alert or confirm holds its process until the user answers; that is no hang.
  bool m_dialog_open = false;
  bool m_responsive = true;
  std::optional<TimeoutSource> m_timer;
};

}  // namespace fw::gtk
