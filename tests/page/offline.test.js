// The app's own page for a service that can't be reached, in Chromium: its words, its look, and
// the reason line that only a refused certificate fills.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launch } from './support/browser.js';
import { startService } from './support/fake_service.js';

const template = readFileSync(join(dirname(fileURLToPath(import.meta.url)), '../../dist/offline.html'), 'utf8');

let browser;
let service;

before(async () => {
  [browser, service] = await Promise.all([launch(), startService()]);
  // As the app fills it in: the reason text, escaped, in place of the mark.
  service.pages['/offline-tls.html'] = template.replace('<!--reason-->',
    'Sijil keselamatan perkhidmatan ditolak: penerbitnya tidak dikenali &lt;x&gt;.');
});
after(async () => {
  await browser?.close();
  await service?.close();
});

async function open(path, viewport = { width: 1216, height: 820 }) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  await page.goto(`${service.origin}${path}`);
  return { page, close: () => context.close() };
}

const look = (page) => page.evaluate(() => {
  const box = (e) => e.getBoundingClientRect();
  const main = document.querySelector('main');
  const why = document.querySelector('.why');
  const body = getComputedStyle(document.body);
  return {
    lang: document.documentElement.lang,
    title: document.title,
    heading: document.querySelector('h1').textContent,
    text: [...document.querySelectorAll('main p')].map((p) => p.textContent),
    why: { shown: getComputedStyle(why).display !== 'none', text: why.textContent },
    background: body.backgroundImage,
    color: body.color,
    font: body.fontFamily,
    mark: { w: box(document.querySelector('img')).width, loaded: document.querySelector('img').naturalWidth },
    centred: Math.abs((box(main).left + box(main).right) / 2 - innerWidth / 2) < 1,
    overflows: document.documentElement.scrollWidth > innerWidth || document.documentElement.scrollHeight > innerHeight,
  };
});

describe('offline page', () => {
  test('says in Malay that the service cannot be reached and that it will try again', async () => {
    const { page, close } = await open('/offline.html');
    const seen = await look(page);
    assert.equal(seen.lang, 'ms');
    assert.equal(seen.title, 'Quorvane');
    assert.equal(seen.heading, 'Perkhidmatan tidak dapat dihubungi');
    assert.deepEqual(seen.text, ['Quorvane akan cuba lagi sebentar lagi, dengan sendirinya.', '']);
    assert.deepEqual(seen.why, { shown: false, text: '' });
    await close();
  });

  test('has the look of the app’s start page, centred, and fits the narrowest window', async () => {
    for (const viewport of [{ width: 1216, height: 820 }, { width: 416, height: 560 }]) {
      const { page, close } = await open('/offline.html', viewport);
      const seen = await look(page);
      assert.equal(seen.background, 'linear-gradient(110deg, rgb(238, 234, 252), rgb(227, 237, 249))');
      assert.equal(seen.color, 'rgb(31, 41, 55)');
      assert.equal(seen.font, 'system-ui');
      assert.deepEqual(seen.mark, { w: 72, loaded: 96 });
      assert.equal(seen.centred, true, `centred at ${viewport.width}`);
      assert.equal(seen.overflows, false, `fits ${viewport.width} x ${viewport.height}`);
      await close();
    }
  });

  test('“Cuba sekarang” loads the failed address at once, or the page again without one', async () => {
    // As the app fills it in: the page stands at no address of its own and names the failed one.
    service.pages['/app'] = '<!doctype html><title>app</title>';
    service.pages['/offline-app.html'] = template.replace('<!--address-->', `${service.origin}/app`);
    const cases = [
      { path: '/offline-app.html', asked: '/app' },
      { path: '/offline.html', asked: '/offline.html' },
    ];
    for (const { path, asked } of cases) {
      const { page, close } = await open(path);
      const button = page.getByRole('button', { name: 'Cuba sekarang' });
      assert.equal(await button.isVisible(), true, path);
      await page.evaluate(() => { window.marker = 1; });
      const before = service.requests(asked).length;
      await Promise.all([page.waitForEvent('load'), button.click()]);
      assert.equal(service.requests(asked).length, before + 1, path);
      assert.equal(page.url(), `${service.origin}${asked}`, path);
      assert.equal(await page.evaluate(() => window.marker), undefined, `${path}: a fresh page`);
      await close();
    }
  });

  test('shows a refused certificate’s reason as text under the message', async () => {
    const { page, close } = await open('/offline-tls.html');
    const seen = await look(page);
    assert.deepEqual(seen.why, {
      shown: true, text: 'Sijil keselamatan perkhidmatan ditolak: penerbitnya tidak dikenali <x>.',
    });
    assert.equal(seen.heading, 'Perkhidmatan tidak dapat dihubungi');
    await close();
  });
});
