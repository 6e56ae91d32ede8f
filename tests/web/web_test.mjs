// web_test.mjs -- the editor's web build in a real browser: the built
// folder served on 127.0.0.1 and driven in the system's chromium with real
// mouse and key events, against the Linux editor playing the same sessions
// (WEB_REPLAY, built from replay.cpp).
//
//   node tests/web/web_test.mjs SITE_DIR WEB_REPLAY OUT_DIR     (from the source root)
//
// Each test runs in a browser context of its own (its own storage), every
// wait is bounded, and the run ends with "N passed, N failed".  Left in
// OUT_DIR: linux/ (the Linux editor's frames and level), the page's frames
// (web_*.png), the downloads, and screenshots of the page (page_*.png).
//
// The Linux editor saves into OUT_DIR/linux/, which must lie inside the
// source root: the page saves inside its working folder, where a level's
// image names are kept as they were read, and so must the Linux editor.
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join, relative, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

import { comparePixels, readPng } from './png.mjs';
import { serveFolder } from './serve.mjs';
import * as editor from './page.mjs';

const [site, replay, out] = process.argv.slice(2).map((p) => p && resolve(p));
if (!out) {
  console.error('usage: node tests/web/web_test.mjs SITE_DIR WEB_REPLAY OUT_DIR');
  process.exit(2);
}
const root = process.cwd();
const linux = join(out, 'linux');
if (relative(root, linux).startsWith('..')) {
  console.error(`web tests: ${out} lies outside the source root ${root}`);
  process.exit(2);
}
const sessionFile = join(root, 'tests/web/session.json');
const session = JSON.parse(readFileSync(sessionFile, 'utf8'));
rmSync(out, { recursive: true, force: true });
mkdirSync(join(out, 'downloads'), { recursive: true });
mkdirSync(linux, { recursive: true });

// The Linux editor plays every session first, in order ("reopen" opens
// what "edit" saved), off screen and with state of its own.
const linuxEnv = { ...process.env, QT_QPA_PLATFORM: 'offscreen',
                   XDG_STATE_HOME: join(out, 'linux-state'), XDG_CONFIG_HOME: join(out, 'linux-config') };
for (const name of Object.keys(session.sessions))
  execFileSync(replay, [sessionFile, name, linux], { env: linuxEnv, stdio: ['ignore', 'inherit', 'pipe'], timeout: 60000 });

// The whole run is bounded too, whatever hangs.
const watchdog = setTimeout(() => {
  console.log('web tests: the run took more than 4 minutes; stopped');
  process.exit(1);
}, 240000);

const server = await serveFolder(site);
const browser = await editor.launchBrowser();

// A fresh context (storage, downloads into OUT_DIR/downloads/NAME) and the
// editor's page loaded in it.
let lastPage = null;   // its console and errors are shown when a test fails
async function startEditor(name) {
  const downloads = join(out, 'downloads', name);
  mkdirSync(downloads, { recursive: true });
  const context = await browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
  const page = await editor.newPage(context);
  lastPage = page;
  await editor.openEditor(page, server.url);
  return { context, page, downloads };
}

// A screenshot of the editor's window (and a dialog over it), or of the
// whole page once the window is gone.
async function screenshot(page, name) {
  const clip = await page.evaluate(() => {
    const w = document.getElementById('window');
    const r = w && !w.hidden ? w.getBoundingClientRect() : null;
    return r && r.width > 0 ? { x: Math.max(0, r.left - 8), y: Math.max(0, r.top - 8), width: r.width + 16, height: r.height + 16 } : null;
  });
  await page.screenshot({ path: join(out, `${name}.png`), ...(clip ? { clip } : {}) });
}

