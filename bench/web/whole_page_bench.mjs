// Torvane.html, the page with everything in it opened from disk, against the served site, in
// headless Chromium, printed as ratios measured side by side in this one run:
//   node whole_page_bench.mjs SITE_DIR [PAIRS]
// - the bytes each needs for a first start, as files and gzip -9;
// - from navigation until the window stands, alternating, each load in a fresh browser context.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {launch} from '../../tests/web/chromium.mjs';
import {staticServer} from '../../tests/web/static-server.mjs';

import {quantile} from './stats.mjs';

const siteDir = path.resolve(process.argv[2] ?? 'site');
const pairs = Number(process.argv[3] ?? 20);

const spread = (values, digits = 1) => `median ${quantile(values, 0.5).toFixed(digits)}, IQR ` +
    `${quantile(values, 0.25).toFixed(digits)}–${quantile(values, 0.75).toFixed(digits)}`;

const served = ['index.html', 'style.css', 'torvane.js', 'torvane.wasm'];
const sizes = (files) => files.reduce((sum, file) => {
    const bytes = fs.readFileSync(path.join(siteDir, file));
    return {raw: sum.raw + bytes.length, gzip: sum.gzip + zlib.gzipSync(bytes, {level: 9}).length};
}, {raw: 0, gzip: 0});
const whole = sizes(['Torvane.html']);
const site = sizes(served);
console.log(`Torvane.html: ${whole.raw} B, gzip ${whole.gzip} B; the served start ` +
            `(${served.join(', ')}): ${site.raw} B, gzip ${site.gzip} B; ratio ` +
            `${(whole.raw / site.raw).toFixed(2)}, gzip ${(whole.gzip / site.gzip).toFixed(2)}`);

// The moment the window's last field stands, by the page's own clock from its navigation.
function watchForWindow() {
    new MutationObserver((records, observer) => {
        if (document.getElementById('Text2_2')) {
            window.windowStood = performance.now();
            observer.disconnect();
        }
    }).observe(document, {childList: true, subtree: true});
}

const chromium = await launch();
const server = await staticServer(siteDir);
async function startUp(url) {
    const context = await chromium.browser.createBrowserContext();
    try {
        const page = await context.newPage();
        await page.evaluateOnNewDocument(watchForWindow);
        await page.goto(url, {waitUntil: 'load'});
        await page.waitForSelector('#Text2_2');
        return await page.evaluate(() => window.windowStood);
    } catch (error) {
        throw new Error(`${url}: ${error.message}`);
    } finally {
        await context.close();
    }
}
try {
    const fromDisk = [];
    const fromServer = [];
    const ratios = [];
    await startUp(server.url);
    for (let pair = 0; pair < pairs; ++pair) {
        const [a, b] = pair % 2 ? [server.url, `file://${siteDir}/Torvane.html`]
                                : [`file://${siteDir}/Torvane.html`, server.url];
        const first = await startUp(a);
        const second = await startUp(b);
        const [disk, web] = pair % 2 ? [second, first] : [first, second];
        fromDisk.push(disk);
        fromServer.push(web);
        ratios.push(disk / web);
    }
    console.log(`Start until the window stands, ${pairs} pairs, ms: Torvane.html from disk ` +
                `${spread(fromDisk)}; the served page from 127.0.0.1 ${spread(fromServer)}; ` +
                `ratio ${spread(ratios, 2)}`);
} finally {
    await server.stop();
    await chromium.close();
}
