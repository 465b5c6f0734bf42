// The script the app injects into the service's pages, run in Chromium against a fake service.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import { launch, until } from './support/browser.js';
import { calls, fakeBridge } from './support/fake_bridge.js';
import { startService } from './support/fake_service.js';
import { fetched, handled, trackFetches } from './support/page_queue.js';

const SOURCE = readFileSync(new URL('../../desktop/src/bridge/site_script.js', import.meta.url), 'utf8');
const MARK = "'@SERVICE_HOST@'";
// What site_init_script builds, for a host that needs no escaping.
const siteScript = (host) => {
  assert.equal(SOURCE.split(MARK).length, 2);
  return SOURCE.replace(MARK, `'${host}'`);
};

const KEY = 'quorva-desktop-last';
const START = 1_000_000;

let browser;
let service;
let context;
let page;
let popups;

const appPage = (other) => `<!doctype html><title>app</title>
<a id="pdf" href="/docs/Report.PDF?a=1&amp;dl=0&amp;b=2"><span id="pdf-inner">laporan</span></a>
<a id="pdf-dl" href="/docs/r.pdf" download>muat</a>
<a id="pdf-other" href="${other}/docs/r.pdf">luar</a>
<a id="pdf-other-blank" target="_blank" href="${other}/docs/r.pdf">luar baru</a>
<a id="not-pdf" href="/docs/r.pdf.html">bukan</a>
<a id="blank" target="_blank" href="/page2.html"><b id="blank-inner">baru</b></a>
<a id="blank-dl" target="_blank" href="/files/notes.txt" download>nota</a>
<iframe src="/frame.html"></iframe>
<script>
  window.__siteClicks = [];
  for (const a of document.querySelectorAll('a')) a.addEventListener('click', () => window.__siteClicks.push(a.id));
</script>`;

// Links as real sites make them: inside a shadow root, image-map areas and SVG links.
const KINDS_PAGE = `<!doctype html><title>kinds</title>
<div id="host"></div>
<img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" usemap="#m" width="100" height="20">
<map name="m">
  <area id="area-pdf" shape="rect" coords="0,0,50,20" href="/docs/a.pdf">
  <area id="area-blank" target="_BLANK" shape="rect" coords="50,0,100,20" href="/page2.html">
</map>
<svg width="150" height="40">
  <a id="svg-pdf" href="/docs/v.pdf?q=caf%E9"><rect width="50" height="40"/></a>
  <a id="svg-xlink" xlink:href="/docs/x.PDF"><rect x="50" width="50" height="40"/></a>
  <a id="svg-blank" target="_blank" href="/page2.html"><rect id="svg-blank-rect" x="100" width="50" height="40"/></a>
</svg>
<script>
  document.getElementById('host').attachShadow({ mode: 'open' }).innerHTML =
    '<a id="shadow-pdf" href="/docs/s.pdf?k=a%20b"><span>s</span></a>' +
    '<a id="shadow-blank" target="_blank" href="/page2.html"><i>b</i></a>';
</script>`;

before(async () => {
  [browser, service] = await Promise.all([launch(), startService()]);
  service.pages['/app.html'] = appPage(service.otherOrigin);
  service.pages['/page2.html'] = '<!doctype html><title>page2</title>';
  service.pages['/docs/r.pdf.html'] = '<!doctype html><title>not a pdf</title>';
  service.pages['/files/notes.txt'] = 'nota';
  service.pages['/frame.html'] = `<!doctype html><a id="pdf" href="/docs/f.pdf">f</a>`;
  service.pages['/kinds.html'] = KINDS_PAGE;
  service.pages['/based.html'] = `<!doctype html><base href="/docs/sub/"><title>based</title>
<a id="rel-pdf" href="../r.pdf?x=1">rel</a><a id="rel-blank" target="_blank" href="/page2.html">b</a>`;
});
after(async () => {
  await browser?.close();
  await service?.close();
});
beforeEach(async () => {
  service.log.length = 0;
  service.linksFeed = () => ({ status: 200, body: { ok: true, links: [] } });
  service.notificationsFeed = () => ({ status: 200, body: { ok: true, items: [], last: 0, unread: 0 } });
  context = await browser.newContext();
  popups = 0;
  context.on('page', () => { popups += 1; });
  page = await context.newPage();
  popups = 0;
  // Frozen time: the poll runs only when a test moves the clock.
  await page.clock.install({ time: START });
  // Far enough ahead that a busy machine's real time since install has not passed it.
  await page.clock.pauseAt(START + 60_000);
  await page.addInitScript(fakeBridge);
  await page.addInitScript(trackFetches);
  await page.addInitScript({ content: siteScript(service.host) });
});
afterEach(async () => {
  await context.close();
});