// Fails unless the canvas shows the Linux editor's frame `name`, pixel for
// pixel; keeps the page's frame beside it, as web_<shownAs>.png.
async function expectFrame(page, name, first = false, shownAs = name) {
  const shown = await editor.readCanvas(page, first);
  writeFileSync(join(out, `web_${shownAs}.png`), await editor.canvasPng(page, first));
  const wanted = readPng(join(linux, `${name}.png`));
  const d = comparePixels(shown, wanted);
  if (d.count !== 0) {
    throw new Error(d.count < 0 ? `frame "${name}": the canvas is ${d.sizes}`
      : `frame "${name}": ${d.count} pixels differ from the Linux editor's; first at (${d.first.x}, ${d.first.y}): ` +
        `rgba ${d.first.got} shown, ${d.first.wanted} wanted (web_${shownAs}.png against ${join(linux, name + '.png')})`);
  }
}

// The file a download of `name` left in `folder`, once complete.
async function downloaded(folder, name) {
  const file = join(folder, name);
  for (let waited = 0; waited < editor.WAIT; waited += 100) {
    const partial = readdirSync(folder).some((f) => f.endsWith('.crdownload'));
    if (existsSync(file) && !partial) return file;
    await sleep(100);
  }
  throw new Error(`no download of "${name}" arrived (${readdirSync(folder).join(', ') || 'nothing'} in ${folder})`);
}

// Plays a session of session.json in the page.
async function play(page, steps, { files, saveName, onSaveDialog } = {}) {
  const repoFiles = (step) => step.files.map((f) => join(root, f));
  for (const step of steps) {
    try {
      await editor.playStep(page, step, {
        files: files || repoFiles, saveName, onSaveDialog,
        onSnap: (name, first) => expectFrame(page, name, first),
      });
    } catch (e) {
      e.message = `at step ${JSON.stringify(step)}: ${e.message}`;
      throw e;
    }
  }
}

const tests = [];
const test = (name, body) => tests.push({ name, body });
let savedLevel = null;   // the level the session test downloaded

test('the first frame is the Linux editor\'s first frame', async () => {
  const { context, page } = await startEditor('first');
  try {
    const title = await page.title();
    if (title !== 'Map/Level Editor') throw new Error(`the page's title is "${title}"`);
    await play(page, session.sessions.first);
    await screenshot(page, 'page_first_frame');
  } finally {
    await context.close();
  }
});

test('a session of mouse and key events saves the level the Linux editor saves', async () => {
  const { context, page, downloads } = await startEditor('edit');
  try {
    const steps = session.sessions.edit;
    const holding = steps.findIndex((s) => s.type === 'snap' && s.name === 'holding');
    await play(page, steps.slice(0, holding + 1));
    await screenshot(page, 'page_session_midway');
    const save = { saveName: session.saved, onSaveDialog: () => screenshot(page, 'page_save_dialog') };
    await play(page, steps.slice(holding + 1), save);
    const startedWith = steps.find((s) => s.type === 'save').startedWith;
    if (startedWith !== '') throw new Error(`the Save dialog started with the name "${startedWith}", not empty`);

    savedLevel = await downloaded(downloads, session.saved);
    const got = readFileSync(savedLevel), wanted = readFileSync(join(linux, session.saved));
    if (!got.equals(wanted)) {
      let at = 0;
      while (at < got.length && got[at] === wanted[at]) at++;
      throw new Error(`the downloaded level (${got.length} bytes) differs from the Linux editor's ` +
                      `(${wanted.length} bytes) from byte ${at}: ${JSON.stringify(got.subarray(at, at + 40).toString('latin1'))} ` +
                      `against ${JSON.stringify(wanted.subarray(at, at + 40).toString('latin1'))}`);
    }
  } finally {
    await context.close();
  }
});

test('Open of the saved level with its images shows the Linux editor\'s frame', async () => {
  const { context, page } = await startEditor('reopen');
  try {
    // The level the session downloaded; without it (that test failed), the
    // Linux editor's, which it should equal.
    const level = savedLevel || join(linux, session.saved);
    const files = (step) => step.files.map((f) => (f === '@saved' ? level : join(root, f)));
    await play(page, session.sessions.reopen, { files });
  } finally {
    await context.close();
  }
});

