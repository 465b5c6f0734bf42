/*
 * Builds the JavaScript that the framework puts into views, each script returned as text that runs
 * once as a self-invoking function. The notification script turns the standard Notification
 * constructor into calls to the notifications add-on through window.invokeCommand. The download
 * script rewrites modified clicks on download links. Each script keeps its state inside its own
 * closure; the only marks it leaves on the page are the window.Notification property and a click
 * listener on the window.
 */
#include "core/page_scripts/page_scripts.hpp"

namespace fw::page_scripts {

// Permission starts as 'default' and becomes 'granted' only when the first query answers exactly
// true, or when requestPermission maps an answer. A failed query leaves it 'default', so every
// notification then fires 'error'. Only title and body are sent to notify; tag, icon and data stay
// on the object. close() fires the close event without calling the add-on. Without
// window.invokeCommand the script does nothing.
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

// Only primary-button clicks qualify, and composedPath also finds links inside shadow trees. The
// copy is never attached to the document.
std::string download_link_clicks() {
  return R"JS((() => {
  // The backend hands links clicked with Ctrl or Shift held to the view's new-window hook. A link
  // with a download attribute stays a download: a copy without the keys is clicked instead.
  // Bubble phase on the window: the page's own listeners decide first, and a click they
  // cancelled is left alone.
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || !(event.ctrlKey || event.shiftKey)) return;
    const link = event.composedPath().find(
        (n) => n instanceof HTMLAnchorElement || n instanceof HTMLAreaElement);
    if (!link || !link.hasAttribute('href') || !link.hasAttribute('download')) return;
    event.preventDefault();
    const copy = document.createElement('a');
    copy.href = link.href;
    copy.download = link.download;
    copy.click();
  });
})();)JS";
}

}  // namespace fw::page_scripts