const open = (path = '/app.html', origin = service.origin) => page.goto(origin + path);
const isNative = (target) => target.evaluate(() => [window.open, window.print]
  .map((f) => String(f).includes('[native code]')));

describe('guard', () => {
  test('runs in the top frame of the service host and not in its frames', async () => {
    await open();
    const frame = page.frames().find((f) => f.url().endsWith('/frame.html'));
    await frame.waitForLoadState();
    assert.deepEqual(await isNative(page), [false, false]);
    assert.deepEqual(await isNative(frame), [true, true]);
    await page.clock.runFor(2500);
    await until(() => service.requests('/notifications/feed').length === 1, 'the top frame\'s poll');
    await Promise.all([handled(page), handled(frame)]);
    assert.equal(service.requests('/links/feed').length, 1);
    assert.equal(service.requests('/notifications/feed').length, 1);
    const download = page.waitForEvent('download');
    await frame.click('#pdf');
    assert.equal((await download).url(), `${service.origin}/docs/f.pdf`);
  });

  test('leaves a page of another host alone', async () => {
    await open('/app.html', service.otherOrigin);
    assert.deepEqual(await isNative(page), [true, true]);
    await page.clock.runFor(125000);
    const download = page.waitForEvent('download');
    await page.click('#pdf');
    assert.equal((await download).url(), `${service.otherOrigin}/docs/Report.PDF?a=1&dl=0&b=2`);
    await handled(page);
    assert.deepEqual(service.log.filter((r) => r.path.endsWith('/feed')), []);
    assert.deepEqual(await calls(page), []);
  });
});

