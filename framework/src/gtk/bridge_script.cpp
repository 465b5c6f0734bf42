#include "gtk/bridge_script.hpp"

namespace fw::gtk {

std::string_view bridge_page_script() {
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
    let value = null;
    try { value = JSON.parse(answer.value); } catch (_) { value = null; }
    call.resolve(value);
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

std::string_view bridge_world_script() {
  return R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.fwInvoke;
  if (!handler) return;
  const answer = (id, ok, value) => window.dispatchEvent(new CustomEvent(
      '__fw_command_answer', { detail: JSON.stringify({ id, ok, value }) }));
  const announce = () => window.dispatchEvent(new Event('__fw_bridge_ready'));
  window.addEventListener('__fw_bridge_hello', announce);
  window.addEventListener('__fw_command_call', (event) => {
    let call;
    try { call = JSON.parse(event.detail); } catch (_) { return; }
    if (!call || typeof call.id !== 'number' || typeof call.name !== 'string' ||
        typeof call.args !== 'string') return;
    // Read in this world, where the page cannot stand in for its own location.
    const url = window.location.href;
    handler.postMessage({ name: call.name, args: call.args, url }).then(
        (value) => answer(call.id, true, String(value)),
        (error) => answer(call.id, false,
                          error && error.message !== undefined ? error.message : String(error)));
  });
  announce();
})();)JS";
}

}  // namespace fw::gtk
