// Plays the web build in the system's headless Chromium, as a player on a phone would: taps the
// start screen and the run-up with touch events, follows the game's events in the console to the
// salto and the first group, looks at the picture, wins the floor, reloads and finds the save kept.
// Then a desktop-sized page (letterboxed) plays a floor by itself for the frame rate.
// Prints the figures web_download_mb, web_first_frame_ms and web_fps_ratio.
//   node play.test.mjs [BUILD_WEB_FOLDER]      exit code 0 when every check holds
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, readFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '../..');
const folder = resolve(process.argv[2] || join(repo, 'build/web'));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const shots = process.env.TARVO_WEB_SHOTS || join(repo, 'build/web-test');

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The game's events as they reach the console, with the wall time they arrived.
class EventLog {
  constructor(page) {
    this.events = [];
    this.lines = [];
    this.errors = [];
    page.on('console', (message) => {
      const text = message.text();
      this.lines.push(text);
      if (text.startsWith('{')) {
        try {
          const event = JSON.parse(text);
          event.arrived = performance.now();
          if (typeof event.event === 'string') this.events.push(event);
          else this.errors.push('an event line without its kind: ' + text);
        } catch {
          this.errors.push('an event line that is not JSON: ' + text);
        }
      }
      if (message.type() === 'error' && !text.startsWith('Failed to load resource')) this.errors.push(text);
    });
    page.on('pageerror', (error) => this.errors.push('page error: ' + error.message));
  }
  find(kind, test = () => true) {
    return this.events.find((e) => e.event === kind && test(e));
  }
  async waitFor(kind, ms, test = () => true, whileWaiting = async () => sleep(50)) {
    const end = performance.now() + ms;
    while (performance.now() < end) {
      const found = this.find(kind, test);
      if (found) return found;
      if (this.errors.length) return undefined;
      await whileWaiting();
    }
    return undefined;
  }
  async waitForLine(text, ms, from = 0) {
    const end = performance.now() + ms;
    while (performance.now() < end) {
      if (this.lines.slice(from).some((l) => l.includes(text))) return true;
      await sleep(50);
    }
    return false;
  }
}

// Colour statistics of a screenshot, decoded by the browser itself.
async function pictureStats(page, png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const colours = new Set();
    let light = 0, dark = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
      colours.add((r >> 4) * 256 + (g >> 4) * 16 + (b >> 4));
      const luma = 0.3 * r + 0.59 * g + 0.11 * b;
      if (luma > 170) light++;
      if (luma < 40) dark++;
    }
    const n = pixels.length / 4;
    return { width: image.width, height: image.height, colours: colours.size, light: light / n, dark: dark / n };
  }, Buffer.from(png).toString('base64'));
}

async function firstFrame(page, ms = 60000) {
  await page.waitForFunction(() => window.tarvoFirstFrameMs !== undefined || document.getElementById('status').textContent.startsWith('The game stopped'), { timeout: ms });
  return page.evaluate(() => window.tarvoFirstFrameMs);
}

async function canvasBox(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    const c = document.getElementById('canvas');
    return { x: r.x, y: r.y, width: r.width, height: r.height, pixelsWide: c.width, pixelsHigh: c.height };
  });
}

const readSave = (page) => page.evaluate(() => Array.from(FS.readFile('/data/GameSave.s')));

// The exported save must read on the desktop: the native game starts from it without a warning
// and writes the very same bytes back.
function checkOnDesktop(saveBytes) {
  const native = [process.env.TARVO_NATIVE, join(repo, 'build/debug/app/tarvo-headless')].find((p) => p && existsSync(p));
  if (!native) {
    console.log('skip the desktop reads the save: no native build (set TARVO_NATIVE)');
    return;
  }
  const dataDir = mkdtempSync(join(tmpdir(), 'tarvo-web-save-'));
  try {
    writeFileSync(join(dataDir, 'GameSave.s'), Buffer.from(saveBytes));
    const out = execFileSync(native, ['--headless', '--frames', '3', '--data-dir', dataDir, '--events', '-'], {
      env: { ...process.env, TARVO_CONTENT: join(repo, 'content') },
      encoding: 'utf8',
    });
    const events = out.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
    const warnings = events.filter((e) => e.event === 'warning' && e.tag === 'save');
    check(warnings.length === 0, 'the desktop reads the page\'s save without a warning' + (warnings.length ? ': ' + warnings[0].message : ''));
    const level = events.find((e) => e.event === 'scene_loaded' && e.name.startsWith('SCN_Level_'));
    check(level && level.name === 'SCN_Level_2', `the desktop opens the floor the page saved (${level && level.name})`);
    check(Buffer.compare(readFileSync(join(dataDir, 'GameSave.s')), Buffer.from(saveBytes)) === 0, 'the desktop writes back the same save bytes');
  } finally {
    rmSync(dataDir, { recursive: true, force: true });
  }
}

