// The site as a school's web host serves it: copies in folders of one host, a server that
// answers conditional requests as stock servers do (tests/web/static-server.mjs), updates, files
// missing or cut short, and a browser that darkens pages.
import assert from "node:assert/strict";
import {createHash} from "node:crypto";
import {cpSync, mkdtempSync, readFileSync, rmSync, statSync, utimesSync,
        writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import path from "node:path";
import {after, before} from "node:test";
import {setTimeout as sleep} from "node:timers/promises";

import {engine, launch, layout, lines, press, siteDir, type} from "./driver.mjs";
import {leftOut, test} from "./marks.mjs";
import {nginx} from "./nginx.mjs";
import {staticServer} from "./static-server.mjs";

const from100To200 = [" 120 =  11* 10 +  10", " 143 =  12* 11 +  11", " 168 =  13* 12 +  12",
                      " 195 =  14* 13 +  13"];

let chromium;
const roots = [];

before(async () => {
    chromium = await launch();
});
after(async () => {
    await chromium?.close();
    for (const root of roots)
        rmSync(root, {recursive: true, force: true});
});

// A web root with a copy of the site in each of the named folders.
function webRoot(...folders) {
    const root = mkdtempSync(path.join(tmpdir(), "torvane-root-"));
    roots.push(root);
    for (const folder of folders)
        cpSync(siteDir, path.join(root, folder), {recursive: true, preserveTimestamps: true});
    return root;
}

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

// Makes the copy in `dir` another build: one letter of the style sheet's first comment changed,
// and sw.js written for it as the build writes it. Every file keeps its size and time, as two
// builds of one commit do.
function anotherBuild(dir, letter) {
    const sheet = path.join(dir, "style.css");
    const worker = path.join(dir, "sw.js");
    const times = [sheet, worker].map((file) => statSync(file));
    const before = readFileSync(sheet);
    const after = Buffer.from(before.toString("latin1").replace(/^\/\* ./, `/* ${letter}`), "latin1");
    assert.equal(after.length, before.length);
    assert.notDeepEqual(after, before);
    const build = `1.00-${letter.repeat(12)}`;
    const code = readFileSync(worker, "utf8").replace(sha256(before), sha256(after))
                     .replace(/1\.00-[0-9a-f]{12}/, build);
    writeFileSync(sheet, after);
    writeFileSync(worker, code);
    [sheet, worker].forEach((file, k) => utimesSync(file, times[k].atime, times[k].mtime));
    return {build, sheet: after.toString("latin1")};
}

// Serves root through the test's server (with its options) to a browser context of its own; both
// end with the test, whatever it does.
async function served(root, visit, options) {
    const server = await staticServer(root, options);
    const context = await chromium.browser.createBrowserContext();
    try {
        await visit({server, context});
    } finally {
        await context.close();
        await server.stop();
    }
}

async function openPage(context, url) {
    const page = await context.newPage();
    await page.setViewport({width: 484, height: 345});
    await page.goto(url, {waitUntil: "load"});
    return page;
}

const windowWorks = async (page) => {
    await page.waitForSelector("#Text2_2");
    await type(page, 0, "100");
    await type(page, 1, "200");
    await press(page, 0);
    assert.deepEqual(await lines(page), from100To200);
};

// Until the page is its worker's and exactly one cache holds the page, of the given build (or
// of any build).
const keptBuild = (page, build) => page.waitForFunction(async (build) => {
    const holding = [];
    for (const name of await caches.keys())
        if (await (await caches.open(name)).match(location.href))
            holding.push(name);
    return navigator.serviceWorker.controller !== null && holding.length === 1 &&
           (!build || holding[0].endsWith(` ${build}`));
}, {polling: 100, timeout: 15000}, build);

// Opens url and waits until its window stands and, as `kept` tells, its worker keeps it.
async function openKept(context, url, kept = keptBuild) {
    const page = await openPage(context, url);
    await page.waitForSelector("#Text2_2");
    await kept(page);
    return page;
}

// With the server gone, the page reloads from its worker alone and its window still works.
const worksOffline = async (page, server) => {
    await server.stop();
    await page.reload({waitUntil: "load"});
    await windowWorks(page);
};

// The address without the final slash, answered by nginx with its redirect to the folder: kept
// by the browser for use offline only when the redirect says how long it holds (README.txt of
// the archive gives these lines).
const slashRedirect = `location = /torvane {
            add_header Cache-Control "max-age=31536000" always;
            return 301 /torvane/;
        }`;
test("the folder's address without its final slash opens offline too, under nginx", async () => {
    const root = webRoot("torvane");
    assert.ok(readFileSync(path.join(siteDir, "README.txt"), "utf8").includes(
        slashRedirect.replace(/^ {8}/gm, "       ")), "README.txt gives the lines");
    const server = await nginx(root, slashRedirect);
    const context = await chromium.browser.createBrowserContext();
    try {
        const page = await openKept(context, `${server.url}torvane`);
        assert.equal(await page.evaluate(() => location.pathname), "/torvane/");
        // An engine writes its HTTP cache in the background: WebKit under load has lost the
        // redirect now and then when the server went away at once, which no visitor meets.
        await sleep(1000);
        await server.stop();
        await page.goto("about:blank");
        await page.goto(`${server.url}torvane`).catch(() => undefined);
        await windowWorks(page);
    } finally {
        await context.close();
        await server.stop();
    }
});

const servedSheet = (page) => page.evaluate(() => fetch("style.css").then((r) => r.text()));

test("a first visit fetches every file once, and the folder then works offline", async () => {
    const root = webRoot("torvane");
    await served(root, async ({server, context}) => {
        const page = await openKept(context, `${server.url}torvane/`);
        const paths = server.log.map((entry) => entry.path);
        if (!leftOut("every file once"))
            assert.deepEqual(paths.filter((p, k) => paths.indexOf(p) !== k), [], paths.join(" "));

        await worksOffline(page, server);
    });
});

test("two differing copies in two folders of one host both work offline", async () => {
    const root = webRoot("old", "new");
    const {sheet} = anotherBuild(path.join(root, "new"), "N");
    await served(root, async ({server, context}) => {
        const pages = {};
        for (const folder of ["old", "new"]) {
            pages[folder] = await openKept(context, `${server.url}${folder}/`);
        }
        const session = await pages.old.createCDPSession();
        await session.send("Network.clearBrowserCache");
        await server.stop();
        for (const folder of ["old", "new"]) {
            await pages[folder].bringToFront();
            await pages[folder].reload({waitUntil: "load"});
            await windowWorks(pages[folder]);
        }
        assert.equal(await servedSheet(pages.new), sheet);
        assert.notEqual(await servedSheet(pages.old), sheet);
    });
});

test("a new build with the old one's file times and sizes is in use by the second reload",
     async () => {
         const root = webRoot("torvane");
         await served(root, async ({server, context}) => {
             const page = await openKept(context, `${server.url}torvane/`);

             const {build, sheet} = anotherBuild(path.join(root, "torvane"), "U");
             const before = server.log.length;
             await page.reload({waitUntil: "load"});
             await page.waitForSelector("#Text2_2");
             await keptBuild(page, build);
             await page.reload({waitUntil: "load"});
             await windowWorks(page);
             assert.equal(await servedSheet(page), sheet);
             // The server did answer the browser's conditional check of sw.js as "not modified".
             if (!leftOut("sw.js checked as not modified"))
                 assert.ok(server.log.slice(before).some((e) => e.path.endsWith("/sw.js") &&
                                                             e.conditional && e.status === 304),
                       JSON.stringify(server.log.slice(before)));
         });
     });

// Makes the copy in `dir` a build of the earlier kind: its worker (tests/web/earlier-sw.js.in, as
// released) keeps the files in one cache per build, shared by all folders, and takes over at once;
// its page registers the worker and nothing more. Its style sheet differs from this build's.
// That build fetched its start script as a file of its own.
function earlierBuild(dir) {
    const index = path.join(dir, "index.html");
    const page = readFileSync(index, "utf8");
    const [inline, code] = page.match(/<script>([\s\S]*?)<\/script>\n/);
    const silent = code.replace('worker.postMessage("take over");', "{}")
                       .replace('registration.active?.postMessage("check for update");', "");
    assert.equal(silent.split("postMessage").length, 1, "start.js still sends messages");
    writeFileSync(path.join(dir, "start.js"), silent);
    writeFileSync(index, page.replace(inline, () => '<script src="start.js"></script>\n'));
    const sheet = path.join(dir, "style.css");
    writeFileSync(sheet, readFileSync(sheet, "latin1").replace(/^\/\* ./, "/* E"), "latin1");
    const kept = ["./", "index.html", "style.css", "torvane.js", "torvane.wasm",
                  "manifest.webmanifest", "icons/torvane-32.png"];
    const template = readFileSync(new URL("earlier-sw.js.in", import.meta.url), "utf8");
    writeFileSync(path.join(dir, "sw.js"),
                  template.replace("@VERSION@-@DIGEST@", "1.00-eeeeeeeeeeee")
                      .replace("@KEPT_URLS@", kept.map((url) => JSON.stringify(url)).join(", ")));
}

// Until the page is its worker's and the earlier kind's cache holds it.
const keptByEarlierKind = (page) => page.waitForFunction(async () =>
    navigator.serviceWorker.controller !== null &&
    (await caches.match(location.href, {cacheName: "torvane-1.00-eeeeeeeeeeee"})) !== undefined,
    {polling: 100, timeout: 15000});

test("a new build over one of the earlier kind is in use by the second reload, and the other " +
     "folder's copy of the earlier kind still works offline", async () => {
    const root = webRoot("torvane", "other");
    for (const folder of ["torvane", "other"])
        earlierBuild(path.join(root, folder));
    await served(root, async ({server, context}) => {
        const pages = {};
        for (const folder of ["torvane", "other"]) {
            pages[folder] = await openKept(context, `${server.url}${folder}/`, keptByEarlierKind);
        }

        cpSync(siteDir, path.join(root, "torvane"), {recursive: true});
        const build = readFileSync(path.join(siteDir, "sw.js"), "utf8").match(/1\.00-[0-9a-f]{12}/)[0];
        const page = pages.torvane;
        await page.bringToFront();
        await page.reload({waitUntil: "load"});
        await page.waitForSelector("#Text2_2");
        await keptBuild(page, build);
        await page.reload({waitUntil: "load"});
        await windowWorks(page);
        assert.equal(await servedSheet(page), readFileSync(path.join(siteDir, "style.css"), "latin1"));
        // The shared cache keeps only the other folder's files.
        const left = await page.evaluate(async () => {
            const names = (await caches.keys()).filter((name) => name.startsWith("torvane-"));
            const urls = [];
            for (const name of names)
                urls.push(...(await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname));
            return urls.sort();
        });
        assert.ok(left.length > 0 && left.every((url) => url.startsWith("/other/")), left.join(" "));

        await server.stop();
        await pages.other.bringToFront();
        await pages.other.reload({waitUntil: "load"});
        await windowWorks(pages.other);
        assert.match(await servedSheet(pages.other), /^\/\* E/);
    });
});

test("without the manifest the site still works offline", async () => {
    const root = webRoot("torvane");
    rmSync(path.join(root, "torvane/manifest.webmanifest"));
    await served(root, async ({server, context}) => {
        const page = await openKept(context, `${server.url}torvane/`);
        await worksOffline(page, server);
    });
});

test("a module cut short while the worker keeps the site is not kept", async () => {
    const root = webRoot("torvane");
    const whole = readFileSync(path.join(root, "torvane/torvane.wasm"));
    let wasmRequests = 0;
    let cutting = true;
    // A host that lets nothing into the HTTP cache and, after the page's own copy, hands out a
    // half-uploaded module.
    const server = await staticServer(root, {
        answer(request, response) {
            response.setHeader("Cache-Control", "no-store");
            if (!request.url.endsWith("/torvane.wasm") || ++wasmRequests === 1 || !cutting)
                return false;
            response.writeHead(200, {"Content-Type": "application/wasm"});
            response.end(whole.subarray(0, whole.length / 2));
            return true;
        },
    });
    const context = await chromium.browser.createBrowserContext();
    try {
        const page = await openPage(context, `${server.url}torvane/`);
        await page.waitForSelector("#Text2_2");
        // The page's copy, then the worker's from the HTTP cache (empty here) and from the server.
        for (const deadline = Date.now() + 15000; wasmRequests < 3 && Date.now() < deadline;)
            await new Promise((resolve) => setTimeout(resolve, 100));
        assert.equal(wasmRequests, 3);
        await page.waitForFunction(async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            return !registration?.installing;
        }, {polling: 100, timeout: 15000});

        cutting = false;
        await page.reload({waitUntil: "load"});
        await windowWorks(page);
        await keptBuild(page);
        const kept = await page.evaluate(async () => {
            const response = await caches.match("torvane.wasm");
            return (await response.arrayBuffer()).byteLength;
        });
        assert.equal(kept, whole.length);
    } finally {
        await context.close();
        await server.stop();
    }
});

