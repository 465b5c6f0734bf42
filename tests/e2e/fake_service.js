'use strict';
// Stands in for the web service over HTTPS: its start page, the link feed, the notification
// feed, a PDF, the pages the links lead to and the site paths the tray menu opens. Each
// request's Host header and path go to the log as one line, written before answering.
//
// The end-to-end run uses it as it is. With --demo it is the sample service of
// `tools/run.sh --demo`: the same pages, and a new notification every minute. With --perf it
// serves tests/perf/run_figures.sh: the start page reports its first paint and load event
// ("beacon <fcp ms> <load ms> <how>" in the log), /rt.html times page-to-native calls, and
// with --set-links-every MS the start page calls set_links that often, switching between two
// lists ("set_links ok" or "set_links refused: <error>" in the log). With --busy-links N the
// link feed holds N in-app links to busy pages (/perf/busy/1 ... N): about 60 MB of script
// data, a large DOM and a drawn canvas each, as a chat or mail page holds after a day.
//
// With --start-page-503-for S the start page answers 503 (a service in maintenance, "start page
// 503" in the log) for the first S seconds after the service started, then as usual.
//
//   node fake_service.js [--demo | --perf [--set-links-every MS] [--busy-links N]]
//                        [--start-page-503-for S] KEY CERT LOG [PORT] [HOST]
const fs = require('node:fs');
const https = require('node:https');
const path = require('node:path');

const usage = 'usage: fake_service.js [--demo | --perf [--set-links-every MS] [--busy-links N]] [--start-page-503-for S] KEY CERT LOG [PORT] [HOST]';
const args = process.argv.slice(2);
let demo = false, perf = false, setLinksEvery = 0, busyLinks = 0, unavailableSeconds = 0;
while (args[0]?.startsWith('--')) {
  const option = args.shift();
  if (option === '--demo') demo = true;
  else if (option === '--perf') perf = true;
  else if (option === '--set-links-every') setLinksEvery = Number(args.shift());
  else if (option === '--busy-links') busyLinks = Number(args.shift());
  else if (option === '--start-page-503-for') unavailableSeconds = Number(args.shift());
  else {
    console.error(`unknown option ${option}; ${usage}`);
    process.exit(2);
  }
}
const [key, cert, log, port = '443', host = '127.0.0.1'] = args;
if (!key || !cert || !log || !(setLinksEvery >= 0) || !(busyLinks >= 0) || !(unavailableSeconds >= 0)) {
  console.error(usage);
  process.exit(2);
}

// The end-to-end run's fake browser takes any address; the demo's user has a real one.
const externalSite = demo ? 'https://www.debian.org/News/' : 'https://pautan.example/berita';

const links = [
  { id: 11, name: 'Kalendar', url: 'https://quorva.example/kalendar', color: '#0ea5e9', letter: 'K', open_in: 'app', shared: false },
  { id: 12, name: 'Fail Pasukan', url: 'https://quorva.example/fail', color: '#f97316', letter: 'F', open_in: 'app', shared: true },
  { id: 13, name: 'Berita', url: externalSite, color: '#22c55e', letter: 'B', open_in: 'browser', shared: false },
  { id: 14, name: 'Mesyuarat', url: 'https://quorva.example/mesyuarat', color: '#e11d48', letter: 'M', open_in: 'app', shared: true },
];

const busyLinkList = Array.from({ length: busyLinks }, (_, i) => ({
  id: 101 + i, name: `Sibuk ${i + 1}`, url: `https://quorva.example/perf/busy/${i + 1}`,
  color: '#7c3aed', letter: String(i + 1), open_in: 'app', shared: false,
}));
const feedLinks = busyLinks > 0 ? busyLinkList : links;

// ---- pages ----

