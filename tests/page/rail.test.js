// The strip page in Chromium: what the app's calls draw, and what clicks send back.
import assert from 'node:assert/strict';
import { after, before, beforeEach, afterEach, describe, test } from 'node:test';
import { launch, until } from './support/browser.js';
import { calls, fakeBridge } from './support/fake_bridge.js';
import { startService } from './support/fake_service.js';

let browser;
let service;
let context;
let page;

before(async () => {
  [browser, service] = await Promise.all([launch(), startService()]);
});
after(async () => {
  await browser?.close();
  await service?.close();
});
beforeEach(async () => {
  context = await browser.newContext();
  page = await context.newPage();
  await page.addInitScript(fakeBridge);
  await page.goto(`${service.origin}/rail.html`);
});
afterEach(async () => {
  await context.close();
});

const link = (over) => ({
  id: 1, name: 'Pautan', url: 'https://example.invalid/', color: '#112233', letter: 'P',
  open_in: 'app', shared: false, ...over,
});

// Each strip button as the user sees it.
const buttons = () => page.$$eval('#rail .rb', (all) => all.map((b) => ({
  id: b.dataset.id ?? null,
  title: b.title,
  on: b.classList.contains('on'),
  text: [...(b.querySelector('.l') ?? b).childNodes].filter((n) => n.nodeType === Node.TEXT_NODE)
    .map((n) => n.data).join(''),
  markup: [...b.children].map((c) => c.tagName.toLowerCase() + '.' + c.className).join(' '),
  background: getComputedStyle(b).backgroundColor,
  badge: b.querySelector('.n') && {
    text: b.querySelector('.n').textContent,
    shown: getComputedStyle(b.querySelector('.n')).display !== 'none',
  },
})));

const render = (list) => page.evaluate((l) => window.renderLinks(l), list);

describe('page as loaded', () => {
  test('has the site button marked, the separator, no links and the add button', async () => {
    assert.equal(await page.title(), 'Pautan Saya');
    assert.equal(await page.$eval('html', (h) => h.lang), 'ms');
    const column = await page.$$eval('#rail > *', (all) => all.map((e) => e.id || e.className));
    assert.deepEqual(column, ['rb is on', 'sep', 'links', 'add']);
    assert.deepEqual(await buttons(), [
      { id: 'quorva', title: 'Quorvane', on: true, text: '', markup: 'img. span.n',
        background: 'rgba(0, 0, 0, 0)', badge: { text: '', shown: false } },
      { id: null, title: 'Tambah pautan (klik kanan: urus pautan)', on: false, text: '+', markup: '',
        background: 'rgba(0, 0, 0, 0)', badge: null },
    ]);
    const mark = await page.$eval('.is img', (i) => ({ src: i.getAttribute('src'), alt: i.alt, w: i.width, h: i.height, loaded: i.naturalWidth }));
    assert.deepEqual(mark, { src: 'qva.png', alt: '', w: 42, h: 42, loaded: 96 });
  });

  test('is styled as the strip', async () => {
    await render([link({ id: 5 })]);
    await page.evaluate(() => window.setBadge('5', 3));
    const style = (sel, pseudo) => page.$eval(sel, (e, p) => {
      const s = getComputedStyle(e, p);
      return { w: s.width, h: s.height, bg: s.backgroundColor, color: s.color, radius: s.borderRadius,
        weight: s.fontWeight, size: s.fontSize, display: s.display, left: s.left, top: s.top,
        right: s.right, bottom: s.bottom, border: s.borderTop, gap: s.rowGap, pad: s.padding,
        overflowY: s.overflowY, select: s.userSelect, lh: s.lineHeight, sizing: s.boxSizing };
    }, pseudo);
    const rail = await style('#rail');
    assert.deepEqual([rail.display, rail.gap, rail.pad, rail.overflowY], ['flex', '10px', '12px 0px', 'auto']);
    const body = await style('body');
    assert.deepEqual([body.bg, body.size, body.select], ['rgb(31, 41, 55)', '12px', 'none']);
    assert.equal((await style('#links')).display, 'contents');
    const b = await style('[data-id="5"]');
    assert.deepEqual([b.w, b.h, b.radius, b.weight, b.size, b.color, b.pad, b.sizing],
      ['42px', '42px', '12px', '800', '15px', 'rgb(255, 255, 255)', '0px', 'border-box']);
    const bar = await style('.is', '::before');
    assert.deepEqual([bar.w, bar.left, bar.top, bar.bottom, bar.bg, bar.radius],
      ['4px', '-11px', '8px', '8px', 'rgb(167, 139, 250)', '0px 4px 4px 0px']);
    assert.equal(await page.$eval('[data-id="5"]', (e) => getComputedStyle(e, '::before').content), 'none');
    const badge = await style('[data-id="5"] .n');
    assert.deepEqual([badge.top, badge.right, badge.bg, badge.weight, badge.size, badge.lh, badge.radius],
      ['-5px', '-5px', 'rgb(239, 68, 68)', '700', '10px', '16px', '99px']);
    const add = await style('#add');
    assert.deepEqual([add.border, add.color, add.size, add.weight],
      ['2px dashed rgb(75, 85, 99)', 'rgb(156, 163, 175)', '22px', '500']);
    const sep = await style('.sep');
    assert.deepEqual([sep.w, sep.h, sep.bg], ['30px', '1px', 'rgb(55, 65, 81)']);
  });
});

