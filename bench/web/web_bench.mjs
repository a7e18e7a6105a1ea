// The browser window's benchmarks in headless Chromium, printed as ratios measured side by side
// in this one run:
//   node web_bench.mjs SITE_DIR [PAIRS] [PRESSES]   PAIRS of start-ups (20), PRESSES presses (200)
// - what a first visit downloads over the wire, headers included, until its service worker has
//   kept the site, from a stock-like static server with and without gzip; and every file, gzip -9;
// - from navigation until the window takes input, against a static copy of the same window
//   without the module, alternating, each load in a fresh profile and then once more warm;
// - a press of «Изчисли» over 1 to 5000 against 69 plain DOM insertions of the same lines.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

// Chromium as the browser tests start it, on their own puppeteer-core (tests/web/package.json).
import {launch} from '../../tests/web/chromium.mjs';
import {staticServer} from '../../tests/web/static-server.mjs';
import {values} from '../../tests/web/values.mjs';

import {quantile} from './stats.mjs';

const siteDir = path.resolve(process.argv[2] ?? 'site');
const pairs = Number(process.argv[3] ?? 20);
const pressSamples = Number(process.argv[4] ?? 200);

// The policy the site is served with, so that the benchmark runs under a visitor's limits; and
// cross-origin isolation, without which Chromium coarsens its clocks to 0.1 ms and its paint times
// to 4 ms.
const headers = {
    'Content-Security-Policy': values.TORVANE_CONTENT_SECURITY_POLICY,
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
};
const contentTypes = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
    '.wasm': 'application/wasm', '.css': 'text/css', '.json': 'application/json',
    '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml',
    '.ico': 'image/x-icon',
};

function spread(values, digits = 2) {
    const f = v => v.toFixed(digits);
    return `median ${f(quantile(values, 0.5))}, IQR ${f(quantile(values, 0.25))}–` +
        `${f(quantile(values, 0.75))}, min–max ${f(Math.min(...values))}–${f(Math.max(...values))}`;
}

// Serves the site and the static yardstick from memory on a free loopback port, and logs every
// path asked for.
function serve(files) {
    const requested = new Set();
    const server = http.createServer((request, response) => {
        let name = decodeURIComponent(new URL(request.url, 'http://x').pathname).slice(1);
        if (name === '' || name.endsWith('/'))
            name += 'index.html';
        requested.add(name);
        const body = files.get(name);
        if (body === undefined) {
            response.writeHead(404, headers).end();
            return;
        }
        response.writeHead(200, {
            ...headers,
            'Content-Type': contentTypes[path.extname(name)] ?? 'application/octet-stream',
        });
        response.end(body);
    });
    return new Promise(resolve => server.listen(0, '127.0.0.1', () =>
        resolve({server, requested, origin: `http://127.0.0.1:${server.address().port}/`})));
}

function readSite(dir, prefix = '', files = new Map()) {
    for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
        const full = path.join(dir, entry.name);
        if (entry.isDirectory())
            readSite(full, `${prefix}${entry.name}/`, files);
        else
            files.set(prefix + entry.name, fs.readFileSync(full));
    }
    return files;
}

