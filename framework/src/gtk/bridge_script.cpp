#include "gtk/bridge_script.hpp"

namespace fw::gtk {

std::string_view bridge_page_script() {
  return R"JS((() => {
  if (Object.prototype.hasOwnProperty.call(window, 'invokeCommand')) return;
  const pending = new Map();
  let last = 0;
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
    window.dispatchEvent(new CustomEvent('__fw_command_call', {
      detail: JSON.stringify({ id, name: String(name), args: text === undefined ? 'null' : text }),
    }));
  });
  Object.defineProperty(window, 'invokeCommand', { value: invokeCommand, enumerable: false });
})();)JS";
}

std::string_view bridge_world_script() {
  return R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.fwInvoke;
  if (!handler) return;
  const answer = (id, ok, value) => window.dispatchEvent(new CustomEvent(
      '__fw_command_answer', { detail: JSON.stringify({ id, ok, value }) }));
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
})();)JS";
}

}  // namespace fw::gtk
