// web_bench.mjs -- the web build's speed on this machine, in the system's
// chromium, beside the native build's in the same run.  No assertion:
// it prints what it measured.
//   - from navigation to the first frame on the canvas: the median of
//     several loads, each in a fresh browser context;
//   - one frame's composition with 1,000 and 10,000 blocks: inside the page
//     (le_compose_bench, platform/web/bench.cpp) and natively (editor_bench's
//     BM_ComposeFrame/indexed_mask, bench/frame_bench.cpp), and the ratio
//     (the goal is at most 2).
//
//   node bench/web_bench.mjs SITE_DIR EDITOR_BENCH [LOADS]    (from the source root;
//   bench/web_bench.sh builds both and runs it)
import { execFileSync } from 'node:child_process';
import { resolve } from 'node:path';

import * as editor from '../tests/web/page.mjs';
import { serveFolder } from '../tests/web/serve.mjs';

const [site, native, loadsArg] = process.argv.slice(2);
if (!native) {
  console.error('usage: node bench/web_bench.mjs SITE_DIR EDITOR_BENCH [LOADS]');
  process.exit(2);
}
const loads = Number(loadsArg || 7);
const BLOCKS = [1000, 10000];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => (x < 10 ? x.toFixed(3) : x.toFixed(1));

const server = await serveFolder(resolve(site));
const browser = await editor.launchBrowser();

// Navigation to first frame: the time of the first putImageData on the
// canvas, from the page's time origin (the start of navigation).
const firstFrames = [];
for (let i = 0; i < loads; i++) {
  const context = await browser.createBrowserContext();
  const page = await editor.newPage(context);
  await editor.openEditor(page, server.url);
  firstFrames.push(await page.evaluate(() => window.leveleditFirstFrame.at));
  await context.close();
}

// One frame's composition in the page: the fastest of five calls, each the
// fastest run of ten frames among 200.
const page = await editor.newPage(await browser.createBrowserContext());
await editor.openEditor(page, server.url);
const inPage = {};
const hasBench = await page.evaluate(() => typeof Module._le_compose_bench === 'function');
if (hasBench) {
  for (const blocks of BLOCKS) {
    const runs = [];
    for (let i = 0; i < 5; i++) runs.push(await page.evaluate((n) => Module._le_compose_bench(n, 200), blocks));
    inPage[blocks] = Math.min(...runs);
  }
}
const userAgent = await browser.version();
await browser.close();
await server.close();

// The same frames natively: us_per_frame is the fastest frame.
const filter = `BM_ComposeFrame/indexed_mask/(${BLOCKS.join('|')})$`;
const report = JSON.parse(execFileSync(native, [`--benchmark_filter=${filter}`, '--benchmark_format=json'], {
  env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' }, stdio: ['ignore', 'pipe', 'ignore'], timeout: 120000,
}).toString());
const nativeMs = {};
for (const b of report.benchmarks) nativeMs[Number(b.name.split('/')[2])] = b.us_per_frame / 1000;

console.log(`web build in ${userAgent}, served on 127.0.0.1`);
console.log(`navigation to first frame: median ${ms(median(firstFrames))} ms of ${loads} loads ` +
            `(fastest ${ms(Math.min(...firstFrames))}, slowest ${ms(Math.max(...firstFrames))})`);
if (!hasBench) console.log('one frame in the page: leveledit.js does not export _le_compose_bench (platform/web/bench.cpp)');
console.log('one frame\'s composition    page ms   native ms   page / native (goal <= 2)');
for (const blocks of BLOCKS) {
  const p = inPage[blocks], n = nativeMs[blocks];
  console.log(`  ${String(blocks).padStart(6)} blocks         ${p === undefined ? '     -' : ms(p).padStart(7)}   ` +
              `${n === undefined ? '      -' : ms(n).padStart(9)}   ${p === undefined || !n ? '-' : (p / n).toFixed(2) + 'x'}`);
}