// Installed before any page script: resolves with the time since navigation when the window
// takes input, shown and with the focus in the statement (the last step of building it): the
// later of the first contentful paint and the focus's arrival there.
function watchForReadiness() {
    window.torvaneBenchReady = new Promise(resolve => {
        let focusedAt, paintedAt;
        const settle = () => {
            if (focusedAt !== undefined && paintedAt !== undefined)
                resolve(Math.max(focusedAt, paintedAt));
        };
        const checkFocus = () => {
            const focused = document.activeElement;
            if (focusedAt === undefined && focused && focused.tagName === 'TEXTAREA') {
                focusedAt = performance.now();
                settle();
            }
            return focusedAt !== undefined;
        };
        document.addEventListener('focusin', checkFocus, true);
        // A page without the system focus moves its focus without focus events.
        const poll = () => checkFocus() || requestAnimationFrame(poll);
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

// The window as the module built it, frozen into plain HTML: no script and nothing that fetches
// one early, the inline positions moved into a style sheet (the policy forbids style
// attributes), the focus in the statement.
function snapshotWindow() {
    const originals = [...document.documentElement.querySelectorAll('*')];
    const copy = document.documentElement.cloneNode(true);
    const copies = [...copy.querySelectorAll('*')];
    let css = '';
    copies.forEach((element, k) => {
        const original = originals[k];
        if (original === document.activeElement)
            element.setAttribute('autofocus', '');
        if (element.tagName === 'TEXTAREA')
            element.textContent = original.value;
        if (element.hasAttribute('style')) {
            if (!element.id)
                element.id = `static-${k}`;
            css += `#${element.id} { ${element.getAttribute('style')} }\n`;
            element.removeAttribute('style');
        }
    });
    copy.querySelectorAll('script, link[rel="manifest"], link[rel="preload"]')
        .forEach(element => element.remove());
    const sheet = document.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.href = 'static.css';
    copy.querySelector('head').append(sheet);
    return {html: `<!DOCTYPE html>\n${copy.outerHTML}`, css};
}

// In the page, once it takes input: when each step of its start ended, in ms since navigation
// (the service worker's start, the page's own response, the module's glue and the module itself,
// the document parsed), where the page took that step.
function startPhases() {
    const navigation = performance.getEntriesByType('navigation')[0];
    const fetched = name => performance.getEntriesByType('resource')
        .find(entry => new URL(entry.name).pathname.endsWith('/' + name))?.responseEnd;
    const phases = {
        'worker started': navigation.workerStart || undefined,
        'page received': navigation.responseEnd,
        'glue received': fetched('torvane.js'),
        'module received': fetched('torvane.wasm'),
        'document parsed': navigation.domContentLoadedEventEnd,
    };
    return Object.fromEntries(Object.entries(phases).filter(([, time]) => time !== undefined));
}

// The times until the window takes input of a first and a warm visit in a fresh profile, and
// the phases of each.
async function loadTimes(browser, url) {
    const context = await browser.createBrowserContext();
    try {
        const page = await context.newPage();
        await page.evaluateOnNewDocument(watchForReadiness);
        const times = [], phases = [];
        for (let visit = 0; visit < 2; ++visit) {
            await page.goto(url, {waitUntil: 'load'});
            times.push(await page.evaluate(() => window.torvaneBenchReady));
            phases.push(await page.evaluate(startPhases));
        }
        return {times, phases};
    } finally {
        await context.close();
    }
}

// In the page: presses and plain insertions of the lines a press shows, alternating, each timed
// alone from a laid-out page, as script and until the lines are laid out too.
function measurePresses({samples}) {
    const field = text =>
        [...document.querySelectorAll('label')].find(l => l.textContent.trim() === text).control;
    const button = [...document.querySelectorAll('button')]
        .find(b => b.textContent.trim() === 'Изчисли');
    const total = field('Общо:');
    button.click();
    const list = document.querySelector('[aria-label="Резултати"]');
    const lines = [...list.children].map(line => ({id: line.id, text: line.textContent}));
    if (lines.length !== 69 || total.value !== '69')
        throw new Error(`a press over 1 to 5000 showed ${lines.length} lines, total ${total.value}`);
    const template = list.firstElementChild.cloneNode(false);
    const press = () => button.click();
    const insertPlainly = () => {
        list.replaceChildren();
        for (const {id, text} of lines) {
            const line = template.cloneNode(false);
            line.id = id;
            line.textContent = text;
            list.append(line);
        }
    };
    const measure = (action, times) => {
        list.getBoundingClientRect();
        const start = performance.now();
        action();
        const scripted = performance.now();
        list.getBoundingClientRect();
        times.script.push(scripted - start);
        times.laidOut.push(performance.now() - start);
    };
    const presses = {script: [], laidOut: []}, plain = {script: [], laidOut: []};
    for (let k = 0; k < 10; ++k) {
        measure(press, {script: [], laidOut: []});
        measure(insertPlainly, {script: [], laidOut: []});
    }
    for (let s = 0; s < samples; ++s) {
        if (s % 2 === 0) {
            measure(press, presses);
            measure(insertPlainly, plain);
        } else {
            measure(insertPlainly, plain);
            measure(press, presses);
        }
    }
    return {presses, plain, isolated: crossOriginIsolated};
}

const files = readSite(siteDir);
const {server, requested, origin} = await serve(files);
const chromium = await launch();
const {browser} = chromium;
try {
    console.log(`Chromium ${await browser.version()}, ${os.cpus().length} cores, ${pairs} pairs`);

    // A first visit in a fresh profile, until the service worker has cached what it keeps.
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(watchForReadiness);
    await page.goto(origin, {waitUntil: 'load'});
    await page.evaluate(() => window.torvaneBenchReady);
    const worker = await page.evaluate(() => 'serviceWorker' in navigator &&
        navigator.serviceWorker.getRegistration().then(r => r !== undefined &&
            navigator.serviceWorker.ready.then(() => true)));
    await new Promise(resolve => setTimeout(resolve, 500));
    // Every file of the site: what the first visit fetched, and the rest, which installing the
    // site as an app fetches (the manifest's icons).
    const gzipped = name => execFileSync('gzip', ['-9', '-n', '-c'], {input: files.get(name)}).length;
    const totals = {firstVisit: 0, site: 0};
    console.log(`\nThe site, gzip -9 (* fetched by a first visit${worker ? ', its service worker' +
        ' included' : ''}):`);
    for (const name of [...files.keys()].sort()) {
        const size = gzipped(name);
        const fetched = requested.has(name);
        totals.site += size;
        totals.firstVisit += fetched ? size : 0;
        console.log(`  ${fetched ? '*' : ' '} ${name.padEnd(30)} ${String(files.get(name).length)
            .padStart(7)} B ${String(size).padStart(7)} B`);
    }
    // The whole site also holds what a visit does not fetch: Torvane.html (the page with
    // everything in it, for a disk), the icons of an installed app and the texts. What a visit
    // costs is the first visit over the wire, below.
    for (const [name, total] of [['first visit', totals.firstVisit], ['whole site', totals.site]])
        console.log(`  ${name}: ${(total / 1000).toFixed(1)} KB`);

    for (const compress of [false, true]) {
        const wire = await staticServer(siteDir, {compress});
        const visit = await browser.createBrowserContext();
        try {
            const visitor = await visit.newPage();
            await visitor.goto(wire.url, {waitUntil: 'load'});
            await visitor.waitForFunction(async () => navigator.serviceWorker.controller !== null &&
                (await caches.keys()).length === 1, {polling: 100});
            await new Promise(resolve => setTimeout(resolve, 500));
            const fetches = wire.log.length, files = new Set(wire.log.map(e => e.path)).size;
            console.log(`  first visit over the wire, ${compress ? 'gzip -9' : 'uncompressed'}: ` +
                `${(wire.bytesSent() / 1000).toFixed(1)} KB in ${fetches} responses for ${files} files`);
        } finally {
            await visit.close();
            await wire.stop();
        }
    }

    const snapshot = await page.evaluate(snapshotWindow);
    files.set('static.html', Buffer.from(snapshot.html));
    files.set('static.css', Buffer.from(snapshot.css));

    console.log(`\nPresses of «Изчисли» over 1 to 5000 against 69 plain insertions of its lines` +
        ` (${pressSamples} of each, alternating):`);
    await page.type('#' + await page.evaluate(() => [...document.querySelectorAll('label')]
        .find(l => l.textContent.trim() === 'Начало:').htmlFor), '1');
    await page.type('#' + await page.evaluate(() => [...document.querySelectorAll('label')]
        .find(l => l.textContent.trim() === 'Край:').htmlFor), '5000');
    const {presses, plain, isolated} = await page.evaluate(measurePresses, {samples: pressSamples});
    if (!isolated)
        console.log('  (the page is not cross-origin isolated: its clock is coarse)');
    for (const [name, key] of [['until laid out', 'laidOut'], ['script alone', 'script']]) {
        const ratios = presses[key].map((p, k) => p / plain[key][k]);
        const µs = values => (quantile(values, 0.5) * 1000).toFixed(0);
        console.log(`  ${name}: press ${µs(presses[key])} µs, plain ${µs(plain[key])} µs;` +
            ` ratio ${spread(ratios)}`);
    }
    await context.close();

    console.log('\nFrom navigation until the window takes input, against the same window as static' +
        ' HTML without the module:');
    const module = [[], []], yardstick = [[], []];
    const phases = new Map([[module, [[], []]], [yardstick, [[], []]]]);
    await loadTimes(browser, origin);
    await loadTimes(browser, origin + 'static.html');
    for (let pair = 0; pair < pairs; ++pair) {
        const order = pair % 2 === 0 ? [module, yardstick] : [yardstick, module];
        for (const times of order) {
            const visits = await loadTimes(browser, times === module ? origin : origin + 'static.html');
            visits.times.forEach((t, visit) => times[visit].push(t));
            visits.phases.forEach((p, visit) => phases.get(times)[visit].push(p));
        }
    }
    ['first visit', 'warm visit'].forEach((name, visit) => {
        const ratios = module[visit].map((t, k) => t / yardstick[visit][k]);
        console.log(`  ${name}: module ${quantile(module[visit], 0.5).toFixed(1)} ms, static ` +
            `${quantile(yardstick[visit], 0.5).toFixed(1)} ms; ratio ${spread(ratios)}`);
    });
    console.log('\nWhen each step of the start ended, medians in ms since navigation:');
    for (const [times, name] of [[module, 'module'], [yardstick, 'static']]) {
        ['first', 'warm'].forEach((visitName, visit) => {
            const visits = phases.get(times)[visit];
            const steps = [...new Set(visits.flatMap(Object.keys))].map(step => {
                const ended = visits.map(p => p[step]).filter(time => time !== undefined);
                return `${step} ${quantile(ended, 0.5).toFixed(1)}`;
            });
            steps.push(`takes input ${quantile(times[visit], 0.5).toFixed(1)}`);
            console.log(`  ${name}, ${visitName} visit: ${steps.join(', ')}`);
        });
    }
} finally {
    await chromium.close();
    server.close();
}
