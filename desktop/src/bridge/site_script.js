(() => {
  if (window.top !== window || location.host !== '@SERVICE_HOST@') return;

  const inv = (cmd, args) => {
    try { return window.invokeCommand(cmd, args || {}); } catch (e) { return undefined; }
  };

  window.print = function () { inv('print_page'); };

  // The query with dl=1, every other pair kept byte for byte: the service may read the bytes
  // that a re-encoding would change.
  const withDownloadKey = (query) => {
    const isDl = (pair) => {
      const name = pair.split('=')[0].replace(/\+/g, ' ');
      try { return decodeURIComponent(name) === 'dl'; } catch (e) { return name === 'dl'; }
    };
    const pairs = query === '' ? [] : query.split('&');
    const at = pairs.findIndex(isDl);
    if (at < 0) return query === '' || query.endsWith('&') ? query + 'dl=1' : query + '&dl=1';
    return pairs.filter((p, i) => i === at || !isDl(p)).map((p, i) => (i === at ? 'dl=1' : p)).join('&');
  };

  // A PDF of the site, as the address that makes the service send it as an attachment.
  const pdf = (href, base) => {
    let u;
    try { u = new URL(href, base); } catch (e) { return null; }
    if (u.host !== location.host || !/\.pdf$/i.test(u.pathname)) return null;
    u.search = '?' + withDownloadKey(u.search.slice(1));
    return u.href;
  };

  const XLINK = 'http://www.w3.org/1999/xlink';
  const isLink = (n) => n instanceof Element && (n.localName === 'a' || n.localName === 'area') &&
    (n.namespaceURI === 'http://www.w3.org/1999/xhtml' ||
     (n.namespaceURI === 'http://www.w3.org/2000/svg' && n.localName === 'a'));
  // The attribute, not the property: an SVG link's href property is no address.
  const hrefOf = (link) => link.getAttribute('href') ??
    (link.namespaceURI === 'http://www.w3.org/2000/svg' ? link.getAttributeNS(XLINK, 'href') : null);
  // Through the composed path, so links inside shadow roots count too.
  const enclosingLink = (e, accept) => e.composedPath().find((n) => isLink(n) && accept(n)) || null;
  const opensNewWindow = (link) => (link.getAttribute('target') || '').toLowerCase() === '_blank';

  // Capture phase, so the site's own handlers never see a PDF click.
  document.addEventListener('click', (e) => {
    const a = enclosingLink(e, (l) => hrefOf(l) !== null);
    if (!a || a.hasAttribute('download')) return;
    const to = pdf(hrefOf(a), document.baseURI);
    if (!to) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    location.href = to;
  }, true);

  // There are no other windows: a new-window link loads here, and the navigation policy sends
  // other hosts to the browser. With Ctrl or Shift held the user asked for a window of its own:
  // the click is left to the view, which hands it to the system.
  document.addEventListener('click', (e) => {
    if (e.ctrlKey || e.shiftKey) return;
    const a = enclosingLink(e, opensNewWindow);
    const href = a && hrefOf(a);
    if (!href || a.hasAttribute('download')) return;
    let to;
    try { to = new URL(href, document.baseURI).href; } catch (err) { return; }
    e.preventDefault();
    location.href = to;
  }, true);

  window.open = function (url) {
    const s = url == null ? '' : String(url);
    if (s === '') return null;
    location.href = pdf(s, location.href) || new URL(s, location.href).href;
    return null;
  };

  fetch('/links/feed', { credentials: 'same-origin' }).then(async (r) => {
    if (r.status === 401) {
      inv('set_links', { links: [] });
      return;
    }
    if (!r.ok) return;
    const j = await r.json();
    if (j && j.ok === true) inv('set_links', { links: j.links ?? [] });
  }).catch(() => {});

  const KEY = 'quorva-desktop-last';
  const POLL_TIMEOUT_MS = 20000;
  let last = 0;
  try { last = parseInt(localStorage.getItem(KEY), 10) || 0; } catch (e) { last = 0; }
  let polling = false;
  let shownUnread = null; // the count last sent; unknown at first

  const sendUnread = (n) => {
    shownUnread = n;
    inv('set_unread', { n });
  };

  const poll = async () => {
    const after = last;
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), POLL_TIMEOUT_MS);
    try {
      const r = await fetch('/notifications/feed?after=' + after,
        { credentials: 'same-origin', signal: abort.signal });
      // Signed out: the counts on show are stale.
      if (r.status === 401 && shownUnread !== 0) sendUnread(0);
      if (!r.ok) return;
      const j = await r.json();
      if (!j || j.ok !== true) return;
      // Nothing seen yet: old notifications are not replayed.
      if (after > 0) {
        if (!Array.isArray(j.items)) return;
        for (const it of j.items) {
          if (it === null || typeof it !== 'object' || Array.isArray(it)) continue;
          inv('notify', { title: it.title, body: it.body || '' });
        }
      }
      const seen = Number(j.last);
      if (seen > last) last = seen;
      try { localStorage.setItem(KEY, String(last)); } catch (e) { /* storage off: poll on from memory */ }
      sendUnread(j.unread);
    } finally {
      clearTimeout(timer);
    }
  };

  // One poll at a time: a tick that finds one still open leaves it be.
  const tick = async () => {
    if (polling) return;
    polling = true;
    try { await poll(); } catch (e) { /* the next tick tries again */ } finally { polling = false; }
  };

  setTimeout(tick, 2500);
  setInterval(tick, 60000);
})();