function cutInHalf(dir, name) {
    const file = path.join(dir, name);
    const bytes = readFileSync(file);
    writeFileSync(file, bytes.subarray(0, bytes.length / 2));
}

// Cut where one of its statements ends (here, before the one that instantiates the module), the
// glue still parses and runs, and starts nothing.
function cutBeforeTheModule(dir, name) {
    const file = path.join(dir, name);
    const text = readFileSync(file, "utf8");
    const at = text.search(/var \w+=createWasm\(\);/);
    assert.ok(at > 0, `${name} instantiates no module`);
    writeFileSync(file, text.slice(0, at));
}

const failures = [
    {folder: "wasm-missing", file: "torvane.wasm", spoil: (dir) => rmSync(path.join(dir, "torvane.wasm"))},
    {folder: "js-missing", file: "torvane.js", spoil: (dir) => rmSync(path.join(dir, "torvane.js"))},
    {folder: "wasm-damaged", file: "torvane.wasm", spoil: (dir) => cutInHalf(dir, "torvane.wasm")},
    {folder: "js-damaged", file: "torvane.js", spoil: (dir) => cutInHalf(dir, "torvane.js")},
    {folder: "js-cut-between-statements", file: "torvane.js",
     spoil: (dir) => cutBeforeTheModule(dir, "torvane.js")},
    // Sent as text under nosniff, the glue is refused by the browser.
    {folder: "js-refused", file: "torvane.js", spoil: () => undefined},
];
test("a module that is missing, refused or damaged is fetched afresh once, then the page says so",
     async () => {
         const root = webRoot(...failures.map((c) => c.folder));
         for (const c of failures)
             c.spoil(path.join(root, c.folder));
         const server = await staticServer(root, {
             answer(request, response) {
                 if (request.url !== "/js-refused/torvane.js")
                     return false;
                 response.writeHead(200, {"Content-Type": "text/plain",
                                          "X-Content-Type-Options": "nosniff"});
                 response.end(readFileSync(path.join(root, "js-refused/torvane.js")));
                 return true;
             },
         });
         try {
             for (const c of failures) {
                 const context = await chromium.browser.createBrowserContext();
                 try {
                     const page = await openPage(context, `${server.url}${c.folder}/`);
                     await page.waitForSelector("#start-failure:not([hidden])", {timeout: 10000})
                         .catch((error) => assert.fail(`${c.folder}: ${error.message}`));
                     const shown = await page.$eval("#start-failure", (p) => ({
                         text: p.innerText, visible: p.checkVisibility(),
                         window: document.getElementById("window").childElementCount,
                     }));
                     assert.deepEqual(shown, {text: layout.startFailureMessage, visible: true,
                                              window: 0}, c.folder);
                     await new Promise((resolve) => setTimeout(resolve, 300));
                     const asked = (p) => server.log.filter((e) => e.path === p).length;
                     assert.equal(asked(`/${c.folder}/`), 2, `${c.folder}: loads of the page`);
                     assert.ok(asked(`/${c.folder}/${c.file}`) >= 2, `${c.folder}: ${c.file}`);
                     assert.equal(await page.evaluate(async () =>
                         Boolean(await navigator.serviceWorker.getRegistration())), false, c.folder);
                 } finally {
                     await context.close();
                 }
             }
         } finally {
             await server.stop();
         }
     });

