(() => {
  if (window.top !== window || location.host !== '@SERVICE_HOST@') return;

  const inv = (cmd, args) => {
    try { return window.invokeCommand(cmd, args || {}); } catch (e) { return undefined; }
  };

  window.print = function () { inv('print_page'); };

  // A PDF of the site, as the address that makes the service send it as an attachment.
  const pdf = (href) => {
    let u;
    try { u = new URL(href, location.href); } catch (e) { return null; }
    if (u.host !== location.host || !/\.pdf$/i.test(u.pathname)) return null;
    u.searchParams.set('dl', '1');
    return u.href;
  };

  const enclosing = (e, selector) => (e.target instanceof Element ? e.target.closest(selector) : null);

  // Capture phase, so the site's own handlers never see a PDF click.
  document.addEventListener('click', (e) => {
    const a = enclosing(e, 'a[href]');
    if (!a || a.hasAttribute('download')) return;
    const to = pdf(a.href);
    if (!to) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    location.href = to;
  }, true);

  // There are no other windows: a new-window link loads here, and the navigation
  // policy sends other hosts to the browser.
  document.addEventListener('click', (e) => {
    const a = enclosing(e, 'a[target="_blank"]');
    if (!a || !a.getAttribute('href') || a.hasAttribute('download')) return;
    e.preventDefault();
    location.href = a.href;
  }, true);

  window.open = function (url) {
    const s = url == null ? '' : String(url);
    if (s === '') return null;
    location.href = pdf(s) || new URL(s, location.href).href;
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
  let last = 0;
  try { last = parseInt(localStorage.getItem(KEY), 10) || 0; } catch (e) { last = 0; }

  const tick = async () => {
    try {
      const r = await fetch('/notifications/feed?after=' + last, { credentials: 'same-origin' });
      if (!r.ok) return;
      const j = await r.json();
      if (!j || j.ok !== true) return;
      // Nothing seen yet: old notifications are not replayed.
      if (last > 0) for (const it of j.items) inv('notify', { title: it.title, body: it.body || '' });
      const seen = Number(j.last);
      if (seen > last) last = seen;
      try { localStorage.setItem(KEY, String(last)); } catch (e) { /* storage off: poll on from memory */ }
      inv('set_unread', { n: j.unread });
    } catch (e) { /* the next tick tries again */ }
  };

  setTimeout(tick, 2500);
  setInterval(tick, 60000);
})();