describe('page functions and clicks', () => {
  test('print sends print_page and nothing else', async () => {
    await open();
    assert.equal(await page.evaluate(() => window.print()), undefined);
    assert.deepEqual(await calls(page, 'print_page'), [{ name: 'print_page', args: {} }]);
  });

  test('PDF links of the site download with dl=1; other links are left to the browser', async () => {
    await open();
    const cases = [
      // link, address downloaded, whether the site's own click listener saw the click
      ['#pdf', `${service.origin}/docs/Report.PDF?a=1&dl=1&b=2`, false],
      ['#pdf-inner', `${service.origin}/docs/Report.PDF?a=1&dl=1&b=2`, false],
      ['#pdf-dl', `${service.origin}/docs/r.pdf`, true],
      ['#pdf-other', `${service.otherOrigin}/docs/r.pdf`, true],
      ['#pdf-other-blank', `${service.otherOrigin}/docs/r.pdf`, true],
      ['#blank-dl', `${service.origin}/files/notes.txt`, true],
    ];
    for (const [link, address, seen] of cases) {
      await page.evaluate(() => { window.__siteClicks = []; });
      const download = page.waitForEvent('download');
      await page.click(link);
      assert.equal((await download).url(), address, link);
      assert.equal(page.url(), `${service.origin}/app.html`, link);
      const clicks = await page.evaluate(() => window.__siteClicks);
      assert.deepEqual(clicks.length > 0, seen, link);
    }
    assert.equal(popups, 0);
  });

  test('a new-window link loads in place and the click goes on to the site', async () => {
    for (const link of ['#blank', '#blank-inner']) {
      await open();
      // The site's own listener notes what it saw where the next page can read it.
      await page.evaluate(() => document.querySelector('#blank').addEventListener('click', (e) => {
        sessionStorage.setItem('seen', String(e.defaultPrevented));
      }));
      await page.click(link);
      await page.waitForURL(`${service.origin}/page2.html`);
      assert.equal(await page.evaluate(() => sessionStorage.getItem('seen')), 'true', link);
    }
    assert.equal(popups, 0);
  });

  test('a link to a page that only looks like a PDF is a plain link', async () => {
    await open();
    await page.click('#not-pdf');
    await page.waitForURL(`${service.origin}/docs/r.pdf.html`);
  });

  test('finds links in shadow roots, image maps and SVG, by their href attribute', async () => {
    const downloads = [
      ['#shadow-pdf', `${service.origin}/docs/s.pdf?k=a%20b&dl=1`],
      ['#area-pdf', `${service.origin}/docs/a.pdf?dl=1`],
      ['#svg-pdf', `${service.origin}/docs/v.pdf?q=caf%E9&dl=1`],
      ['#svg-xlink', `${service.origin}/docs/x.PDF?dl=1`],
    ];
    await open('/kinds.html');
    for (const [link, address] of downloads) {
      const download = page.waitForEvent('download');
      await page.dispatchEvent(link, 'click');
      assert.equal((await download).url(), address, link);
      assert.equal(page.url(), `${service.origin}/kinds.html`, link);
    }
    for (const link of ['#shadow-blank', '#area-blank', '#svg-blank-rect']) {
      await open('/kinds.html');
      await page.dispatchEvent(link, 'click');
      await page.waitForURL(`${service.origin}/page2.html`);
    }
    assert.equal(popups, 0);
  });

  test('resolves hrefs against the document\'s base address', async () => {
    await open('/based.html');
    const download = page.waitForEvent('download');
    await page.click('#rel-pdf');
    assert.equal((await download).url(), `${service.origin}/docs/r.pdf?x=1&dl=1`);
    await page.click('#rel-blank');
    await page.waitForURL(`${service.origin}/page2.html`);
  });

  test('sets dl=1 and keeps every other query pair as it was', async () => {
    const cases = [
      ['?q=caf%E9&dl=0', '?q=caf%E9&dl=1'],
      ['?a%20b=c+d&x', '?a%20b=c+d&x&dl=1'],
      ['?a=%7e&b=%2F', '?a=%7e&b=%2F&dl=1'],
      ['', '?dl=1'],
      ['?', '?dl=1'],
      ['?a=1&', '?a=1&dl=1'],
      ['?a=1&&b=2', '?a=1&&b=2&dl=1'],
      ['?dl=2&b=1&dl=3', '?dl=1&b=1'],
      ['?d%6C=0&e=%zz', '?dl=1&e=%zz'],
      ['?dl', '?dl=1'],
    ];
    await open();
    for (const [query, expected] of cases) {
      const download = page.waitForEvent('download');
      await page.evaluate((q) => window.open('/docs/q.pdf' + q), query);
      assert.equal((await download).url(), `${service.origin}/docs/q.pdf${expected}`, query);
    }
  });

  test('a new-window link clicked with Ctrl or Shift is left to the view', async () => {
    for (const modifiers of [['Control'], ['Shift']]) {
      await open();
      // Stands in for the view: notes whether the click was still the view's to take.
      await page.evaluate(() => addEventListener('click', (e) => {
        window.__left = !e.defaultPrevented;
        e.preventDefault();
      }));
      await page.click('#blank', { modifiers });
      assert.equal(await page.evaluate(() => window.__left), true, modifiers[0]);
      assert.equal(page.url(), `${service.origin}/app.html`, modifiers[0]);
      // A PDF of the site keeps its rule.
      const download = page.waitForEvent('download');
      await page.click('#pdf', { modifiers });
      assert.equal((await download).url(), `${service.origin}/docs/Report.PDF?a=1&dl=1&b=2`);
    }
    assert.equal(popups, 0);
  });

  test('window.open loads in place, PDFs as downloads, and always returns null', async () => {
    await open();
    const loads = [];
    page.on('request', (r) => { if (r.isNavigationRequest()) loads.push(r.url()); });
    for (const args of [[], [''], [null], [undefined, 'name']]) {
      assert.equal(await page.evaluate((a) => window.open(...a), args), null, JSON.stringify(args));
    }
    assert.equal(page.url(), `${service.origin}/app.html`);

    await assert.rejects(page.evaluate(() => window.open('http://[bad')), /Invalid URL/);
    assert.equal(page.url(), `${service.origin}/app.html`);

    const download = page.waitForEvent('download');
    assert.equal(await page.evaluate(() => window.open('docs/x.Pdf?k=v&dl=', '_blank', 'width=9')), null);
    assert.equal((await download).url(), `${service.origin}/docs/x.Pdf?k=v&dl=1`);
    // The download is the barrier: a load that an earlier call started was asked for before it.
    assert.deepEqual(loads, [`${service.origin}/docs/x.Pdf?k=v&dl=1`]);

    assert.equal(await page.evaluate(() => window.open('/page2.html', 'w', 'popup')), null);
    await page.waitForURL(`${service.origin}/page2.html`);
    assert.equal(popups, 0);
  });
});

