'use strict';
// The web service for run_figures.sh, over HTTPS: the start page (with a script that reports
// its first paint and load event as wall-clock times), the link and notification feeds the app
// polls, and the round-trip page. Each beacon is one line of LOG: "beacon <fcp ms> <load ms> <how>";
// each set_links the page made, "set_links ok" or "set_links refused: <error>".
//
//   node perf_service.js KEY CERT LOG PORT HOST [SET_LINKS_EVERY_MS]
//
// With SET_LINKS_EVERY_MS the start page calls set_links that often, switching between two lists.
const fs = require('node:fs');
const https = require('node:https');

const [key, cert, log, port, host, setLinksEvery = '0'] = process.argv.slice(2);
if (!key || !cert || !log || !port || !host) {
  console.error('usage: perf_service.js KEY CERT LOG PORT HOST [SET_LINKS_EVERY_MS]');
  process.exit(2);
}

const links = [
  { id: 11, name: 'Kalendar', url: 'https://quorva.example/kalendar', color: '#0ea5e9', letter: 'K', open_in: 'app', shared: false },
  { id: 12, name: 'Fail Pasukan', url: 'https://quorva.example/fail', color: '#f97316', letter: 'F', open_in: 'app', shared: true },
  { id: 13, name: 'Berita', url: 'https://pautan.example/berita', color: '#22c55e', letter: 'B', open_in: 'browser', shared: false },
  { id: 14, name: 'Mesyuarat', url: 'https://quorva.example/mesyuarat', color: '#e11d48', letter: 'M', open_in: 'app', shared: true },
];

// Paint timing where the engine has it; otherwise the first animation frame after the document
// is parsed stands in. Times are performance.timeOrigin based, so the script can set them
// against the moment it started the program.
const timingScript = `
(() => {
  let paint = null, frame = null, load = null, sent = false;
  const now = () => performance.timeOrigin + performance.now();
  const send = (how, at) => {
    if (sent) return;
    sent = true;
    fetch('/perf/beacon?fcp=' + at.toFixed(1) + '&load=' + load.toFixed(1) + '&how=' + how);
  };
  try {
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        if (e.name === 'first-contentful-paint') paint = performance.timeOrigin + e.startTime;
      }
      if (paint !== null && load !== null) send('fcp', paint);
    }).observe({ type: 'paint', buffered: true });
  } catch (e) { /* no paint timing */ }
  requestAnimationFrame(() => { frame = now(); });
  addEventListener('load', () => {
    const nav = performance.getEntriesByType('navigation')[0];
    load = nav && nav.loadEventStart > 0 ? performance.timeOrigin + nav.loadEventStart : now();
    if (paint !== null) { send('fcp', paint); return; }
    // Paint timing may come late or not at all (a hidden page paints nothing).
    setTimeout(() => send(frame === null ? 'none' : 'raf', frame === null ? NaN : frame), 2000);
  });
})();`;

const setLinksScript = Number(setLinksEvery) > 0 ? `
(() => {
  if (typeof window.invokeCommand !== 'function') return;
  const lists = [${JSON.stringify(links)}, ${JSON.stringify(links.slice(0, 3))}];
  let turn = 0;
  const report = (what) => fetch('/perf/set_links?' + encodeURIComponent(what));
  setInterval(() => {
    turn ^= 1;
    window.invokeCommand('set_links', { links: lists[turn] })
        .then(() => report('ok'), (error) => report('refused: ' + error));
  }, ${Number(setLinksEvery)});
})();` : '';

const startPage = `<!doctype html>
<html lang="ms"><head><meta charset="utf-8"><title>Hari Ini</title>
<style>
  html, body { margin: 0; height: 100%; background: #ecfdf5; color: #064e3b; }
  body { font: 16px sans-serif; padding: 24px 32px; box-sizing: border-box; }
  h1 { margin: 0 0 12px; font-size: 28px; }
  li { padding: 4px 0; }
</style>
<script>${timingScript}${setLinksScript}</script></head>
<body>
  <h1>Hari Ini</h1>
  <p>Selamat pagi, Aminah. Anda ada tiga notifikasi belum dibaca.</p>
  <ul>
    <li>09:00 Mesyuarat pasukan di bilik 3</li>
    <li>11:30 Semak laporan suku tahun</li>
    <li>15:00 Hantar dokumen kepada pelanggan</li>
  </ul>
  <p><a href="/notifications">Lihat semua notifikasi</a></p>
</body></html>
`;

// Sequential page calls: the framework's command bridge, or a bare script message handler.
const roundTripPage = `<!doctype html><title>rt</title><script>
addEventListener('load', async () => {
  const call = typeof window.invokeCommand === 'function'
      ? () => window.invokeCommand('ping', {})
      : () => window.webkit.messageHandlers.ping.postMessage({});
  for (let i = 0; i < 50; i++) await call();
  const n = 1000, t0 = performance.now();
  for (let i = 0; i < n; i++) await call();
  document.title = 'rt ' + ((performance.now() - t0) * 1000 / n).toFixed(1) + ' us';
});
</script>`;

function send(res, status, type, body) {
  res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store' });
  res.end(body);
}

function handle(req, res) {
  const url = new URL(req.url, 'https://quorva.example');
  switch (url.pathname) {
    case '/app':
      return send(res, 200, 'text/html; charset=utf-8', startPage);
    case '/rt.html':
      return send(res, 200, 'text/html; charset=utf-8', roundTripPage);
    case '/links/feed':
      return send(res, 200, 'application/json', JSON.stringify({ ok: true, links }));
    case '/notifications/feed':
      return send(res, 200, 'application/json', JSON.stringify({ ok: true, items: [], last: 5, unread: 3 }));
    case '/perf/set_links':
      fs.appendFileSync(log, `set_links ${decodeURIComponent(url.search.slice(1))}\n`);
      return send(res, 204, 'text/plain', '');
    case '/perf/beacon': {
      const q = url.searchParams;
      fs.appendFileSync(log, `beacon ${q.get('fcp')} ${q.get('load')} ${q.get('how')}\n`);
      return send(res, 204, 'text/plain', '');
    }
    default:
      return send(res, 404, 'text/plain', 'tiada\n');
  }
}

const server = https.createServer({ key: fs.readFileSync(key), cert: fs.readFileSync(cert) }, handle);
server.listen(Number(port), host, () => fs.appendFileSync(log, 'listening\n'));
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => process.exit(0));