const escapeHtml = (text) => String(text).replace(/[&<>"']/g,
    (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);

function page({ title, background, body, script = '', headScript = '' }) {
  return `<!doctype html>
<html lang="ms"><head><meta charset="utf-8"><title>${escapeHtml(title)}</title>
${headScript && `<script>${headScript}</script>`}
<style>
  html, body { margin: 0; height: 100%; background: ${background}; color: #1f2937; }
  body { font: 16px sans-serif; padding: 24px 32px; box-sizing: border-box; }
  h1 { margin: 0 0 12px; font-size: 28px; }
  li { padding: 4px 0; }
  #tindakan { position: absolute; left: 32px; top: 300px; width: 360px; display: grid; gap: 16px; }
  #tindakan > * { display: block; box-sizing: border-box; height: 48px; margin: 0; padding: 0 16px;
    border: 0; border-radius: 8px; font: 16px/48px sans-serif; text-align: left; text-decoration: none;
    color: #fff; cursor: pointer; }
  #pdf { background: #047857; } #luar { background: #1d4ed8; } #cetak { background: #6d28d9; }
</style></head>
<body>
${body}
${script && `<script>${script}</script>`}
</body></html>
`;
}

// ---- what the performance figures measure ----

// Paint timing where the engine has it; otherwise the first animation frame after the document
// is parsed stands in. Times are performance.timeOrigin based, so run_figures.sh can set them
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

const setLinksScript = setLinksEvery > 0 ? `
(() => {
  if (typeof window.invokeCommand !== 'function') return;
  const lists = [${JSON.stringify(links)}, ${JSON.stringify(links.slice(0, 3))}];
  let turn = 0;
  const report = (what) => fetch('/perf/set_links?' + encodeURIComponent(what));
  setInterval(() => {
    turn ^= 1;
    window.invokeCommand('set_links', { links: lists[turn] })
        .then(() => report('ok'), (error) => report('refused: ' + error));
  }, ${setLinksEvery});
})();` : '';

// About 60 MB of script data (600 000 messages), 20 000 list rows and a 2000 x 2000 canvas.
const busyPage = (n) => `<!doctype html>
<html lang="ms"><head><meta charset="utf-8"><title>Sibuk ${n}</title></head><body>
<canvas id="c" width="2000" height="2000"></canvas><ul id="rows"></ul>
<script>
  window.kept = [];
  for (let i = 0; i < 600000; i++) window.kept.push({ id: i, text: 'pesanan ${n}-' + i + ' ' + 'x'.repeat(40) });
  const rows = document.getElementById('rows');
  for (let i = 0; i < 20000; i++) {
    const row = document.createElement('li');
    row.textContent = 'Baris ' + i + ': ' + window.kept[i].text;
    rows.appendChild(row);
  }
  const g = document.getElementById('c').getContext('2d');
  for (let i = 0; i < 4000; i++) {
    g.fillStyle = 'hsl(' + (i % 360) + ', 70%, 50%)';
    g.fillRect((i * 37) % 2000, (i * 91) % 2000, 40, 40);
  }
</script></body></html>`;

// Shared with run_benchmarks.sh, which serves it from a folder.
const roundTripPage = perf ? fs.readFileSync(path.join(__dirname, '..', 'perf', 'round_trip.html')) : null;

// The action buttons sit at fixed places, so the end-to-end run can click them: each is
// 360 x 48 CSS pixels at x 32, with its top at y 300 (PDF), 364 (external link) and 428 (print).
const startPage = page({
  title: 'Hari Ini',
  background: '#ecfdf5',
  headScript: perf ? timingScript + setLinksScript : '',
  body: `<h1>Hari Ini</h1>
  <p>Selamat pagi, Aminah. Ini jadual anda hari ini.</p>
  <ul>
    <li>09:00 Mesyuarat pasukan di bilik 3</li>
    <li>11:30 Semak laporan suku tahun</li>
    <li>15:00 Hantar dokumen kepada pelanggan</li>
  </ul>
  <p><a href="/notifications">Lihat semua notifikasi</a></p>
  <nav id="tindakan">
    <a id="pdf" href="/laporan/report.pdf">Muat turun laporan suku tahun (PDF)</a>
    <a id="luar" href="${externalSite}">Berita di laman luar</a>
    <button id="cetak" type="button" onclick="window.print()">Cetak halaman ini</button>
  </nav>`,
});

// Link views are granted no command. The page asks for one anyway and reports the answer, so
// the end-to-end run can see the refusal from inside a real link view.
const probeScript = `
  const report = (result) =>
      fetch('/probe?' + new URLSearchParams({ page: location.pathname, result }));
  if (typeof window.invokeCommand !== 'function') report('no bridge');
  else window.invokeCommand('set_unread', { n: 42 })
      .then(() => report('answered'), (error) => report('refused: ' + error));`;

const linkPages = {
  '/kalendar': page({
    title: '(2) Kalendar',
    background: '#e0f2fe',
    body: `<h1>Kalendar</h1>
  <p>Dua jemputan baharu menunggu jawapan anda.</p>
  <ul>
    <li>Isnin 09:00 Mesyuarat pasukan</li>
    <li>Rabu 14:00 Sesi latihan pelanggan</li>
    <li>Jumaat 16:30 Semakan mingguan</li>
  </ul>`,
    script: probeScript,
  }),
  '/fail': page({
    title: '(5) Fail Pasukan',
    background: '#ffedd5',
    body: `<h1>Fail Pasukan</h1>
  <p>Lima fail baharu sejak lawatan terakhir anda.</p>
  <ul><li>Laporan Q3.pdf</li><li>Belanjawan 2025.xlsx</li><li>Nota mesyuarat.docx</li></ul>`,
  }),
  '/mesyuarat': page({
    title: 'Mesyuarat',
    background: '#ffe4e6',
    body: `<h1>Mesyuarat</h1>
  <p>Tiada mesyuarat lagi hari ini.</p>`,
  }),
  '/links': page({
    title: 'Pautan Saya',
    background: '#ecfdf5',
    body: `<h1>Pautan Saya</h1>
  <ul>${links.map((l) => `<li>${escapeHtml(l.name)}: ${escapeHtml(l.url)}</li>`).join('')}</ul>`,
  }),
};

const externalPage = page({
  title: 'Berita',
  background: '#f0fdf4',
  body: '<h1>Berita</h1><p>Laman luar.</p>',
});

// ---- the report, a one-page PDF ----

function pdfDocument(line) {
  const text = `BT /F1 24 Tf 72 760 Td (${line}) Tj ET`;
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R ' +
        '/Resources << /Font << /F1 5 0 R >> >> >>',
    `<< /Length ${text.length} >>\nstream\n${text}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  let out = '%PDF-1.4\n';
  const offsets = objects.map((body, i) => {
    const offset = out.length;
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
    return offset;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) out += `${String(offset).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}
const report = pdfDocument('Laporan suku tahun');

// ---- notifications ----

// Numbers 4 and 5 are there from the start. Number 6 arrives on SIGUSR2: the end-to-end run
// sends it once the app has stored 5, so no poll of the first run can see it, however slow.
const notificationItems = [
  { n: 4, title: 'Mesyuarat baharu', body: 'Mesyuarat pasukan pada pukul 09:00' },
  { n: 5, title: 'Dokumen dikongsi', body: 'Aminah berkongsi "Laporan Q3" dengan anda' },
  { n: 6, title: 'Peringatan', body: 'Hantar dokumen kepada pelanggan hari ini' },
];
const firstVisitLast = 5;
let newest = firstVisitLast;
process.on('SIGUSR2', () => {
  newest = notificationItems[notificationItems.length - 1].n;
  fs.appendFileSync(log, `published ${newest}\n`);
});

function notificationFeed(after) {
  const visible = notificationItems.filter((item) => item.n <= newest);
  const items = visible.filter((item) => item.n > after).map(({ title, body }) => ({ title, body }));
  const last = visible.length ? visible[visible.length - 1].n : 0;
  return { ok: true, items, last, unread: 3 };
}

// The demo's feed gains one item a minute after number 5, and its unread count grows with it.
const demoNews = [
  { title: 'Mesej baharu', body: 'Farid: Boleh semak draf laporan sebelum tengah hari?' },
  { title: 'Tugasan', body: 'Siti menugaskan "Kemas kini senarai pelanggan" kepada anda' },
  { title: 'Mesyuarat', body: 'Mesyuarat pasukan dialihkan ke pukul 15:30' },
  { title: 'Dokumen dikongsi', body: 'Aminah berkongsi "Belanjawan 2025" dengan anda' },
];
const startedAt = Date.now();

function demoFeed(after) {
  const last = firstVisitLast + Math.floor((Date.now() - startedAt) / 60000);
  const items = [];
  for (let n = Math.max(after, firstVisitLast) + 1; n <= last; ++n) {
    items.push(demoNews[(n - firstVisitLast - 1) % demoNews.length]);
  }
  return { ok: true, items, last, unread: 3 + last - firstVisitLast };
}

function notificationsPage() {
  const all = [...notificationItems.filter((item) => item.n <= newest),
               ...(demo ? demoFeed(firstVisitLast).items : [])];
  return page({
    title: 'Notifikasi',
    background: '#ecfdf5',
    body: `<h1>Notifikasi</h1>
  <ul>${all.reverse().map((i) => `<li><b>${escapeHtml(i.title)}</b>: ${escapeHtml(i.body)}</li>`).join('')}</ul>`,
  });
}

// ---- maintenance ----

const availableAt = Date.now() + unavailableSeconds * 1000;
const maintenancePage = page({
  title: '503 Service Unavailable',
  background: '#7f1d1d',
  body: '<h1>503 Service Unavailable</h1>',
});

// ---- serving ----

function send(res, status, type, body, headers = {}) {
  res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store', ...headers });
  res.end(body);
}
const html = (res, body) => send(res, 200, 'text/html; charset=utf-8', body);

function handle(req, res) {
  fs.appendFileSync(log, `${req.headers.host} ${req.url}\n`);
  const url = new URL(req.url, 'https://quorva.example');
  const hostname = String(req.headers.host || '').split(':')[0];
  if (hostname !== 'quorva.example') return html(res, externalPage);
  switch (url.pathname) {
    case '/app':
      if (Date.now() < availableAt) {
        fs.appendFileSync(log, 'start page 503\n');
        return send(res, 503, 'text/html; charset=utf-8', maintenancePage, { 'Retry-After': '20' });
      }
      return html(res, startPage);
    case '/links/feed':
      return send(res, 200, 'application/json', JSON.stringify({ ok: true, links: feedLinks }));
    case '/notifications/feed': {
      const after = Number.parseInt(url.searchParams.get('after') ?? '0', 10) || 0;
      const feed = demo ? demoFeed(after) : notificationFeed(after);
      return send(res, 200, 'application/json', JSON.stringify(feed));
    }
    case '/notifications':
      return html(res, notificationsPage());
    case '/laporan/report.pdf': {
      const disposition = url.searchParams.get('dl') === '1' ? 'attachment' : 'inline';
      return send(res, 200, 'application/pdf', report,
                  { 'Content-Disposition': `${disposition}; filename="report.pdf"` });
    }
    case '/probe':
      fs.appendFileSync(log, `probe ${url.searchParams.get('page')} ${url.searchParams.get('result')}\n`);
      return send(res, 204, 'text/plain', '');
    case '/perf/beacon': {
      const q = url.searchParams;
      fs.appendFileSync(log, `beacon ${q.get('fcp')} ${q.get('load')} ${q.get('how')}\n`);
      return send(res, 204, 'text/plain', '');
    }
    case '/perf/set_links':
      fs.appendFileSync(log, `set_links ${decodeURIComponent(url.search.slice(1))}\n`);
      return send(res, 204, 'text/plain', '');
    case '/perf/busy/1': case '/perf/busy/2': case '/perf/busy/3': case '/perf/busy/4':
    case '/perf/busy/5': case '/perf/busy/6': case '/perf/busy/7': case '/perf/busy/8':
      if (busyLinks > 0) return html(res, busyPage(url.pathname.slice('/perf/busy/'.length)));
      return send(res, 404, 'text/plain', 'tiada\n');
    case '/rt.html':
      if (roundTripPage) return html(res, roundTripPage);
      return send(res, 404, 'text/plain', 'tiada\n');
    default:
      if (Object.hasOwn(linkPages, url.pathname)) return html(res, linkPages[url.pathname]);
      return send(res, 404, 'text/plain', 'tiada\n');
  }
}

const server = https.createServer({ key: fs.readFileSync(key), cert: fs.readFileSync(cert) }, handle);
server.listen(Number(port), host, () => fs.appendFileSync(log, 'listening\n'));
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => process.exit(0));
