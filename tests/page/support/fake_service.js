// The web service as the pages see it: a small HTTP server on 127.0.0.1 with scripted feeds.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const DIST = join(dirname(fileURLToPath(import.meta.url)), '../../../dist');

const svg = (w, h) => `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}">` +
  `<rect width="${w}" height="${h}" fill="#e11"/></svg>`;

// answer: { status, body (text, or anything else sent as JSON), type }, or a promise of one
// (a slow service); an answer that comes after the page hung up is dropped.
export async function startService() {
  const service = {
    log: [],
    pages: {},
    linksFeed: () => ({ status: 200, body: { ok: true, links: [] } }),
    notificationsFeed: () => ({ status: 200, body: { ok: true, items: [], last: 0, unread: 0 } }),
    requests(path) {
      return this.log.filter((r) => r.path === path);
    },
  };
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, 'http://' + req.headers.host);
    service.log.push({ path: url.pathname, url: req.url, host: req.headers.host, cookie: req.headers.cookie });
    const send = ({ status = 200, body = '', type }) => {
      if (res.destroyed || !res.socket || res.socket.destroyed) return;
      const text = typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body);
      res.writeHead(status, { 'content-type': type || (typeof body === 'string' ? 'text/plain' : 'application/json') });
      res.end(text);
    };
    if (url.pathname === '/links/feed') return send(await service.linksFeed(url));
    if (url.pathname === '/notifications/feed') return send(await service.notificationsFeed(url));
    if (/\.pdf$/i.test(url.pathname)) {
      res.writeHead(200, { 'content-type': 'application/pdf', 'content-disposition': 'attachment; filename="f.pdf"' });
      return res.end('%PDF-1.4\n');
    }
    if (url.pathname === '/favicon.ico') {
      // Two origins on one server: 127.0.0.1 has a real icon, localhost a 1-pixel one.
      const big = req.headers.host.startsWith('127.0.0.1');
      return send({ body: svg(big ? 16 : 1, big ? 16 : 1), type: 'image/svg+xml' });
    }
    if (['/rail.html', '/offline.html', '/qva.png'].includes(url.pathname)) {
      const type = url.pathname.endsWith('.png') ? 'image/png' : 'text/html; charset=utf-8';
      return send({ body: readFileSync(join(DIST, url.pathname)), type });
    }
    if (url.pathname in service.pages) {
      return send({ body: service.pages[url.pathname], type: 'text/html; charset=utf-8' });
    }
    send({ status: 404, body: 'not found' });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  service.port = server.address().port;
  service.host = `127.0.0.1:${service.port}`;
  service.origin = `http://${service.host}`;
  service.otherOrigin = `http://localhost:${service.port}`;
  service.close = () => new Promise((resolve) => {
    server.closeAllConnections();
    server.close(resolve);
  });
  return service;
}
