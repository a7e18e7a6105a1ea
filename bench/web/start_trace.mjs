// Where a start of the site goes, from Chromium's own trace: a first visit in a fresh profile
// and then a warm one, each traced from navigation until the window takes input, with the
// network, parsing, scripts, the module's compile and the rendering steps in ms since navigation.
//   node start_trace.mjs SITE_DIR [VISITS] [TRACE_DIR]   VISITS fresh profiles (5), traces kept
//                                                        as JSON in TRACE_DIR
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import {launch} from '../../tests/web/chromium.mjs';
import {values} from '../../tests/web/values.mjs';

import {quantile} from './stats.mjs';

const siteDir = path.resolve(process.argv[2] ?? 'site');
const visits = Number(process.argv[3] ?? 5);
const traceDir = process.argv[4];

const headers = {
    'Content-Security-Policy': values.TORVANE_CONTENT_SECURITY_POLICY,
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
};
const contentTypes = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.css': 'text/css', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, 'http://x').pathname).slice(1);
    if (name === '' || name.endsWith('/'))
        name += 'index.html';
    const file = path.join(siteDir, name);
    if (!file.startsWith(siteDir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
        response.writeHead(404, headers).end();
        return;
    }
    response.writeHead(200, {...headers,
        'Content-Type': contentTypes[path.extname(name)] ?? 'application/octet-stream'});
    response.end(fs.readFileSync(file));
});
await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}/`;

// The later of the first contentful paint and the focus's arrival in the statement, as the
// benchmark takes it.
function watchForReadiness() {
    window.torvaneBenchReady = new Promise(resolve => {
        let focusedAt, paintedAt;
        const settle = () => focusedAt !== undefined && paintedAt !== undefined &&
            resolve(Math.max(focusedAt, paintedAt));
        const poll = () => {
            if (focusedAt === undefined && document.activeElement?.tagName === 'TEXTAREA') {
                focusedAt = performance.now();
                settle();
            }
            if (focusedAt === undefined)
                requestAnimationFrame(poll);
        };
        requestAnimationFrame(poll);
        new PerformanceObserver(entries => {
            const paint = entries.getEntriesByName('first-contentful-paint')[0];
            if (paint && paintedAt === undefined) {
                paintedAt = paint.startTime;
                settle();
            }
        }).observe({type: 'paint', buffered: true});
    });
}

const categories = ['devtools.timeline', 'blink.user_timing', 'loading', 'v8.wasm',
    'disabled-by-default-devtools.timeline'];

// The steps of one traced start in ms since the navigation's start, where the page took them:
// each file asked for and received, each script run, the module compiled and instantiated, the
// document parsed and first painted; and, in ms of the page's main thread, its longest task
// (the one that builds the window) and the module's functions compiled on their first call.
function steps(trace) {
    const events = trace.traceEvents;
    const navigation = events.find(e => e.name === 'navigationStart' &&
        e.args?.data?.documentLoaderURL?.startsWith(origin));
    if (!navigation)
        return {};
    const t0 = navigation.ts;
    const onPage = e => e.pid === navigation.pid && e.tid === navigation.tid && e.ts >= t0;
    const out = {};
    const first = (key, ts) => {
        const time = (ts - t0) / 1000;
        if (out[key] === undefined || time < out[key])
            out[key] = time;
    };
    const add = (key, dur) => (out[key] = (out[key] ?? 0) + dur / 1000);
    const requests = new Map();
    const file = url => new URL(url).pathname.slice(1) || 'index.html';
    let longest = 0;
    for (const e of events) {
        const d = e.args?.data;
        if (e.name === 'ResourceSendRequest' && d?.url?.startsWith(origin)) {
            requests.set(d.requestId, file(d.url));
            first(`asked ${file(d.url)}`, e.ts);
        }
        if (e.name === 'ResourceFinish' && requests.has(d?.requestId))
            first(`received ${requests.get(d.requestId)}`, e.ts);
        if (!onPage(e))
            continue;
        const end = e.ts + (e.dur ?? 0);
        if (e.name === 'EvaluateScript' && d?.url?.startsWith(origin))
            first(`ran ${file(d.url)}`, end);
        if (e.name === 'wasm.FinishStreaming')
            first('module compiled', end);
        if (e.name === 'wasm.SyncInstantiate')
            first('module instantiated', end);
        if (e.name === 'wasm.CompileLazy')
            add('compiled on first call (ms)', e.dur);
        if (e.name === 'RunTask' && e.dur > longest)
            longest = e.dur;
        // The last one: the first may be the empty document's that the navigation replaces.
        if (e.name === 'domContentLoadedEventEnd')
            out['document parsed'] = Math.max(out['document parsed'] ?? 0, (e.ts - t0) / 1000);
        if (e.name === 'firstContentfulPaint')
            first('first contentful paint', e.ts);
    }
    out['longest task (ms)'] = longest / 1000;
    return out;
}

const chromium = await launch();
const gathered = [new Map(), new Map()];
try {
    for (let v = 0; v < visits; ++v) {
        const context = await chromium.browser.createBrowserContext();
        const page = await context.newPage();
        await page.evaluateOnNewDocument(watchForReadiness);
        for (let visit = 0; visit < 2; ++visit) {
            await page.tracing.start({categories});
            await page.goto(origin, {waitUntil: 'load'});
            const ready = await page.evaluate(() => window.torvaneBenchReady);
            const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString());
            if (traceDir) {
                fs.mkdirSync(traceDir, {recursive: true});
                fs.writeFileSync(path.join(traceDir, `start-${v}-${visit ? 'warm' : 'first'}.json`),
                    JSON.stringify(trace));
            }
            const found = {...steps(trace), 'takes input': ready};
            for (const [key, time] of Object.entries(found))
                gathered[visit].set(key, [...(gathered[visit].get(key) ?? []), time]);
        }
        await context.close();
    }
} finally {
    await chromium.close();
    server.close();
}
['first', 'warm'].forEach((name, visit) => {
    console.log(`${name} visit, medians of ${visits}, ms since navigation unless marked:`);
    const rows = [...gathered[visit]].map(([key, times]) => [key, quantile(times, 0.5)])
        .sort((a, b) => a[1] - b[1]);
    for (const [key, time] of rows)
        console.log(`  ${time.toFixed(1).padStart(7)}  ${key}`);
});
