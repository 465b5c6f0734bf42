/*
 * Builds the two scripts of the command bridge. The page script defines invokeCommand, numbers
 * each call, holds calls until the world script reports ready, and settles each promise when an
 * answer event with its id arrives. The world script checks each call's shape and size, adds its
 * frame's URL, posts the call to the native handler and turns the reply text into an answer event.
 * The scripts meet only through window events. The page script's hello prompts a ready, and the
 * world script also sends one when it starts, so either load order works.
 */
#include "gtk/bridge_script.hpp"

#include <string>

#include "core/page_args.hpp"

namespace fw::gtk {

std::string_view bridge_page_script() {
  // Calls made before ready are queued and sent in order on the first ready; later readies are
  // ignored. Arguments JSON.stringify cannot encode reject the promise at once, and arguments
  // whose text is undefined go out as 'null'. Ids count up from 1.
  return R"JS((() => {
  if (Object.prototype.hasOwnProperty.call(window, 'invokeCommand')) return;
  const pending = new Map();
  let last = 0;
  // The bridge world's script may start after this one; calls wait until it says it is there.
  let ready = false;
  const unsent = [];
  const send = (detail) =>
      window.dispatchEvent(new CustomEvent('__fw_command_call', { detail }));
  window.addEventListener('__fw_bridge_ready', () => {
    if (ready) return;
    ready = true;
    unsent.splice(0).forEach(send);
  });
  window.addEventListener('__fw_command_answer', (event) => {
    let answer;
    try { answer = JSON.parse(event.detail); } catch (_) { return; }
    const call = answer && pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if (!answer.ok) { call.reject(String(answer.value)); return; }
    call.resolve(answer.value === undefined ? null : answer.value);
  });
  const invokeCommand = (name, args = {}) => new Promise((resolve, reject) => {
    let text;
    try { text = JSON.stringify(args === undefined ? {} : args); } catch (error) {
      reject(String(error));
      return;
    }
    const id = ++last;
    pending.set(id, { resolve, reject });
    const detail =
        JSON.stringify({ id, name: String(name), args: text === undefined ? 'null' : text });
    if (ready) send(detail); else unsent.push(detail);
  });
  Object.defineProperty(window, 'invokeCommand', { value: invokeCommand, enumerable: false });
  window.dispatchEvent(new Event('__fw_bridge_hello'));
})();)JS";
}

// Built once, on the first call, because the limit is spliced in at run time; the returned view
// stays valid because the string is a function-local static.
std::string_view bridge_world_script() {
  // Arguments over the bridge's limit are refused here, before they are copied to the native
  // side; the native side refuses them too, with the same text.
  static const std::string script = R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.fwInvoke;
  if (!handler) return;
  const maxArgsLength = )JS" + std::to_string(fw::detail::kMaxArgsBytes) + R"JS(;
  const answer = (id, ok, value) => window.dispatchEvent(new CustomEvent(
      '__fw_command_answer', { detail: JSON.stringify({ id, ok, value }) }));
  const settle = (id, text) => {
    let reply = null;
    try { reply = JSON.parse(String(text)); } catch (_) { reply = null; }
    if (reply && reply.ok === true) { answer(id, true, reply.value); return; }
    const error = reply && typeof reply.error === 'string' ? reply.error : 'malformed answer';
    answer(id, false, error);
  };
  const announce = () => window.dispatchEvent(new Event('__fw_bridge_ready'));
  window.addEventListener('__fw_bridge_hello', announce);
  window.addEventListener('__fw_command_call', (event) => {
    let call;
    try { call = JSON.parse(event.detail); } catch (_) { return; }
    if (!call || typeof call.id !== 'number' || typeof call.name !== 'string' ||
        typeof call.args !== 'string') return;
    // A UTF-16 length over the limit is a UTF-8 size over it too.
    if (call.args.length > maxArgsLength) {
      answer(call.id, false,
             'Command ' + call.name + ' has arguments larger than ' + maxArgsLength + ' bytes');
      return;
    }
    // Read in this world, where the page cannot stand in for its own location.
    const url = window.location.href;
    handler.postMessage({ name: call.name, args: call.args, url }).then(
        (text) => settle(call.id, text),
        (error) => answer(call.id, false,
                          error && error.message !== undefined ? error.message : String(error)));
  });
  announce();
})();)JS";
  return script;
}

}  // namespace fw::gtk