describe('link feed', () => {
  const L = { id: 42, name: 'Kalendar', url: 'https://cal.example/', color: '#FFAA00', letter: 'K', open_in: 'app', shared: false };

  test('sends the signed-in user\'s links once per page load, with the user\'s cookies', async () => {
    await context.addCookies([{ name: 'sid', value: 'abc', url: service.origin }]);
    service.linksFeed = () => ({ status: 200, body: { ok: true, links: [L] } });
    for (let load = 0; load < 2; load += 1) {
      await open();
      await until(async () => (await calls(page, 'set_links')).length, 'set_links');
      await handled(page);
      assert.deepEqual(await calls(page, 'set_links'), [{ name: 'set_links', args: { links: [L] } }]);
    }
    assert.deepEqual(service.requests('/links/feed').map((r) => r.cookie), ['sid=abc', 'sid=abc']);
  });

  test('reads the answer by its status and ok', async () => {
    const cases = [
      [{ status: 200, body: { ok: true } }, [[]]],
      [{ status: 200, body: { ok: true, links: null } }, [[]]],
      [{ status: 401, body: 'signed out' }, [[]]],
      [{ status: 401, body: { ok: true, links: [L] } }, [[]]],
      [{ status: 500, body: { ok: true, links: [L] } }, []],
      [{ status: 404, body: 'gone' }, []],
      [{ status: 200, body: { ok: false, links: [L] } }, []],
      [{ status: 200, body: { ok: 'true', links: [L] } }, []],
      [{ status: 200, body: 'not json', type: 'application/json' }, []],
      [{ status: 200, body: 'null', type: 'application/json' }, []],
    ];
    for (const [answer, sent] of cases) {
      service.linksFeed = () => answer;
      const fed = page.waitForResponse((r) => r.url().endsWith('/links/feed'));
      await open();
      await (await fed).finished();
      await handled(page);
      assert.deepEqual((await calls(page, 'set_links')).map((c) => c.args.links), sent, JSON.stringify(answer));
    }
  });
});