describe('renderLinks', () => {
  test('draws one button per link with its tooltip, colour and letter', async () => {
    await render([
      link({ id: 42, name: 'Kalendar', color: '#FFAA00', letter: 'K' }),
      link({ id: -7, name: 'Drive', open_in: 'browser', shared: true, color: '#fff', letter: 'D' }),
      link({ id: 3, name: 'Dokumen', open_in: 'browser', color: 'red', letter: '<b>' }),
      link({ id: 4, name: 'Kongsi', shared: true, color: '', letter: '' }),
      link({ id: 5, name: 'Tiada', color: '#12345g', letter: undefined }),
      link({ id: 6, name: 'Panjang', color: ' #123456', letter: 'ABCDE' }),
    ]);
    const drawn = (await buttons()).slice(1, -1).map(({ id, title, text, markup, background }) =>
      ({ id, title, text, markup, background }));
    const fallback = 'rgb(14, 165, 233)';
    assert.deepEqual(drawn, [
      { id: '42', title: 'Kalendar', text: 'K', markup: 'span.l span.n', background: 'rgb(255, 170, 0)' },
      { id: '-7', title: 'Drive (buka dalam pelayar) · dikongsi', text: 'D', markup: 'span.l span.n', background: fallback },
      { id: '3', title: 'Dokumen (buka dalam pelayar)', text: '<b>', markup: 'span.l span.n', background: fallback },
      { id: '4', title: 'Kongsi · dikongsi', text: '?', markup: 'span.l span.n', background: fallback },
      { id: '5', title: 'Tiada', text: '?', markup: 'span.l span.n', background: fallback },
      { id: '6', title: 'Panjang', text: 'ABCDE', markup: 'span.l span.n', background: fallback },
    ]);
  });

  test('page-provided texts never become markup', async () => {
    let dialogs = 0;
    page.on('dialog', (d) => { dialogs += 1; d.dismiss(); });
    const evil = '<img src=x onerror="window.__pwned=1">&amp;\'"';
    await render([link({ id: 9, name: '"><img src=x onerror="window.__pwned=2">', letter: evil })]);
    const b = await page.$eval('[data-id="9"]', (e) => ({ text: e.querySelector('.l').firstChild.data, imgs: e.querySelectorAll('img').length }));
    assert.deepEqual(b, { text: evil, imgs: 0 });
    await page.waitForLoadState('networkidle');
    assert.equal(await page.evaluate(() => window.__pwned), undefined);
    assert.equal(dialogs, 0);
  });

  test('an empty or missing list leaves only the site button, the separator and the add button', async () => {
    for (const empty of [[], null, undefined]) {
      await render([link({ id: 1 }), link({ id: 2 })]);
      assert.equal((await buttons()).length, 4);
      await page.evaluate((l) => window.renderLinks(l), empty);
      assert.deepEqual(await page.$$eval('#rail > *', (all) => all.map((e) => e.id || e.className)),
        ['rb is on', 'sep', 'links', 'add']);
      assert.equal(await page.$eval('#links', (e) => e.childNodes.length), 0);
    }
  });

  test('shows the favicon of the link\'s origin only for http and https and a real icon', async () => {
    await render([
      link({ id: 1, url: `${service.origin}/some/path?q=1#top` }),
      link({ id: 2, url: `${service.otherOrigin}/tiny` }),
      link({ id: 3, url: 'ftp://127.0.0.1/x' }),
      link({ id: 4, url: 'not a url' }),
      link({ id: 5, url: 'javascript:alert(1)' }),
    ]);
    await until(() => page.$('[data-id="1"] img.fav'), 'the favicon');
    await page.waitForLoadState('networkidle');
    await until(() => service.log.some((r) => r.url === '/favicon.ico' && r.host.startsWith('localhost')),
      'the other origin\'s favicon request');
    const favs = await page.$$eval('img.fav', (all) => all.map((i) => ({
      id: i.parentElement.dataset.id, src: i.src, alt: i.alt, w: getComputedStyle(i).width,
      right: getComputedStyle(i).right, bottom: getComputedStyle(i).bottom })));
    assert.deepEqual(favs, [
      { id: '1', src: `${service.origin}/favicon.ico`, alt: '', w: '18px', right: '-3px', bottom: '-3px' },
    ]);
  });
});

