// page.mjs -- the editor's page in chromium, driven as a user drives it:
// real mouse and key events through the DevTools protocol (page.mouse,
// page.keyboard), the menu bar and the dialogs clicked, files chosen in the
// browser's file chooser.  What the page offers for this
// (platform/web/shell.html): the canvas #screen, the menu bar #menubar, the
// dialogs by their ids, and window.leveledit's frame count.  Shared by the tests
// (web_test.mjs) and the benchmark (bench/web_bench.mjs).
import puppeteer from 'puppeteer-core';

export const WAIT = 10000;   // the bound of every wait for the page, in ms

// The system's chromium, headless; without the sandbox when run as root,
// where chromium refuses to start with it.
export function launchBrowser() {
  const args = ['--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                '--disable-dev-shm-usage'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,   // chromium's own headless mode (--headless=new)
    args,
    protocolTimeout: 60000,
  });
}

// Before the page's own script runs: the canvas is read back right after
// the first frame is put on it, as the program presents every frame after
// it over a back buffer it has cleared (drawing/Present.cpp), and the time
// of that first frame from the start of navigation is kept.
function watchFirstFrame() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.leveleditFirstFrame = null;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    if (!window.leveleditFirstFrame && this.canvas.id === 'screen') {
      window.leveleditFirstFrame = { at: performance.now(),
                                     image: this.getImageData(0, 0, this.canvas.width, this.canvas.height) };
    }
  };
}

// A new page in `context`, its console and errors kept in page.log.
export async function newPage(context) {
  const page = await context.newPage();
  await page.evaluateOnNewDocument(watchFirstFrame);
  await page.setViewport({ width: 1000, height: 760 });
  page.log = [];
  page.on('console', (m) => page.log.push(`console.${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => page.log.push(`page error: ${e.message}`));
  return page;
}

// Loads the editor's page and waits for its first presented frame.
export async function openEditor(page, url) {
  await page.goto(url, { waitUntil: 'load', timeout: WAIT * 3 });
  await waitReady(page);
}

export async function waitReady(page) {
  await until(page, 'the first frame (window.leveledit.ready)', () => window.leveledit && window.leveledit.ready, [], WAIT * 3);
}

export function frames(page) {
  return page.evaluate(() => window.leveledit.frames);
}

// Waits until the program has run `count` more passes that presented a
// frame: after an event, two of them mean the event was drained and a frame
// composed after it.
export async function passes(page, count = 2) {
  const from = await frames(page);
  try {
    await until(page, `${count} more frames after frame ${from}`, (n) => window.leveledit.frames >= n, [from + count]);
  } catch (e) {
    // A dialog the program opened unasked is the likely reason: say which.
    const open = await page.evaluate(() => [...document.querySelectorAll('dialog[open]')]
      .map((d) => `#${d.id} "${d.textContent.replace(/\s+/g, ' ').trim()}"`).join(', '));
    if (open) e.message += `; the page shows ${open}`;
    throw e;
  }
}

// Client coordinates to the page's: the canvas's content box.
async function canvasOrigin(page) {
  return page.$eval('#screen', (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.left + c.clientLeft, y: r.top + c.clientTop };
  });
}

// The canvas as the page shows it, or as it showed the first frame:
// { width, height, data } of RGBA.
export async function readCanvas(page, first = false) {
  const { width, height, base64 } = await page.$eval('#screen', (c, wantFirst) => {
    const image = wantFirst ? window.leveleditFirstFrame.image : c.getContext('2d').getImageData(0, 0, c.width, c.height);
    const pixels = image.data;
    let binary = '';
    for (let i = 0; i < pixels.length; i += 0x8000)
      binary += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
    return { width: image.width, height: image.height, base64: btoa(binary) };
  }, first);
  return { width, height, data: new Uint8Array(Buffer.from(base64, 'base64')) };
}

// The canvas (or its first frame) as a PNG picture, lossless, for the
// test's output folder.
export async function canvasPng(page, first = false) {
  const url = await page.$eval('#screen', (c, wantFirst) => {
    if (!wantFirst) return c.toDataURL('image/png');
    const copy = document.createElement('canvas');
    copy.width = c.width;
    copy.height = c.height;
    copy.getContext('2d').putImageData(window.leveleditFirstFrame.image, 0, 0);
    return copy.toDataURL('image/png');
  }, first);
  return Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
}

function visible(handle) {
  return handle.evaluate((e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden';
  });
}

