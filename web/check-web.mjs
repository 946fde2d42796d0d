// Plays the demo in headless Chromium with real input and compares what the page shows with the
// headless Linux build's screenshots at the same points; run by scripts/check-web.
//   node check-web.mjs URL EXPECTED_FOLDER OUT_FOLDER PLAY_INPUT LOAD_INPUT
// The page is played through PLAY_INPUT, reloaded, and played through LOAD_INPUT.
import { chromium } from 'playwright-core';
import { readFile, writeFile } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';

const [url, expectedFolder, outFolder, playFile, loadFile] = process.argv.slice(2);
const readInputs = async (file) => (await readFile(file, 'utf8')).split('\n').filter((line) => line.startsWith('wait '))
  .map((line) => line.slice(5).split(' '));
const browserPath = process.env.CHROMIUM ?? execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();

let failures = 0;
function check(what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}

// How many pixels of the game's picture differ from the PNG; decoded in the page, which has the
// codecs. The menu bar takes the top of the canvas: the picture is the bottom of it.
async function differingPixels(page, expectedPng) {
  const actual = await page.locator('#canvas').screenshot();
  const count = await page.evaluate(async ([a, b]) => {
    const decode = async (base64) => {
      const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + base64)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const [x, y] = [await decode(a), await decode(b)];
    if (x.width !== y.width || x.height < y.height) return -1;
    const top = (x.height - y.height) * x.width * 4;
    // Glyph edges may be a level or two apart (FreeType's coverage rounds a little differently
    // with the 32-bit longs of wasm); anything further apart is a different picture.
    // What runs on the page's own clock differs in small boxes: the click-wait cursor, which the
    // headless screenshot (taken as the wait begins) shows before its first frame, and the
    // frames of animated sprites (the twinkling stars). Differing pixels that fall into at most
    // four boxes of at most 32 by 32 are those; anything else is a different picture.
    let differ = 0, edges = 0;
    const boxes = [];
    for (let i = 0; i < y.data.length; i += 4) {
      let most = 0;
      for (let c = 0; c < 3; c++) most = Math.max(most, Math.abs(x.data[top + i + c] - y.data[i + c]));
      if (most <= 2) {
        if (most > 0) edges++;
        continue;
      }
      differ++;
      const px = (i / 4) % y.width, py = Math.floor(i / 4 / y.width);
      const fits = (b) => Math.max(b.right, px) - Math.min(b.left, px) < 32 && Math.max(b.lower, py) - Math.min(b.upper, py) < 32;
      const box = boxes.find(fits);
      if (box) Object.assign(box, { left: Math.min(box.left, px), right: Math.max(box.right, px),
                                    upper: Math.min(box.upper, py), lower: Math.max(box.lower, py) });
      else boxes.push({ left: px, right: px, upper: py, lower: py });
    }
    const small = differ > 0 && boxes.length <= 4;
    return [small ? 0 : differ, edges,
            small ? boxes.map((b) => `${b.right - b.left + 1}x${b.lower - b.upper + 1}`).join(' ') : ''];
  }, [actual.toString('base64'), expectedPng.toString('base64')]);
  return { count: count === -1 ? -1 : count[0], edges: count === -1 ? 0 : count[1],
           cursor: count === -1 ? '' : count[2], actual };
}

// Waits until the canvas shows the expected picture; the closest picture seen is kept.
async function waitForPicture(page, name, timeoutMs = 20000) {
  const expected = await readFile(`${expectedFolder}/${name}.png`);
  const end = Date.now() + timeoutMs;
  let best = { count: Infinity };
  while (Date.now() < end) {
    const seen = await differingPixels(page, expected);
    if (seen.count >= 0 && seen.count < best.count) best = seen;
    if (seen.count === 0 && !seen.cursor) break;
    // A box of difference may also be the last glyphs still to come: it must stay small.
    if (seen.count === 0) {
      await page.waitForTimeout(700);
      const again = await differingPixels(page, expected);
      if (again.count === 0) {
        best = again;
        break;
      }
    }
    await page.waitForTimeout(200);
  }
  if (best.actual) await writeFile(`${outFolder}/${name}.png`, best.actual);
  return best;
}

// Game positions are below the menu bar, which takes what the canvas has beyond 480 rows.
async function deliver(page, input) {
  const box = await page.locator('#canvas').boundingBox();
  const x = box.x + Number(input[1]) + 0.5;
  const y = box.y + box.height - 480 + Number(input[2]) + 0.5;
  if (input[0] === 'click') await page.mouse.click(x, y);
  else if (input[0] === 'rclick') await page.mouse.click(x, y, { button: 'right' });
  else if (input[0] === 'key') await page.keyboard.press(input[1] === 'Return' ? 'Enter' : input[1]);
}

const browser = await chromium.launch({ executablePath: browserPath,
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--use-gl=swiftshader', '--enable-unsafe-swiftshader'] });
const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
const page = await context.newPage();
const log = [];
page.on('console', (message) => log.push(message.text()));
page.on('pageerror', (error) => log.push('page error: ' + error.message));
async function started() {
  await page.waitForFunction(() => typeof FS !== 'undefined' && document.getElementById('status').textContent === '',
                             null, { timeout: 60000 });
}

// Delivers the inputs one by one, each once the canvas shows what the Linux build shows there.
async function play(name, inputs) {
  for (let step = 0; step <= inputs.length; step++) {
    const seen = await waitForPicture(page, `${name}-${step}`);
    check(`the picture at ${name} ${step} is the Linux build's`, seen.count === 0,
          `${seen.count} pixels differ, ${seen.edges} by a level or two` +
          (seen.cursor ? `, boxes ${seen.cursor} of the cursor or an animation` : ''));
    if (step < inputs.length) await deliver(page, inputs[step]);
  }
}

await page.goto(url);
await started();
// The opening movie: its pictures change while it plays.
const first = await page.locator('#canvas').screenshot();
await page.waitForTimeout(1500);
const later = await page.locator('#canvas').screenshot();
check('the opening movie shows changing frames', !first.equals(later));
await writeFile(`${outFolder}/movie.png`, later);

await play('play', await readInputs(playFile));
const audio = await page.evaluate(() => globalThis.Module?.SDL2?.audioContext?.state ?? 'none');
check('the AudioContext runs', audio === 'running', audio);
// The engine keeps its global data while the player lingers at a wait (after a second).
await page.waitForTimeout(1500);
await page.evaluate(() => Module.torvaneSyncNow());
const kept = await page.evaluate(() => FS.readdir(ENV.XDG_DATA_HOME + '/torvane').flatMap(
  (game) => game.startsWith('.') ? [] : FS.readdir(ENV.XDG_DATA_HOME + '/torvane/' + game)));
check('the save, the global data and the read flags are kept', ['save1.dat', 'gloval.sav', 'kidoku.dat']
  .every((file) => kept.includes(file)), kept.join(' '));

await page.reload();
await started();
await play('load', await readInputs(loadFile));

await writeFile(`${outFolder}/console.log`, log.join('\n') + '\n');
await browser.close();
console.log(failures === 0 ? 'scripts/check-web: all checks passed' : `scripts/check-web: ${failures} checks failed`);
process.exit(failures === 0 ? 0 : 1);