const { server, port, sent } = await serve(folder);
const url = `http://127.0.0.1:${port}/`;
const profile = mkdtempSync(join(tmpdir(), 'tarvo-chromium-'));
const args = [
  '--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
  '--autoplay-policy=user-gesture-required',
];
// Chromium's sandbox refuses to start as root; only then it goes.
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args, protocolTimeout: 120000 });

try {
  // ---- A phone: portrait, touch. ----
  const page = await browser.newPage();
  await page.setViewport({ width: 360, height: 640, isMobile: true, hasTouch: true });
  const log = new EventLog(page);
  await page.goto(url + '?events=1');
  const firstFrameMs = await firstFrame(page);
  check(firstFrameMs !== undefined, `the page draws its first frame (${firstFrameMs && firstFrameMs.toFixed(0)} ms after navigation)`);
  const downloaded = [...sent.values()].reduce((a, b) => a + b, 0);

  const box = await canvasBox(page);
  check(box.x === 0 && box.y === 0 && box.width === 360 && box.height === 640, `on a phone the game fills the screen (${JSON.stringify(box)})`);
  console.log(`     sound before the first tap: ${await page.evaluate(() => Module.SDL2.audioContext.state)}`);

  // A finger: x, y in 0..1 of the canvas, y up. A tap goes through the browser's own input (touch
  // start and end).
  const point = (x, y) => ({ x: box.x + x * box.width, y: box.y + (1 - y) * box.height });
  const tapAt = (x, y) => page.touchscreen.tap(point(x, y).x, point(x, y).y);
  // Tapping as fast as a finger can: one tap each animation frame, as touch events on the canvas.
  // The browser's input path waits for each frame, and frames are slow on a software GPU.
  const startDrumming = (x, y) =>
    page.evaluate(({ x, y }) => {
      const canvas = document.getElementById('canvas');
      let id = 0;
      const tap = () => {
        const touch = new Touch({ identifier: ++id, target: canvas, clientX: x, clientY: y });
        canvas.dispatchEvent(new TouchEvent('touchstart', { touches: [touch], targetTouches: [touch], changedTouches: [touch], bubbles: true, cancelable: true }));
        canvas.dispatchEvent(new TouchEvent('touchend', { touches: [], targetTouches: [], changedTouches: [touch], bubbles: true, cancelable: true }));
        window.tarvoDrumming = requestAnimationFrame(tap);
      };
      window.tarvoDrumming = requestAnimationFrame(tap);
    }, point(x, y));
  const stopDrumming = () => page.evaluate(() => cancelAnimationFrame(window.tarvoDrumming));
  await tapAt(0.5, 0.5);
  check(await log.waitFor('game_start', 10000) !== undefined, 'a tap on the start screen starts the game');
  check(await page.evaluate(() => Module.SDL2.audioContext.state) === 'running', 'the first tap starts the sound');

  // The run-up: as fast a finger can.
  await startDrumming(0.5, 0.4);
  const salto = await log.waitFor('salto', 60000, (e) => true, async () => {
    await sleep(50);
    if (log.find('level_end')) throw new Error('the run-up ended the floor: ' + JSON.stringify(log.find('level_end')));
  }).catch((error) => console.log('     ' + error.message));
  await stopDrumming();
  check(salto !== undefined, `fast taps on the run-up end in the salto${salto ? ' at speed ' + salto.speed.toFixed(2) : ''}`);
  check(!log.find('level_end'), 'the run-up was fast enough (no "TOO SLOW")');
  const group = await log.waitFor('group_enter', 60000);
  if (!check(group !== undefined, `the ride reaches the first group${group ? ' (' + group.group + ', ' + group.enemies + ' enemies)' : ''}`))
    for (const e of log.events) if (!['shot', 'haptic'].includes(e.event)) console.log('     ' + JSON.stringify(e));
  const kills = log.events.filter((e) => e.event === 'kill').length;
  console.log(`     ${log.events.filter((e) => e.event === 'shot').length} shots, ${kills} kills so far`);

  const png = await page.screenshot({ type: 'png' });
  execFileSync('mkdir', ['-p', shots]);
  writeFileSync(join(shots, 'phone-fight.png'), png);
  const stats = await pictureStats(page, png);
  check(stats.colours > 150 && stats.light > 0.2 && stats.dark < 0.5,
    `the screenshot is the game, not a blank or an error page (${stats.colours} colours, ${(stats.light * 100).toFixed(0)}% light; ${join(shots, 'phone-fight.png')})`);

  // Win the floor (the debug key E) so the save changes, and wait until it reached the browser's storage.
  const before = log.lines.length;
  await page.keyboard.press('e');
  const won = await log.waitFor('level_end', 10000);
  check(won !== undefined && won.won === true, 'the floor is won');
  check(await log.waitFor('save', 10000, (e) => e.frame >= (won ? won.frame : 0)) !== undefined, 'the game saves when the floor is won');
  check(await log.waitForLine('tarvo: storage synced', 10000, before), 'the save is copied to the browser storage');
  const saved = await readSave(page);

  // ---- The same page again: the save must have survived. On a desktop-sized window. ----
  await page.setViewport({ width: 1280, height: 720, isMobile: false, hasTouch: false });
  log.events.length = 0;
  await page.reload();
  await firstFrame(page);
  const reloaded = await readSave(page);
  check(reloaded.length > 0 && Buffer.compare(Buffer.from(reloaded), Buffer.from(saved)) === 0, `a reload keeps the save (${reloaded.length} bytes)`);
  const floor = log.find('scene_loaded', (e) => e.name.startsWith('SCN_Level_'));
  check(floor && floor.name === 'SCN_Level_2', `the reloaded page opens the next floor (${floor && floor.name})`);
  const wide = await canvasBox(page);
  check(Math.abs(wide.height - 720) < 1 && Math.abs(wide.width - 405) < 1 && Math.abs(wide.x - 437.5) < 1,
    `on a desktop the game is letterboxed (${JSON.stringify(wide)})`);
  // The mouse is the finger there.
  await page.mouse.click(wide.x + wide.width / 2, wide.y + wide.height / 2);
  check(await log.waitFor('game_start', 10000) !== undefined, 'a click starts the game on a desktop');
  writeFileSync(join(shots, 'desktop-start.png'), await page.screenshot({ type: 'png' }));
  checkOnDesktop(saved);
  check(log.errors.length === 0, 'no page errors' + (log.errors.length ? ': ' + log.errors.join(' | ') : ''));
  await page.close();

  // ---- A floor played by the built-in player, for the frame rate. ----
  const auto = await browser.newPage();
  await auto.setViewport({ width: 540, height: 960 });
  const autoLog = new EventLog(auto);
  await auto.goto(url + '?events=1&autoplay=1');
  await firstFrame(auto);
  const start = await autoLog.waitFor('level_start', 30000);
  const end = start && (await autoLog.waitFor('level_end', 180000));
  check(end !== undefined, `the built-in player plays a floor through${end ? ' (' + JSON.stringify({ won: end.won, score: end.score }) + ')' : ''}`);
  if (end) {
    const fps = (end.frame - start.frame) / ((end.arrived - start.arrived) / 1000);
    console.log(`figure web_fps_ratio ${(fps / 60).toFixed(3)}`);
  }
  await auto.close();

  console.log(`figure web_download_mb ${(downloaded / 1e6).toFixed(2)}`);
  console.log(`figure web_first_frame_ms ${firstFrameMs ? firstFrameMs.toFixed(0) : 'none'}`);
} catch (error) {
  check(false, 'the test ran to its end: ' + (error && error.stack ? error.stack : error));
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
console.log(failures ? `${failures} check(s) failed` : 'every check holds');
process.exit(failures ? 1 : 0);
