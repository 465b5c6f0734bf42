#include "core/page_scripts/page_scripts.hpp"

namespace fw::page_scripts {

std::string notification() {
  return R"JS((() => {
  if (typeof window.invokeCommand !== 'function') return;
  const call = (name, args) => window.invokeCommand('notifications/' + name, args || {});
  let permission = 'default';
  // Known once the application has answered; until then new notifications wait for it.
  const known = call('is_permission_granted').then(
      (granted) => { if (granted === true) permission = 'granted'; },
      () => {});

  const fire = (target, type) => {
    const event = new Event(type);
    const handler = target['on' + type];
    if (typeof handler === 'function') handler.call(target, event);
    target.dispatchEvent(event);
  };

  class Notification extends EventTarget {
    constructor(title, options = {}) {
      super();
      if (arguments.length === 0) throw new TypeError('Notification needs a title');
      const o = options || {};
      this.title = String(title);
      this.body = o.body === undefined ? '' : String(o.body);
      this.tag = o.tag === undefined ? '' : String(o.tag);
      this.icon = o.icon === undefined ? '' : String(o.icon);
      this.data = o.data === undefined ? null : o.data;
      this.onclick = null; this.onshow = null; this.onerror = null; this.onclose = null;
      known.then(() => {
        if (permission !== 'granted') { fire(this, 'error'); return; }
        call('notify', { title: this.title, body: this.body }).then(
            () => fire(this, 'show'), () => fire(this, 'error'));
      });
    }
    close() { fire(this, 'close'); }
    static get permission() { return permission; }
    static requestPermission(callback) {
      return call('request_permission').then(
          (answer) => answer === 'granted' || answer === true ? 'granted'
                    : answer === 'denied' || answer === false ? 'denied' : 'default',
          () => 'denied').then((state) => {
        permission = state;
        if (typeof callback === 'function') callback(state);
        return state;
      });
    }
  }
  Object.defineProperty(window, 'Notification',
                        { value: Notification, writable: true, configurable: true });
})();)JS";
}

std::string opener() {
  return R"JS((() => {
  if (typeof window.invokeCommand !== 'function') return;
  const schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  // Bubble phase on the window: the page's own listeners decide first, and a click they
  // cancelled is left alone.
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const origin = event.target instanceof Element ? event.target : null;
    const link = origin && origin.closest('a[href], area[href]');
    if (!link || link.hasAttribute('download')) return;
    const blank = (link.getAttribute('target') || '').toLowerCase() === '_blank';
    if (!blank && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(link.href, document.baseURI); } catch (_) { return; }
    if (!schemes.includes(url.protocol)) return;
    event.preventDefault();
    window.invokeCommand('opener/open_url', { url: url.href }).catch(() => {});
  });
})();)JS";
}

}  // namespace fw::page_scripts