describe('badges and the active mark', () => {
  const badgeOf = async (id) => (await buttons()).find((b) => b.id === id).badge;

  test('a count shows as text, above 99 as 99+, and 0 or an unreadable count hides it', async () => {
    const cases = [
      [150, { text: '99+', shown: true }],
      [100, { text: '99+', shown: true }],
      [99, { text: '99', shown: true }],
      ['7', { text: '7', shown: true }],
      [1, { text: '1', shown: true }],
      [0, { text: '0', shown: false }],
      ['abc', { text: '0', shown: false }],
      [-3, { text: '-3', shown: false }],
    ];
    for (const [n, expected] of cases) {
      await page.evaluate((c) => window.setBadge('quorva', c), n);
      assert.deepEqual(await badgeOf('quorva'), expected, `count ${n}`);
    }
  });

  test('a count set before its button exists shows once drawn and survives later renders', async () => {
    await page.evaluate(() => window.setBadge('42', 5));
    await render([link({ id: 7 })]);
    await render([link({ id: 42 }), link({ id: 7 })]);
    assert.deepEqual(await badgeOf('42'), { text: '5', shown: true });
    assert.deepEqual(await badgeOf('7'), { text: '0', shown: false });
    await render([link({ id: 7 })]);
    await render([link({ id: 7 }), link({ id: 42, name: 'Lain' })]);
    assert.deepEqual(await badgeOf('42'), { text: '5', shown: true });
    await page.evaluate(() => window.setBadge(42, 0));
    assert.deepEqual(await badgeOf('42'), { text: '0', shown: false });
  });

  test('railActive moves the mark, also onto buttons drawn later', async () => {
    const marked = async () => (await buttons()).filter((b) => b.on).map((b) => b.id);
    await render([link({ id: 42 }), link({ id: 7 })]);
    await page.evaluate(() => window.railActive('42'));
    assert.deepEqual(await marked(), ['42']);
    await render([link({ id: 7 }), link({ id: 42 })]);
    assert.deepEqual(await marked(), ['42']);
    await page.evaluate(() => window.railActive('nope'));
    assert.deepEqual(await marked(), []);
    await page.evaluate(() => window.railActive('quorva'));
    assert.deepEqual(await marked(), ['quorva']);
  });
});

