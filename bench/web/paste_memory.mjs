// What a paste of 1 MiB and of 100 MB into «Начало:» costs the page in headless Chromium: the
// field's text afterwards, how long the paste took, and the peak memory of the page's renderer
// process (VmHWM) before and after it. Another page puts the text on the clipboard, so that the
// measured renderer holds it only as the paste hands it over.
//   node bench/web/paste_memory.mjs [WEB_TREE]    default: build-web
import {readdirSync, readFileSync} from 'node:fs';

const tree = process.argv[2];
if (tree)
    process.env.TORVANE_WEB_TREE = tree;
const {fieldValues, launch, open, serve} = await import('../../tests/web/driver.mjs');

const statusKiB = (pid, field) =>
    Number(new RegExp(`${field}:\\s*(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
const peakKiB = (pid) => statusKiB(pid, 'VmHWM');

// The renderer of a page: the one whose resident memory grows by the 64 MB that the page fills.
async function rendererOf(page, browserPid) {
    const candidates = renderers(browserPid);
    const before = new Map(candidates.map((pid) => [pid, statusKiB(pid, 'VmRSS')]));
    await page.evaluate(() => {
        window.marker = new Uint8Array(64 << 20).fill(1);
    });
    const grown = candidates.find((pid) => statusKiB(pid, 'VmRSS') - before.get(pid) > 32 << 10);
    await page.evaluate(() => {
        delete window.marker;
    });
    return grown;
}

// The renderer processes under the browser's process, by their command lines.
function renderers(browserPid) {
    const parents = new Map();
    const found = [];
    for (const entry of readdirSync('/proc')) {
        if (!/^\d+$/.test(entry))
            continue;
        try {
            const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
            parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
            if (readFileSync(`/proc/${entry}/cmdline`, 'utf8').includes('--type=renderer'))
                found.push(Number(entry));
        } catch {
            // ended meanwhile
        }
    }
    const under = (pid) => pid === browserPid || (parents.has(pid) && pid > 1 && under(parents.get(pid)));
    return found.filter((pid) => under(parents.get(pid)));
}

const server = await serve();
const chromium = await launch();
try {
    const browserPid = chromium.browser.process().pid;
    const writer = await open(chromium.browser, server.url);
    for (const units of [1 << 20, 100_000_000]) {
        const measured = await open(chromium.browser, server.url);
        const pid = await rendererOf(measured.page, browserPid);
        await writer.page.bringToFront();
        await writer.page.evaluate((n) => navigator.clipboard.writeText('1'.repeat(n)), units);
        await measured.page.bringToFront();
        const before = peakKiB(pid);
        await measured.page.focus('#Text2_0');
        const started = performance.now();
        await measured.page.keyboard.down('Control');
        await measured.page.keyboard.press('KeyV');
        await measured.page.keyboard.up('Control');
        await measured.page.waitForFunction(
            () => document.querySelector('#Text2_0').value !== '', {timeout: 60000});
        const took = performance.now() - started;
        const fields = await fieldValues(measured.page);
        console.log(`paste of ${units} characters: fields ${JSON.stringify(fields)} after ` +
                    `${took.toFixed(0)} ms; renderer peak ${before} KiB before, ${peakKiB(pid)} ` +
                    `KiB after; problems ${JSON.stringify(measured.problems)}`);
        await measured.close();
    }
    await writer.close();
} finally {
    await chromium.close();
    await server.stop();
}