describe('notification poll', () => {
  const polls = () => service.requests('/notifications/feed').map((r) => r.url);
  const stored = () => page.evaluate((k) => localStorage.getItem(k), KEY);
  const unread = async () => (await calls(page, 'set_unread')).map((c) => c.args.n);
  const notified = async () => (await calls(page, 'notify')).map((c) => c.args);
  // Moves the clock to the next poll and waits until its answer has been handled.
  const poll = async (ms) => {
    const count = polls().length;
    const answered = page.waitForResponse((r) => r.url().includes('/notifications/feed'));
    await page.clock.runFor(ms);
    await (await answered).finished();
    await handled(page);
    assert.equal(polls().length, count + 1);
  };

  test('first use notifies nothing, later polls notify what is new', async () => {
    const answers = {
      0: { ok: true, items: [{ title: 'Lama', body: 'sudah dibaca' }], last: 5, unread: 2 },
      5: { ok: true, items: [{ title: 'Baru', body: 'isi' }, { title: 'Tanpa isi' }, { body: 'tiada tajuk' },
        { title: 'Kosong', body: '' }], last: 9, unread: 4 },
      9: { ok: true, items: [], last: 9, unread: 0 },
    };
    service.notificationsFeed = (url) => ({ status: 200, body: answers[url.searchParams.get('after')] });
    await open();
    assert.equal(await stored(), null);
    await page.clock.runFor(2499);
    await handled(page);
    assert.deepEqual(polls(), []);

    await poll(1);
    assert.deepEqual(await notified(), []);
    assert.equal(await stored(), '5');
    assert.deepEqual(await unread(), [2]);

    await poll(57500); // one minute after the load
    assert.deepEqual(await notified(), [
      { title: 'Baru', body: 'isi' }, { title: 'Tanpa isi', body: '' }, { body: 'tiada tajuk' },
      { title: 'Kosong', body: '' }]);
    assert.equal(await stored(), '9');
    assert.deepEqual(await unread(), [2, 4]);

    await poll(60000);
    assert.deepEqual(await unread(), [2, 4, 0]);
    assert.deepEqual(polls(), ['/notifications/feed?after=0', '/notifications/feed?after=5',
      '/notifications/feed?after=9']);
  });

  test('starts from the stored number, and an unreadable one counts as 0', async () => {
    service.notificationsFeed = () => ({ status: 200, body: { ok: true, items: [{ title: 'T', body: 'B' }], last: 3, unread: 1 } });
    const cases = [['12', '?after=12', 1, '12'], ['abc', '?after=0', 0, '3'], ['', '?after=0', 0, '3'], ['-4', '?after=-4', 0, '3']];
    for (const [value, query, notes, kept] of cases) {
      await open();
      await page.evaluate(([k, v]) => localStorage.setItem(k, v), [KEY, value]);
      service.log.length = 0;
      await open();
      await poll(2500);
      assert.deepEqual(polls(), ['/notifications/feed' + query], value);
      assert.equal((await notified()).length, notes, value);
      assert.equal(await stored(), kept, value);
    }
  });

  test('a failed or refused answer ends that poll, and the next one runs on schedule', async () => {
    const answers = [
      { status: 500, body: { ok: true, items: [{ title: 'X' }], last: 8, unread: 7 } },
      { status: 200, body: { ok: false, items: [{ title: 'X' }], last: 8, unread: 7 } },
      { status: 200, body: '{"ok": tr', type: 'application/json' },
      { status: 200, body: { ok: true, last: 8, unread: 7 } }, // no items while something was seen
      { status: 200, body: { ok: true, items: [{ title: 'Akhirnya', body: 'ada' }], last: 6, unread: 1 } },
    ];
    service.notificationsFeed = () => answers.shift();
    await open();
    await page.evaluate((k) => localStorage.setItem(k, '5'), KEY);
    await open();
    await poll(2500);
    for (let i = 0; i < 3; i += 1) await poll(60000);
    assert.deepEqual(await calls(page, 'notify'), []);
    assert.deepEqual(await unread(), []);
    assert.equal(await stored(), '5');

    await poll(60000);
    assert.deepEqual(await notified(), [{ title: 'Akhirnya', body: 'ada' }]);
    assert.deepEqual(await unread(), [1]);
    assert.equal(await stored(), '6');
    assert.deepEqual(new Set(polls()), new Set(['/notifications/feed?after=5']));
  });

  test('the number seen only grows, and stays 0 while the feed\'s does', async () => {
    const answers = [
      { ok: true, items: [{ title: 'a' }], last: 0, unread: 1 },
      { ok: true, items: [{ title: 'b' }], last: 0, unread: 1 },
      { ok: true, items: [], last: 7, unread: 1 },
      { ok: true, items: [{ title: 'c' }], last: 4, unread: 1 },
      { ok: true, items: [], unread: 0 },
    ];
    service.notificationsFeed = () => ({ status: 200, body: answers.shift() });
    await open();
    await poll(2500);
    await poll(57500);
    assert.deepEqual(await notified(), []);
    assert.equal(await stored(), '0');
    await poll(60000);
    await poll(60000);
    assert.deepEqual(await notified(), [{ title: 'c', body: '' }]);
    assert.equal(await stored(), '7');
    await poll(60000); // an answer without last keeps the number
    assert.equal(await stored(), '7');
    assert.deepEqual(polls().map((u) => u.split('=')[1]), ['0', '0', '0', '7', '7']);
  });

  // An answer the test lets go when it wants to.
  const held = () => {
    let release;
    const gate = new Promise((r) => { release = r; });
    return { gate, release };
  };

  test('one poll at a time: a slow answer neither doubles nor replays notifications', async () => {
    const first = held();
    const answers = {
      0: () => first.gate.then(() => ({ status: 200, body: { ok: true, items: [{ title: 'Lama' }], last: 5, unread: 1 } })),
      5: () => ({ status: 200, body: { ok: true, items: [{ title: 'Baru', body: 'x' }], last: 6, unread: 2 } }),
      6: () => ({ status: 200, body: { ok: true, items: [], last: 6, unread: 2 } }),
    };
    service.notificationsFeed = (url) => answers[url.searchParams.get('after')]();
    // With the fetch timeout switched off (as when the machine wakes from sleep and every due
    // timer fires at once), only the one-poll rule keeps the polls apart.
    await page.addInitScript(() => { AbortController.prototype.abort = () => {}; });
    await open();
    await page.clock.runFor(2500);
    await until(() => polls().length === 1, 'the first poll');
    // The tick a minute on finds the first poll still open and leaves it be.
    await page.clock.runFor(60000);
    // Due timers run within runFor, so a second poll would have been asked for by now.
    assert.deepEqual(await fetched(page), ['/links/feed', '/notifications/feed?after=0']);
    assert.deepEqual(polls(), ['/notifications/feed?after=0']);

    const answered = page.waitForResponse((r) => r.url().includes('/notifications/feed'));
    first.release();
    await (await answered).finished();
    await handled(page);
    assert.deepEqual(await notified(), []);
    assert.equal(await stored(), '5');

    await poll(60000);
    await poll(60000);
    assert.deepEqual(await notified(), [{ title: 'Baru', body: 'x' }]);
    assert.deepEqual(await unread(), [1, 2, 2]);
    assert.deepEqual(polls(), ['/notifications/feed?after=0', '/notifications/feed?after=5',
      '/notifications/feed?after=6']);
  });

  test('a poll that gets no answer gives up well before the next tick', async () => {
    const answers = [
      () => new Promise(() => {}),
      () => ({ status: 200, body: { ok: true, items: [], last: 3, unread: 1 } }),
    ];
    service.notificationsFeed = () => answers.shift()();
    await open();
    await page.clock.runFor(2500);
    await until(() => polls().length === 1, 'the first poll');
    const failed = page.waitForEvent('requestfailed');
    await page.clock.runFor(20000);
    assert.match((await failed).url(), /\/notifications\/feed\?after=0$/);
    await handled(page);
    assert.deepEqual(await unread(), []);
    await poll(40000);
    assert.deepEqual(await unread(), [1]);
    assert.equal(await stored(), '3');
  });

  test('entries that are not objects are skipped and the poll carries on', async () => {
    const answers = [
      { ok: true, items: [{ title: 'a' }, null, 5, 'teks', [{ title: 'x' }], true, { title: 'b', body: 'B' }], last: 12, unread: 3 },
      { ok: true, items: [{ title: 'c' }], last: 13, unread: 4 },
    ];
    service.notificationsFeed = () => ({ status: 200, body: answers.shift() });
    await open();
    await page.evaluate((k) => localStorage.setItem(k, '10'), KEY);
    await open();
    await poll(2500);
    assert.deepEqual(await notified(), [{ title: 'a', body: '' }, { title: 'b', body: 'B' }]);
    assert.equal(await stored(), '12');
    assert.deepEqual(await unread(), [3]);
    await poll(57500);
    assert.deepEqual((await notified()).map((n) => n.title), ['a', 'b', 'c']);
    assert.deepEqual(polls(), ['/notifications/feed?after=10', '/notifications/feed?after=12']);
  });

  test('signed out, the count on show drops to 0 once', async () => {
    const signedIn = (unread) => ({ status: 200, body: { ok: true, items: [], last: 1, unread } });
    const signedOut = { status: 401, body: 'signed out' };
    // answers in turn, and the set_unread counts sent after each
    const steps = [
      [signedOut, [0]], // the count on show is not known yet
      [signedOut, [0]],
      [signedIn(4), [0, 4]],
      [signedOut, [0, 4, 0]],
      [signedOut, [0, 4, 0]],
      [signedIn(0), [0, 4, 0, 0]],
      [signedOut, [0, 4, 0, 0]],
    ];
    const answers = steps.map(([answer]) => answer);
    service.notificationsFeed = () => answers.shift();
    await open();
    let ms = 2500;
    for (const [answer, sent] of steps) {
      await poll(ms);
      ms = 60000;
      assert.deepEqual(await unread(), sent, JSON.stringify(answer));
    }
    assert.deepEqual(await notified(), []);
    assert.equal(await stored(), '1');
  });

  test('polls on from memory when storage fails', async () => {
    await page.addInitScript(() => {
      Storage.prototype.getItem = () => { throw new Error('storage off'); };
      Storage.prototype.setItem = () => { throw new Error('storage off'); };
    });
    const answers = [
      { ok: true, items: [], last: 5, unread: 3 },
      { ok: true, items: [{ title: 'baru', body: 'x' }], last: 6, unread: 4 },
    ];
    service.notificationsFeed = () => ({ status: 200, body: answers.shift() });
    await open();
    await poll(2500);
    await poll(57500);
    assert.deepEqual(polls(), ['/notifications/feed?after=0', '/notifications/feed?after=5']);
    assert.deepEqual(await unread(), [3, 4]);
    assert.deepEqual(await notified(), [{ title: 'baru', body: 'x' }]);
  });
});
