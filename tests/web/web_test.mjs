// The browser check of the WebAssembly build, run by scripts/web-test against the served page:
//   node web_test.mjs URL SCREENSHOT_FOLDER
// In a mobile touch page of 540x960 CSS pixels: the level appears, a touch drag moves the character (and
// sound plays), the bot wins Level 1, a reload continues at Level 2, and the page starts offline.
// Prints one line per check; exits non-zero on the first failure.
import {chromium} from 'playwright-core';
import {mkdirSync, writeFileSync, appendFileSync} from 'node:fs';
import {join} from 'node:path';
import {decodePng} from './png.mjs';

const [base, shots] = process.argv.slice(2);
if (!base || !shots) {
  console.error('usage: node web_test.mjs URL SCREENSHOT_FOLDER');
  process.exit(2);
}
mkdirSync(shots, {recursive: true});
const consoleLog = join(shots, 'console.log');
writeFileSync(consoleLog, '');
const started = Date.now();
const seconds = () => ((Date.now() - started) / 1000).toFixed(0);
const check = (ok, what) => {
  if (!ok) throw new Error(what);
  console.log(`web-test: ${seconds()} s: ${what}`);
};

// The progression events the game wrote in its saves' folder (one JSON object a line).
const progression = (page) => page.evaluate(() => {
  try {
    return Module.FS.readFile('/save/analytics_progression.jsonl', {encoding: 'utf8'})
        .split('\n').filter((line) => line).map((line) => JSON.parse(line));
  } catch {
    return [];
  }
});
// The events since the page's game started (the file keeps those of earlier visits).
const thisVisit = (events) => events.slice(events.map((e) => e.kind).lastIndexOf('initialize'));
const startedLevels = (events) => thisVisit(events).filter((e) => e.kind === 'progression' && e.status === 'Start')
    .map((e) => e.progression);

