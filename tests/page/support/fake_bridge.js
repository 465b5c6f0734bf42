// A stand-in for the app's page-side bridge: records every call in window.__calls and answers
// like the app, or refuses (mode 'reject') or throws at once (mode 'throw').
export const fakeBridge = () => {
  window.__calls = [];
  window.__bridgeMode = 'answer';
  window.invokeCommand = (name, args = {}) => {
    window.__calls.push({ name, args: JSON.parse(JSON.stringify(args)) });
    if (window.__bridgeMode === 'throw') throw new Error('bridge gone');
    if (window.__bridgeMode === 'reject') return Promise.reject('refused');
    if (name === 'notify' && typeof args.title !== 'string') {
      return Promise.reject('invalid args `title` for command `notify`: missing field `title`');
    }
    return Promise.resolve(null);
  };
};

export const calls = (page, name) =>
  page.evaluate((n) => window.__calls.filter((c) => !n || c.name === n), name);