// The animation preview's pictures, sampled at every display frame for a
// while: when each new picture showed, and how many display frames passed.
function sampleAnimation(page, area, milliseconds) {
  return page.$eval('#screen', (c, a, ms) => new Promise((done) => {
    const context = c.getContext('2d');
    const changes = [];
    let last = null, ticks = 0;
    const start = performance.now();
    const sample = (now) => {
      ticks++;
      const px = context.getImageData(a.x, a.y, a.width, a.height).data;
      let hash = 0;
      for (let i = 0; i < px.length; i++) hash = (Math.imul(hash, 31) + px[i]) | 0;
      if (hash !== last) {
        changes.push({ at: now - start, picture: hash });
        last = hash;
      }
      if (now - start < ms) requestAnimationFrame(sample);
      else done({ changes, ticks, elapsed: now - start });
    };
    requestAnimationFrame(sample);
  }), area, milliseconds);
}

test('Play Animation shows the frames back and forth at the animation\'s speed', async () => {
  const { context, page } = await startEditor('animation');
  try {
    // examples/demo.anm: 48 x 48 pictures, 5 + 1 frames, a pause of 100 ms,
    // shown at (250, 200).
    const [, , , width, height, , count, speed] = readFileSync(join(root, 'examples/demo.anm'), 'latin1').trim().split(/\s+/);
    const frameCount = Number(count) + 1, pause = Number(speed);
    await play(page, [
      { type: 'open', id: 40027, files: ['examples/demo.anm', 'examples/demo_anim.bmp', 'examples/demo_anim_mask.bmp'] },
      { type: 'menu', id: 40028 },
    ]);
    const area = { x: 250, y: 200, width: Number(width), height: Number(height) };
    const seen = await sampleAnimation(page, area, 3000);
    await screenshot(page, 'page_animation');

    // Every change after the first sample is one step of the preview.  Its
    // pictures, back and forth, are the points of a line: each shows beside
    // at most two others, and the preview turns only at the two ends.
    const steps = seen.changes.slice(1);
    const walk = steps.map((c) => c.picture);
    const pictures = new Set(walk);
    if (pictures.size !== frameCount)
      throw new Error(`${pictures.size} different pictures shown in 3 s, not the animation's ${frameCount}`);
    const neighbours = new Map([...pictures].map((p) => [p, new Set()]));
    for (let i = 1; i < walk.length; i++) {
      neighbours.get(walk[i]).add(walk[i - 1]);
      neighbours.get(walk[i - 1]).add(walk[i]);
    }
    const ends = [...neighbours.values()].filter((n) => n.size === 1).length;
    const named = walk.map((p) => [...pictures].indexOf(p)).join(' ');
    if ([...neighbours.values()].some((n) => n.size > 2) || ends !== 2)
      throw new Error(`the pictures do not go back and forth along the animation: ${named}`);
    for (let i = 1; i + 1 < walk.length; i++)
      if (walk[i - 1] === walk[i + 1] && neighbours.get(walk[i]).size !== 1)
        throw new Error(`the preview turned in the middle of the animation: ${named}`);
    // The pace: the middle gap between steps is about the pause (bounds
    // loose enough for a busy machine: a behaviour, not a benchmark); the
    // page drew many display frames meanwhile, so the pause did not block it.
    const gaps = steps.slice(1).map((c, i) => c.at - steps[i].at).sort((a, b) => a - b);
    const median = gaps[Math.floor(gaps.length / 2)];
    console.log(`#   animation: ${steps.length} steps in ${Math.round(seen.elapsed)} ms, median gap ${Math.round(median)} ms ` +
                `(pause ${pause} ms), ${seen.ticks} display frames`);
    if (!(median >= pause * 0.5 && median <= pause * 5))
      throw new Error(`the preview steps every ${Math.round(median)} ms (middle gap), the animation's pause is ${pause} ms`);
    if (seen.ticks < 2 * steps.length)
      throw new Error(`only ${seen.ticks} display frames for ${steps.length} steps: the pause held the page`);
  } finally {
    await context.close();
  }
});

