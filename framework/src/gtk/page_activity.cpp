/*
 * Lets the host ask whether a view holds sound or typed text that would be lost if it went away.
 * typed_input_script supplies a script that runs in every frame. The script records the fields the
 * user typed into and defines a function that reports whether any of them still holds non-blank
 * text. ask_page_activity calls that function and hands its result, together with the view's audio
 * state, to the caller's callback.
 */
#include "gtk/page_activity.hpp"

#include <memory>
#include <string>
#include <utility>

#include "glib/handles.hpp"

namespace fw::gtk {
namespace {

// Only trusted input counts: what the page's own script writes into a field is no user's
// work. A same-origin frame is asked too; a cross-origin one can't be reached from here.
constexpr std::string_view kTypedInput = R"JS((() => {
  const typed = new Set();
  const textLike = new Set(['', 'text', 'search', 'email', 'url', 'tel', 'password', 'number']);
  const textOf = (field) => {
    if (field instanceof HTMLTextAreaElement) return field.value;
    if (field instanceof HTMLInputElement) return textLike.has(field.type) ? field.value : '';
    return field.isContentEditable ? field.textContent : '';
  };
  addEventListener('input', (event) => {
    const target = event.composedPath()[0];
    if (event.isTrusted && target instanceof Element) typed.add(target);
  }, true);
  const framesHold = () => Array.from(document.querySelectorAll('iframe, frame')).some((frame) => {
    try {
      const ask = frame.contentWindow && frame.contentWindow.__fwTypedInput;
      return typeof ask === 'function' && ask();
    } catch (e) {
      return false;
    }
  });
  Object.defineProperty(window, '__fwTypedInput', {
    value: () => Array.from(typed).some((field) =>
        field.isConnected && (textOf(field) || '').trim() !== '') || framesHold(),
  });
})();)JS";

// Answers false, rather than throwing, when the watch script has not defined its function in this
// frame's world.
constexpr std::string_view kAsk =
    "typeof window.__fwTypedInput === 'function' ? window.__fwTypedInput() : false";

// Carries the caller's callback through the asynchronous evaluation, along with the audio state
// read when the question was asked.
struct Asking {
  ActivityAnswer answer;
  bool playing_audio = false;
};

void on_answer(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes ownership of the Asking here, so it is freed on every return below.
  const std::unique_ptr<Asking> asking(static_cast<Asking*>(data));
  GError* error = nullptr;
  auto* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value == nullptr) {
    const std::string message = error != nullptr ? error->message : "no answer";
    if (error != nullptr) g_error_free(error);
    asking->answer(make_error("the page did not answer: " + message));
    return;
  }
  // Anything but a boolean true, such as an undefined result, counts as no typed text.
  const bool typed = jsc_value_is_boolean(value) != 0 && jsc_value_to_boolean(value) != 0;
  g_object_unref(value);
  asking->answer(ViewActivity{asking->playing_audio, typed});
}

}  // namespace

std::string_view typed_input_script() {
  return kTypedInput;
}

void ask_page_activity(WebKitWebView* view, ActivityAnswer answer) {
  // Freed in on_answer. Audio is read now, when the question is asked, not when the page answers.
  auto* asking = new Asking{std::move(answer), webkit_web_view_is_playing_audio(view) != 0};
  webkit_web_view_evaluate_javascript(view, kAsk.data(), static_cast<gssize>(kAsk.size()),
                                      kActivityWorld, nullptr, nullptr, &on_answer, asking);
}

}  // namespace fw::gtk