describe('clicks', () => {
  test('buttons send open_link with their strip id, the add button rail_action add', async () => {
    await page.evaluate(() => window.setBadge('42', 3));
    await render([link({ id: 42, letter: 'K', url: `${service.origin}/` })]);
    await until(() => page.$('[data-id="42"] img.fav'), 'the favicon');
    const clicks = [
      ['.is img', { name: 'open_link', args: { id: 'quorva' } }],
      ['.is', { name: 'open_link', args: { id: 'quorva' } }],
      ['[data-id="42"]', { name: 'open_link', args: { id: '42' } }],
      ['[data-id="42"] .n', { name: 'open_link', args: { id: '42' } }],
      ['[data-id="42"] .fav', { name: 'open_link', args: { id: '42' } }],
      ['#add', { name: 'rail_action', args: { action: 'add' } }],
    ];
    for (const [selector, expected] of clicks) {
      await page.evaluate(() => { window.__calls = []; });
      await page.click(selector, { force: true });
      assert.deepEqual(await calls(page), [expected], selector);
    }
  });

  test('clicks beside the buttons send nothing', async () => {
    for (const target of ['.sep', '#rail']) {
      await page.click(target, { position: { x: 1, y: 1 }, force: true });
    }
    await page.mouse.click(32, 590);
    assert.deepEqual(await calls(page), []);
  });

  test('a right click anywhere sends rail_action manage and the page shows no menu of its own', async () => {
    await render([link({ id: 42 })]);
    await page.evaluate(() => {
      window.__prevented = [];
      window.addEventListener('contextmenu', (e) => window.__prevented.push(e.defaultPrevented));
    });
    await page.click('[data-id="42"]', { button: 'right' });
    await page.click('.is', { button: 'right' });
    await page.mouse.click(32, 590, { button: 'right' });
    assert.deepEqual(await calls(page), Array(3).fill({ name: 'rail_action', args: { action: 'manage' } }));
    assert.deepEqual(await page.evaluate(() => window.__prevented), [true, true, true]);
  });

  test('a refusing or throwing bridge changes nothing on the page', async () => {
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await render([link({ id: 42 })]);
    for (const mode of ['reject', 'throw']) {
      await page.evaluate((m) => { window.__bridgeMode = m; }, mode);
      await page.click('[data-id="42"]');
      await page.click('#add');
      await page.click('.is', { button: 'right' });
    }
    assert.equal((await calls(page)).length, 6);
    assert.equal((await buttons()).length, 3);
    assert.deepEqual(errors.filter((m) => m.includes('bridge gone')), []);
  });
});

// The page as drawn, read back through a canvas: [r, g, b] at a CSS pixel (the scale is 1).
const drawn = async () => {
  const png = await page.screenshot();
  const image = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const canvas = new OffscreenCanvas(img.width, img.height);
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    return { width: img.width, rgba: Array.from(g.getImageData(0, 0, img.width, img.height).data) };
  }, png.toString('base64'));
  const at = (x, y) => image.rgba.slice((y * image.width + x) * 4, (y * image.width + x) * 4 + 3);
  return { at, height: image.rgba.length / 4 / image.width, width: image.width };
};

describe('long letters', () => {
  test('are clipped to their button, whose badge, favicon and mark still show whole', async () => {
    await page.setViewportSize({ width: 64, height: 300 });
    const letters = { 1: 'W'.repeat(12), 2: Array(12).fill('W').join(' '), 3: 'K' };
    await render([
      link({ id: 1, letter: letters[1], url: `${service.origin}/` }),
      link({ id: 2, letter: letters[2] }),
      link({ id: 3, letter: letters[3] }),
    ]);
    await page.evaluate(() => { window.setBadge('1', 3); window.railActive('1'); });
    await until(() => page.$('[data-id="1"] img.fav'), 'the favicon');
    const texts = await page.$$eval('#links .rb', (all) => all.map((b) => b.textContent));
    assert.deepEqual(texts, [letters[1] + '3', letters[2] + '0', letters[3] + '0']);

    // Whatever the letters paint lies inside their buttons: hiding them changes nothing else.
    const boxes = await page.$$eval('#links .rb', (all) => all.map((b) => b.getBoundingClientRect().toJSON()));
    const shown = await drawn();
    await page.addStyleTag({ content: '#links .rb { color: transparent !important }' });
    const hidden = await drawn();
    const inside = (x, y) => boxes.some((r) => x >= Math.floor(r.left) && x < Math.ceil(r.right) &&
      y >= Math.floor(r.top) && y < Math.ceil(r.bottom));
    const spilled = [];
    for (let y = 0; y < shown.height; y += 1) {
      for (let x = 0; x < shown.width; x += 1) {
        if (String(shown.at(x, y)) !== String(hidden.at(x, y)) && !inside(x, y)) spilled.push([x, y]);
      }
    }
    assert.deepEqual(spilled.slice(0, 5), [], `${spilled.length} pixels of letters outside their buttons`);

    // What sits outside the button's corners and edge is drawn: badge, favicon, active mark.
    const b = boxes[0];
    const strip = [31, 41, 55];
    const apart = (p) => Math.max(...p.map((v, i) => Math.abs(v - strip[i]))) > 40;
    const outside = {
      badge: shown.at(b.right + 2, b.top + 3),
      favicon: shown.at(b.right + 1, b.bottom - 8),
      mark: shown.at(b.left - 9, b.top + 21),
    };
    for (const [what, pixel] of Object.entries(outside)) assert.ok(apart(pixel), `${what}: ${pixel}`);
  });
});