test('About opens and closes; leaving the page asks first; Q ends the program, and the next start opens the changed level kept', async () => {
  const { context, page } = await startEditor('quit');
  try {
    await editor.chooseMenu(page, 40017);
    await editor.waitDialog(page, '#about-dialog');
    const text = await page.$eval('#about-dialog', (d) => d.textContent);
    if (!text.includes('This is for creating 2D game levels')) throw new Error(`About says "${text.trim()}"`);
    await screenshot(page, 'page_about_dialog');
    await page.click('#about-ok');
    await editor.waitDialog(page, '#about-dialog', false);
    await editor.passes(page);

    // An edit: the eraser takes a coin.  Leaving the page now would lose it,
    // so the browser asks first; staying keeps the editor as it was.
    await play(page, session.sessions.quit);
    const asked = new Promise((resolve) => page.once('dialog', async (d) => { const type = d.type(); await d.dismiss(); resolve(type); }));
    page.evaluate(() => { location.reload(); }).catch(() => {});
    const kind = await Promise.race([asked, new Promise((resolve) => setTimeout(() => resolve('nothing'), editor.WAIT))]);
    if (kind !== 'beforeunload') throw new Error(`leaving the running editor asked ${kind}`);
    await editor.passes(page);
    if (await page.evaluate(() => window.leveledit.ended)) throw new Error('the editor ended when the user stayed');
    // Then Q.
    await page.keyboard.press('q');
    await editor.until(page, 'the program to end after Q', () => window.leveledit.ended);
    const ended = await page.$eval('#ended', (e) => e.getBoundingClientRect().height > 0 && getComputedStyle(e).visibility !== 'hidden');
    if (!ended) throw new Error('the program ended but #ended is not shown');
    await screenshot(page, 'page_ended');

    // Started again, the editor tells of the kept copy, and File > Open
    // offers it: opened, it is the level as it was left.
    await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: editor.WAIT * 3 }), page.click('#restart')]);
    await editor.waitReady(page);
    await editor.waitDialog(page, '#message-dialog');
    const notice = await page.$eval('#message-text', (e) => e.textContent);
    if (!notice.includes('A changed level was kept')) throw new Error(`the next visit said "${notice}"`);
    await page.click('#message-dialog button[data-answer="1"]');
    await editor.waitDialog(page, '#message-dialog', false);
    await editor.chooseMenu(page, 40012);
    await editor.waitDialog(page, '#open-dialog');
    const copies = await page.$$eval('#open-recovery li button', (b) => b.map((e) => e.dataset.path));
    await screenshot(page, 'page_open_dialog');
    if (copies.length !== 1) throw new Error(`File > Open offers ${copies.length} recovery copies: ${copies.join(', ')}`);
    await page.click('#open-recovery li button');
    await editor.waitDialog(page, '#open-dialog', false);
    await editor.passes(page);
    await expectFrame(page, 'erased', false, 'recovered');
  } finally {
    await context.close();
  }
});

let passed = 0, failed = 0;
for (const [i, t] of tests.entries()) {
  try {
    await t.body();
    console.log(`ok ${i + 1} - ${t.name}`);
    passed++;
  } catch (e) {
    console.log(`not ok ${i + 1} - ${t.name}\n#   ${e.message.replace(/\n/g, '\n#   ')}`);
    for (const line of lastPage ? lastPage.log.slice(-15) : []) console.log(`#   | ${line}`);
    failed++;
  }
}
await browser.close();
await server.close();
clearTimeout(watchdog);
console.log(`browser: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