// The element to point at to open what holds `item`: the nearest shown
// element beside the outermost hidden one around it (a menu's button, a
// submenu's label); null when the item shows.
function opener(item) {
  return item.evaluateHandle((e) => {
    const shown = (n) => { const r = n.getBoundingClientRect(); return r.width > 0 && r.height > 0; };
    if (shown(e)) return null;
    let hidden = e;
    while (hidden.parentElement && !shown(hidden.parentElement)) hidden = hidden.parentElement;
    if (!hidden.parentElement) return null;
    for (const sibling of hidden.parentElement.children)
      if (sibling !== hidden && shown(sibling)) return sibling;
    return hidden.parentElement;
  });
}

// Chooses the menu item of command `id` with the mouse: its menu opened
// with a click on its button in the menu bar, a submenu (Objects > Tile
// Sets) by pointing at its label, then a click on the item.  No key is
// pressed: the page hands keys to the program.
export async function chooseMenu(page, id) {
  const item = await page.$(`#menubar .item[data-command="${id}"]`);
  if (!item) throw new Error(`the menu bar has no item for command ${id}`);
  for (let depth = 0; depth < 4 && !(await visible(item)); depth++) {
    const label = await opener(item);
    if (await label.evaluate((l) => l === null)) break;
    await label.hover();
    if (!(await visible(item))) await label.click();
  }
  // A menu bar whose drop-downs lie apart from their buttons: each button in turn.
  for (const button of await page.$$('#menubar button.menu')) {
    if (await visible(item)) break;
    await button.click();
  }
  if (!(await visible(item))) throw new Error(`the menu item of command ${id} could not be reached with the mouse`);
  await item.click();
}

// Waits for fn(...args) in the page to hold; a timeout names `what`.
export async function until(page, what, fn, args = [], timeout = WAIT) {
  try {
    await page.waitForFunction(fn, { timeout }, ...args);
  } catch (e) {
    throw new Error(`${what}: not within ${timeout / 1000} s (${e.message.split('\n')[0]})`);
  }
}

// Chooses a menu item with its mnemonics instead ("Alt+f", "o").
async function chooseByKeys(page, keys) {
  for (const key of keys) {
    const [modifier, letter] = key.includes('+') ? key.split('+') : [null, key];
    if (modifier) await page.keyboard.down(modifier);
    await page.keyboard.press(letter);
    if (modifier) await page.keyboard.up(modifier);
  }
}

export async function waitDialog(page, selector, open = true) {
  await until(page, `${selector} ${open ? 'to open' : 'to close'}`,
              (s, o) => { const d = document.querySelector(s); return d && d.open === o; }, [selector, open]);
}

// Answers the Open dialog with `paths` through the browser's file chooser.
export async function chooseFiles(page, paths) {
  await waitDialog(page, '#open-dialog');
  const [chooser] = await Promise.all([page.waitForFileChooser({ timeout: WAIT }), page.click('#open-file')]);
  await chooser.accept(paths);
  await waitDialog(page, '#open-dialog', false);
}

// Answers the Save dialog with `name`, typed; returns what the field held
// when the dialog opened.  `beforeOk` runs with the name typed (a screenshot).
export async function answerSave(page, name, beforeOk) {
  await waitDialog(page, '#save-dialog');
  const before = await page.$eval('#save-name', (e) => e.value);
  await page.click('#save-name');
  await page.keyboard.type(name);
  if (beforeOk) await beforeOk();
  await page.click('#save-ok');
  await waitDialog(page, '#save-dialog', false);
  return before;
}

// Plays one step of tests/web/session.json (replay.cpp plays them on
// Linux).  `files(step)` gives an "open" step's files as paths.
export async function playStep(page, step, { files, saveName, onSnap, onSaveDialog }) {
  const origin = await canvasOrigin(page);
  switch (step.type) {
    case 'move': await page.mouse.move(origin.x + step.x, origin.y + step.y); break;
    case 'down': await page.mouse.down({ button: 'left' }); break;
    case 'up': await page.mouse.up({ button: 'left' }); break;
    case 'right':
      await page.mouse.down({ button: 'right' });
      await page.mouse.up({ button: 'right' });
      break;
    case 'key':
      if (step.ctrl) await page.keyboard.down('Control');
      await page.keyboard.press(step.key);
      if (step.ctrl) await page.keyboard.up('Control');
      break;
    case 'menu': await chooseMenu(page, step.id); break;
    case 'open':
      if (step.keys) await chooseByKeys(page, step.keys);
      else await chooseMenu(page, step.id);
      await chooseFiles(page, files(step));
      break;
    case 'save':
      await chooseMenu(page, 40014);
      step.startedWith = await answerSave(page, saveName, onSaveDialog);
      break;
    case 'snap':
      // The first frame as it was put on the canvas; any other once two
      // passes have drawn the same.
      if (step.first) await waitReady(page);
      else await passes(page);
      await onSnap(step.name, step.first === true);
      return;
    default: throw new Error(`unknown step ${JSON.stringify(step)}`);
  }
  await passes(page);
}
