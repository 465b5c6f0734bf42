#include "gtk/bridge_script.hpp"

#include <string>

#include "core/page_args.hpp"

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
    // One text: the id, the arguments (JSON text holds no raw line break), then the name,
    // which may hold any character.
    const detail = id + '\n' + (text === undefined ? 'null' : text) + '\n' + String(name);
    if (ready) send(detail); else unsent.push(detail);
  });
  Object.defineProperty(window, 'invokeCommand', { value: invokeCommand, enumerable: false });
  window.dispatchEvent(new Event('__fw_bridge_hello'));
})();)JS";
}

std::string_view bridge_world_script() {
  // Arguments over the bridge's limit are refused here, before they are copied to the native
  // side; the native side refuses them too, with the same text.
  static const std::string script = R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.fwInvoke;
  if (!handler) return;
  const maxArgsLength = )JS" + std::to_string(fw::detail::kMaxArgsBytes) + R"JS(;
  const deliver = (detail) =>
      window.dispatchEvent(new CustomEvent('__fw_command_answer', { detail }));
  const answer = (id, ok, value) => deliver(JSON.stringify({ id, ok, value }));
  // The native side answers with a JSON object text; the id goes in front of its members,
  // so the value is parsed once, by the page.
  const settle = (id, text) => {
    if (typeof text !== 'string' || text[0] !== '{') { answer(id, false, 'malformed answer'); return; }
    deliver('{"id":' + id + ',' + text.slice(1));
  };
  const announce = () => window.dispatchEvent(new Event('__fw_bridge_ready'));
  window.addEventListener('__fw_bridge_hello', announce);
  window.addEventListener('__fw_command_call', (event) => {
    const call = event.detail;
    if (typeof call !== 'string') return;
    const idEnd = call.indexOf('\n');
    const argsEnd = idEnd < 1 ? -1 : call.indexOf('\n', idEnd + 1);
    if (argsEnd < 0) return;
    const id = Number(call.slice(0, idEnd));
    if (!Number.isSafeInteger(id)) return;
    // A UTF-16 length over the limit is a UTF-8 size over it too.
    if (argsEnd - idEnd - 1 > maxArgsLength) {
      answer(id, false, 'Command ' + call.slice(argsEnd + 1) + ' has arguments larger than ' +
                            maxArgsLength + ' bytes');
      return;
    }
    // The location is read in this world, where the page cannot stand in for it; serialized,
    // it holds no raw line break.
    handler.postMessage(window.location.href + '\n' + call.slice(idEnd + 1)).then(
        (text) => settle(id, text),
        (error) => answer(id, false,
                          error && error.message !== undefined ? error.message : String(error)));
  });
  announce();
})();)JS";
  return script;
}

}  // namespace fw::gtk