async function waitFor(what, timeoutSeconds, probe) {
  const until = Date.now() + timeoutSeconds * 1000;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > until) throw new Error(`${what}: not within ${timeoutSeconds} s`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

async function shoot(page, name) {
  const file = join(shots, name);
  const image = decodePng(await page.screenshot({path: file}));
  image.file = file;
  return image;
}

// Distinct colours (to 4 bits a channel) and the brightness spread: a blank or one-colour page has few.
function variety(image) {
  const colours = new Set();
  let sum = 0, squares = 0;
  const count = image.width * image.height;
  for (let i = 0; i < count * 4; i += 4) {
    const [r, g, b] = image.pixels.subarray(i, i + 3);
    colours.add(((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
    const light = (r + g + b) / 3;
    sum += light;
    squares += light * light;
  }
  const mean = sum / count;
  return {colours: colours.size, spread: Math.sqrt(squares / count - mean * mean)};
}

// The mean change per pixel between two pictures inside a box (fractions of the picture).
function change(a, b, box) {
  const x0 = Math.floor(box.left * a.width), x1 = Math.floor(box.right * a.width);
  const y0 = Math.floor(box.top * a.height), y1 = Math.floor(box.bottom * a.height);
  let total = 0;
  for (let y = y0; y < y1; ++y)
    for (let x = x0; x < x1; ++x) {
      const i = (y * a.width + x) * 4;
      for (let c = 0; c < 3; ++c) total += Math.abs(a.pixels[i + c] - b.pixels[i + c]);
    }
  return total / ((x1 - x0) * (y1 - y0) * 3);
}

// A finger put down, dragged `dy` pixels and held there, then lifted: the floating stick steers meanwhile.
async function drag(page, from, dy, holdMs) {
  const touch = await page.context().newCDPSession(page);
  const send = (type, y) => touch.send('Input.dispatchTouchEvent',
      {type, touchPoints: type === 'touchEnd' ? [] : [{x: from.x, y, id: 1}]});
  await send('touchStart', from.y);
  for (let step = 1; step <= 10; ++step) {
    await send('touchMove', from.y + (dy * step) / 10);
    await new Promise((resolve) => setTimeout(resolve, 30));
  }
  await new Promise((resolve) => setTimeout(resolve, holdMs));
  await send('touchEnd');
  await touch.detach();
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  // No GPU here: WebGL 2 runs on SwiftShader, which Chromium uses for WebGL only when asked.
  args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--ignore-gpu-blocklist'],
});
let failed = false;
try {
  const context = await browser.newContext(
      {viewport: {width: 540, height: 960}, deviceScaleFactor: 1, hasTouch: true, isMobile: true});
  const page = await context.newPage();
  page.on('console', (message) => appendFileSync(consoleLog, `[${message.type()}] ${message.text()}\n`));
  page.on('pageerror', (error) => {
    appendFileSync(consoleLog, `[pageerror] ${error.message}\n`);
    failed = true;
  });

  await page.goto(base);
  await waitFor('Level 1 starting', 120, async () => startedLevels(await progression(page)).includes('level1'));
  await page.waitForTimeout(3000);
  const level = await shoot(page, 'web-level.png');
  const seen = variety(level);
  check(seen.colours >= 40 && seen.spread >= 8,
        `the level appears (${seen.colours} colours, brightness spread ${seen.spread.toFixed(1)}): ${level.file}`);

  // The character stands in the middle of the picture, where the camera follows it.
  const middle = {left: 0.3, right: 0.7, top: 0.3, bottom: 0.65};
  const audioState = () => page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  const soundBefore = await audioState();
  await page.waitForTimeout(1000);
  const idle = await shoot(page, 'web-idle.png');
  const idleChange = change(level, idle, middle);
  await drag(page, {x: 270, y: 760}, -120, 1500);
  await page.waitForTimeout(300);
  const moved = await shoot(page, 'web-dragged.png');
  const dragChange = change(idle, moved, middle);
  check(dragChange > Math.max(4, 3 * idleChange),
        `a touch drag moves the character (change ${dragChange.toFixed(1)} a pixel where it stands, ` +
        `${idleChange.toFixed(1)} standing still): ${moved.file}`);

  // Headless Chromium lets a page's sound start before any gesture, so only the playing is checked here.
  const soundAfter = await audioState();
  check(soundAfter === 'running', `sound plays after the touch (audio context ${soundBefore} before it, ${soundAfter} after)`);

  await page.goto(`${base}?autoplay`);
  await waitFor('Level 1 starting for the bot', 120,
                async () => startedLevels(await progression(page)).includes('level1'));
  const won = await waitFor('the bot winning Level 1', 1500, async () => {
    const events = thisVisit(await progression(page));
    return events.find((e) => e.kind === 'progression' && e.status === 'Complete' && e.progression === 'level1');
  });
  await shoot(page, 'web-won.png');
  check(won, 'the bot wins Level 1');
  // Once Level 2 has started, its copy in IndexedDB must have been made after that.
  await waitFor('Level 2 starting after the win', 60,
                async () => startedLevels(await progression(page)).includes('level2'));
  const copies = await page.evaluate(() => Module.stackfortPersisted);
  await waitFor('the save reaching IndexedDB', 30,
                async () => (await page.evaluate(() => Module.stackfortPersisted)) > copies);

  await page.reload();
  const levels = await waitFor('a level starting after the reload', 120,
                               async () => startedLevels(await progression(page)).slice(0, 1)[0]);
  await page.waitForTimeout(2000);
  const again = await shoot(page, 'web-reloaded.png');
  check(levels === 'level2', `after a reload the game continues at ${levels}: ${again.file}`);
  await page.goto(`${base}?save=show`);
  const saved = await waitFor('the save tool\'s listing', 60, async () => {
    const text = await page.textContent('#output');
    return /^last_level = /m.test(text) && text;
  });
  check(/^last_level = 2$/m.test(saved), `the saved level is 2 (${saved.match(/^last_level = .*$/m)[0]})`);

  // Everything the page needs was kept at its first load.
  await context.setOffline(true);
  await page.goto(base);
  const offline = await waitFor('a level starting offline', 120,
                                async () => startedLevels(await progression(page)).slice(0, 1)[0]);
  await page.waitForTimeout(2000);
  const shot = await shoot(page, 'web-offline.png');
  check(offline === 'level2' && variety(shot).colours >= 40, `offline, the game still starts (${offline}): ${shot.file}`);
  check(!failed, 'the page raised no script error');
} catch (error) {
  console.error(`web-test: FAILED after ${seconds()} s: ${error.message} (console: ${consoleLog})`);
  failed = true;
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
