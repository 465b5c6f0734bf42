// A barrier on the page's own queue: it records the page's fetches and counts those, and the
// body reads of their answers, that the page has not finished handling yet. Each counts as
// handled one task after it settles, so the page's own continuations (microtasks) ran first.
import { until } from './browser.js';

export const trackFetches = () => {
  window.__fetched = [];
  window.__unhandled = 0;
  const nextTask = () => new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
  // Registered before the page's own handlers, so it runs first and its task comes after them.
  const track = (promise) => {
    window.__unhandled += 1;
    const handled = () => nextTask().then(() => { window.__unhandled -= 1; });
    promise.then(handled, handled);
    return promise;
  };
  const fetch = window.fetch;
  window.fetch = function (...args) {
    window.__fetched.push(String(args[0]));
    return track(fetch.apply(this, args));
  };
  for (const read of ['json', 'text']) {
    const original = Response.prototype[read];
    Response.prototype[read] = function (...args) { return track(original.apply(this, args)); };
  }
};

// Waits until every fetch the page (or frame) has made so far, and what it did with the
// answer, has run to its end.
export const handled = (target) =>
  until(() => target.evaluate(() => window.__unhandled === 0), 'the page to handle its answers');

// The addresses the page has passed to fetch so far, in order.
export const fetched = (target) => target.evaluate(() => window.__fetched);
