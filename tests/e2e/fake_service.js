'use strict';
// Stands in for the web service: its start page, the link feed and the notification feed, over
// HTTPS. Each request's Host header and path go to the log as one line, written before answering.
//
//   node fake_service.js KEY CERT LOG [PORT] [HOST]
const fs = require('node:fs');
const https = require('node:https');

const [key, cert, log, port = '443', host = '127.0.0.1'] = process.argv.slice(2);
if (!key || !cert || !log) {
  console.error('usage: fake_service.js KEY CERT LOG [PORT] [HOST]');
  process.exit(2);
}

const PAGE_BACKGROUND = '#ecfdf5';

const startPage = `<!doctype html>
<html lang="ms"><head><meta charset="utf-8"><title>Hari Ini</title>
<style>
  html, body { margin: 0; height: 100%; background: ${PAGE_BACKGROUND}; color: #064e3b; }
  body { font: 16px sans-serif; padding: 24px 32px; box-sizing: border-box; }
  h1 { margin: 0 0 12px; font-size: 28px; }
  li { padding: 4px 0; }
</style></head>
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

const links = [
  { id: 11, name: 'Kalendar', url: 'https://quorva.example/kalendar', color: '#0ea5e9', letter: 'K', open_in: 'app', shared: false },
  { id: 12, name: 'Fail Pasukan', url: 'https://quorva.example/fail', color: '#f97316', letter: 'F', open_in: 'app', shared: true },
  { id: 13, name: 'Berita', url: 'https://pautan.example/berita', color: '#22c55e', letter: 'B', open_in: 'browser', shared: false },
  { id: 14, name: 'Mesyuarat', url: 'https://quorva.example/mesyuarat', color: '#e11d48', letter: 'M', open_in: 'app', shared: true },
];

// Two items up to number 5, and one more, number 6, for a client that has seen 5.
const notificationItems = [
  { n: 4, title: 'Mesyuarat baharu', body: 'Mesyuarat pasukan pada pukul 09:00' },
  { n: 5, title: 'Dokumen dikongsi', body: 'Aminah berkongsi "Laporan Q3" dengan anda' },
  { n: 6, title: 'Peringatan', body: 'Hantar dokumen kepada pelanggan hari ini' },
];
const firstVisitLast = 5;

function notificationFeed(after) {
  const newest = after >= firstVisitLast ? Infinity : firstVisitLast;
  const visible = notificationItems.filter((item) => item.n <= newest);
  const items = visible.filter((item) => item.n > after).map(({ title, body }) => ({ title, body }));
  const last = visible.length ? visible[visible.length - 1].n : 0;
  return { ok: true, items, last, unread: 3 };
}

function send(res, status, type, body) {
  res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store' });
  res.end(body);
}

function handle(req, res) {
  fs.appendFileSync(log, `${req.headers.host} ${req.url}\n`);
  const url = new URL(req.url, 'https://quorva.example');
  switch (url.pathname) {
    case '/app':
      return send(res, 200, 'text/html; charset=utf-8', startPage);
    case '/links/feed':
      return send(res, 200, 'application/json', JSON.stringify({ ok: true, links }));
    case '/notifications/feed': {
      const after = Number.parseInt(url.searchParams.get('after') ?? '0', 10) || 0;
      return send(res, 200, 'application/json', JSON.stringify(notificationFeed(after)));
    }
    default:
      return send(res, 404, 'text/plain', 'tiada\n');
  }
}

const server = https.createServer({ key: fs.readFileSync(key), cert: fs.readFileSync(cert) }, handle);
server.listen(Number(port), host, () => fs.appendFileSync(log, 'listening\n'));
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => process.exit(0));