// WCAG's contrast of every text against its background, read from the screenshot's pixels: the
// background is a box's most frequent colour, the text its pixel farthest from it.
function contrasts({png, boxes}) {
    const luminance = ([r, g, b]) => {
        const linear = (c) => (c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const ratio = (a, b) => {
        const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
        return (light + 0.05) / (dark + 0.05);
    };
    return new Promise((resolve) => {
        const image = new Image();
        image.onload = () => {
            const canvas = document.createElement("canvas");
            canvas.width = image.width;
            canvas.height = image.height;
            const context = canvas.getContext("2d");
            context.drawImage(image, 0, 0);
            resolve(boxes.map((box) => {
                const {data} = context.getImageData(box.left, box.top, box.width, box.height);
                const counts = new Map();
                for (let i = 0; i < data.length; i += 4) {
                    const key = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
                    counts.set(key, (counts.get(key) ?? 0) + 1);
                }
                const colour = (key) => [key >> 16, (key >> 8) & 255, key & 255];
                const background = colour([...counts].sort((a, b) => b[1] - a[1])[0][0]);
                const text = Math.max(...[...counts.keys()].map((k) => ratio(colour(k), background)));
                return {id: box.id, contrast: Math.round(text * 100) / 100};
            }));
        };
        image.src = `data:image/png;base64,${png}`;
    });
}

// A phone's browser darkens pages when its system is dark: the page's "only light" then keeps
// the window as it is. (With a light preference Chromium darkens every page, whatever it says.)
for (const dark of [false, true]) {
    test(`every text keeps a contrast of at least 4.5${dark ? " under automatic dark mode" : ""}`,
         async () => {
             await served(siteDir, async ({server, context}) => {
                 const page = await context.newPage();
                 // Light is every engine's own; only Chromium is told so, and to darken.
                 if (engine === "chromium") {
                     const session = await page.createCDPSession();
                     await session.send("Emulation.setEmulatedMedia", {
                         features: [{name: "prefers-color-scheme", value: dark ? "dark" : "light"}]});
                     await session.send("Emulation.setAutoDarkModeOverride", {enabled: dark});
                 }
                 await page.setViewport({width: 484, height: 345});
                 await page.goto(server.url, {waitUntil: "load"});
                 await windowWorks(page);
                 await page.evaluate(() => document.activeElement.blur());
                 // Inside each text's borders, without the statement's scroll bar.
                 const boxes = await page.$$eval(
                     ".control:not([role=listbox]), [role=option]",
                     (elements) => elements.map((e) => {
                         const r = e.getBoundingClientRect();
                         return {id: e.id, left: Math.ceil(r.left + e.clientLeft),
                                 top: Math.ceil(r.top + e.clientTop), width: e.clientWidth,
                                 height: Math.min(e.clientHeight, 345 - Math.ceil(r.top + e.clientTop))};
                     }));
                 assert.equal(boxes.length, layout.controls.length - 1 + from100To200.length);
                 const png = await page.screenshot({encoding: "base64"});
                 const blank = await context.newPage();
                 const measured = await blank.evaluate(contrasts, {png, boxes});
                 const low = measured.filter((m) => !(m.contrast >= 4.5));
                 assert.deepEqual(low, [], JSON.stringify(measured));
             });
         });
}
