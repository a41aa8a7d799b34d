// Drives the live-ops dashboard in headless Chromium over the DevTools protocol (on a pipe, no
// port): logs in with the token, checks the charts, saves a valid TankSpeed, tries an invalid
// one, and writes screenshots. Prints one JSON line of what it saw; exits non-zero on failure.
//
//   node dashboard_browser.mjs <base-url> <token> <output-folder> <tank-speed>
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [base, token, outDir, speed] = process.argv.slice(2);
// The profile lives in the output folder, which the caller removes.
const profile = join(outDir, 'chromium-profile');
const browser = spawn(process.env.CHROMIUM || 'chromium', [
  '--headless=new', '--no-sandbox', '--disable-gpu', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
  '--no-first-run', '--no-default-browser-check', '--disable-extensions', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1',
  'about:blank'], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
let browserLog = '';
browser.stderr.on('data', (d) => { browserLog = (browserLog + d).slice(-4000); });

const toBrowser = browser.stdio[3], fromBrowser = browser.stdio[4];
let nextId = 1, buffer = '';
const pending = new Map(), listeners = [];
fromBrowser.on('data', (chunk) => {
  buffer += chunk.toString('utf8');
  let end;
  while ((end = buffer.indexOf('\0')) >= 0) {
    const message = JSON.parse(buffer.slice(0, end));
    buffer = buffer.slice(end + 1);
    if (message.id && pending.has(message.id)) {
      const { resolve, reject } = pending.get(message.id);
      pending.delete(message.id);
      message.error ? reject(new Error(JSON.stringify(message.error))) : resolve(message.result);
    } else {
      for (const l of [...listeners]) l(message);
    }
  }
});
function send(method, params = {}, sessionId = undefined) {
  const id = nextId++;
  toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
  return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
}
function once(method, sessionId) {
  return new Promise((resolve) => {
    const l = (m) => {
      if (m.method !== method || m.sessionId !== sessionId) return;
      listeners.splice(listeners.indexOf(l), 1);
      resolve(m.params);
    };
    listeners.push(l);
  });
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function main() {
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId: s } = await send('Target.attachToTarget', { targetId, flatten: true });
  const page = (method, params) => send(method, params, s);
  const evaluate = async (expression) => {
    const r = await page('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error('page script failed: ' + JSON.stringify(r.exceptionDetails));
    return r.result.value;
  };
  const navigate = async (action) => { const loaded = once('Page.loadEventFired', s); await action(); await loaded; };
  const waitFor = async (expression, what) => {
    for (let i = 0; i < 200; i++) { const v = await evaluate(expression); if (v) return v; await sleep(50); }
    throw new Error('timed out waiting for ' + what);
  };
  const screenshot = async (name) => {
    const { data } = await page('Page.captureScreenshot', { format: 'png', captureBeyondViewport: true });
    writeFileSync(join(outDir, name), Buffer.from(data, 'base64'));
  };

  await page('Page.enable');
  await page('Runtime.enable');
  await page('Emulation.setDeviceMetricsOverride', { width: 1400, height: 1700, deviceScaleFactor: 1, mobile: false });
  await navigate(() => page('Page.navigate', { url: base + '/' }));
  const loginShown = await evaluate("!!document.getElementById('token')");
  await evaluate(`document.getElementById('token').value = ${JSON.stringify(token)}`);
  await navigate(() => evaluate("document.getElementById('login').click()"));
  const seen = await evaluate(`({
    activityBars: document.querySelectorAll('#chart-activity rect.bar').length,
    typeBars: document.querySelectorAll('#chart-types rect.bar').length,
    funnelBars: document.querySelectorAll('#chart-funnel rect.bar').length,
    logs: document.querySelectorAll('#logs tr.log').length,
    configs: document.querySelectorAll('form.config').length })`);
  await screenshot('dashboard.png');

  const edit = async (tankSpeed) => {
    await evaluate(`(() => { const t = document.getElementById('config-main');
      const c = JSON.parse(t.value); c.TankSpeed = ${tankSpeed}; t.value = JSON.stringify(c, null, 2);
      document.getElementById('result-main').textContent = '';
      document.getElementById('save-main').click(); })()`);
    return waitFor("(() => { const t = document.getElementById('result-main').textContent;" +
                   " return /^(Saved|Refused)/.test(t) ? t : ''; })()", 'the editor\'s answer');
  };
  const saved = await edit(Number(speed));
  const refused = await edit(-3);
  await evaluate("document.getElementById('configs').scrollIntoView()");
  await screenshot('editor-refused.png');
  console.log(JSON.stringify({ loginShown, ...seen, saved, refused }));
}

// Ends the browser, then the script.
function finish(code) {
  browser.once('exit', () => process.exit(code));
  browser.kill('SIGKILL');
}
const timer = setTimeout(() => {
  console.error('the browser test timed out; chromium said: ' + browserLog);
  finish(3);
}, 60000);
main().then(() => { clearTimeout(timer); finish(0); },
  (e) => { console.error(String(e.stack || e) + '\nchromium said: ' + browserLog); finish(2); });
