// The page's start in each engine: it ends in the window or in words, whatever the network does,
// and the page that holds everything opens from a disk.
import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import http from "node:http";
import path from "node:path";
import {setTimeout as sleep} from "node:timers/promises";
import {after, before} from "node:test";

import {launch, layout, lines, open, policy, press, siteDir, type} from "./driver.mjs";
import {test} from "./marks.mjs";

let browser;

before(async () => {
    browser = await launch();
});
after(async () => {
    await browser?.close();
});

// The site's files, with `spoil(file, request, response)` answering the ones it takes.
async function siteServer(spoil = () => false) {
    const types = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                   ".css": "text/css", ".png": "image/png", ".webmanifest": "application/manifest+json"};
    const held = new Set();
    const server = http.createServer((request, response) => {
        const file = new URL(request.url, "http://host").pathname.replace(/^\/$/, "/index.html");
        if (spoil(file, request, response))
            return;
        try {
            const body = readFileSync(path.join(siteDir, path.normalize(file)));
            response.writeHead(200, {"Content-Type": types[path.extname(file)] ?? "text/plain",
                                     "Cache-Control": "no-cache"});
            response.end(body);
        } catch {
            response.writeHead(404).end();
        }
    });
    server.on("connection", (socket) => {
        held.add(socket);
        socket.on("close", () => held.delete(socket));
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        stop: () => new Promise((resolve) => {
            for (const socket of held)
                socket.destroy();
            server.close(resolve);
        }),
    };
}

// What the page shows once its start is over: the window, or which message.
const outcome = (page) => page.evaluate(() => {
    const shown = (id) => {
        const element = document.getElementById(id);
        return element && !element.hidden && element.getClientRects().length > 0;
    };
    if (document.getElementById("Text2_2"))
        return shown("loading") ? "window under the loading text" : "window";
    for (const id of ["start-failure", "from-disk"])
        if (shown(id))
            return `${id}: ${document.getElementById(id).innerText}`;
    return null;
});

async function settled(page, timeout) {
    const until = Date.now() + timeout;
    for (;;) {
        const shown = await outcome(page).catch(() => null);
        if (shown)
            return shown;
        if (Date.now() > until)
            return "nothing but a white page";
        await sleep(100);
    }
}

async function visit(url, timeout = 15000) {
    const context = await browser.browser.createBrowserContext();
    const page = await context.newPage();
    try {
        // Neither a failed start nor a server that holds the module may hold up the page's load.
        page.goto(url).catch(() => undefined);
        await sleep(300);
        return await settled(page, timeout);
    } finally {
        await context.close();
    }
}

const failure = `start-failure: ${layout.startFailureMessage}`;

const networkFaults = [
    {name: "a connection closed on the module", file: "/torvane.wasm", shown: failure},
    {name: "a connection closed on the glue", file: "/torvane.js", shown: failure},
];
for (const fault of networkFaults) {
    test(`${fault.name} ends in the window or in words, not a white page`, async () => {
        const server = await siteServer((file, request, response) => {
            if (file !== fault.file)
                return false;
            response.socket.destroy();
            return true;
        });
        try {
            assert.equal(await visit(server.url), fault.shown);
        } finally {
            await server.stop();
        }
    });
}

// The start script is part of the page, allowed by its digest. A host that sends an older policy
// as a header refuses it: without its watcher the module still starts, and its window hides the
// loading text.
test("a host whose policy refuses the start script still shows the window", async () => {
    const older = policy.replace(/ 'sha256-[^']*'/, "");
    assert.notEqual(older, policy);
    const server = await siteServer((file, request, response) => {
        if (file !== "/index.html")
            return false;
        response.writeHead(200, {"Content-Type": "text/html", "Content-Security-Policy": older});
        response.end(readFileSync(path.join(siteDir, "index.html")));
        return true;
    });
    try {
        assert.equal(await visit(server.url), "window");
    } finally {
        await server.stop();
    }
});

test("a server that never answers for the module gets the message, after the loading text",
     async () => {
         const server = await siteServer((file) => file === "/torvane.wasm");
         try {
             const context = await browser.browser.createBrowserContext();
             const page = await context.newPage();
             try {
                 page.goto(server.url).catch(() => undefined);
                 await sleep(2000);
                 assert.equal(await page.$eval("#loading", (p) => p.innerText),
                              layout.loadingMessage);
                 assert.equal(await settled(page, 40000), failure);
                 assert.equal(await page.evaluate(() => document.getElementById("loading")), null);
             } finally {
                 await context.close();
             }
         } finally {
             await server.stop();
         }
     });

test("a slow module: the loading text from the start, then the window in its place", async () => {
    const server = await siteServer((file, request, response) => {
        if (file !== "/torvane.wasm")
            return false;
        setTimeout(() => {
            response.writeHead(200, {"Content-Type": "application/wasm"});
            response.end(readFileSync(path.join(siteDir, "torvane.wasm")));
        }, 3000);
        return true;
    });
    try {
        const context = await browser.browser.createBrowserContext();
        const page = await context.newPage();
        try {
            page.goto(server.url).catch(() => undefined);
            await sleep(1500);
            assert.equal(await page.$eval("#loading", (p) => p.innerText), layout.loadingMessage);
            assert.equal(await settled(page, 15000), "window");
            assert.deepEqual(await page.evaluate(() => [
                document.getElementById("loading"),
                document.getElementById("start-failure").hidden]), [null, true]);
        } finally {
            await context.close();
        }
    } finally {
        await server.stop();
    }
});

test("the site's page opened from disk starts or says it needs a web address", async () => {
    const shown = await visit(`file://${siteDir}/index.html`);
    assert.ok(shown === "window" || shown === `from-disk: ${layout.fromDiskMessage}`,
              `shown: ${shown}`);
});

test("Torvane.html opened from disk calculates 100 to 200", async () => {
    const opened = await open(browser.browser, `file://${path.join(siteDir, "Torvane.html")}`);
    try {
        await type(opened.page, 0, "100");
        await type(opened.page, 1, "200");
        await press(opened.page, 0);
        assert.deepEqual(await lines(opened.page),
                         [" 120 =  11* 10 +  10", " 143 =  12* 11 +  11", " 168 =  13* 12 +  12",
                          " 195 =  14* 13 +  13"]);
        assert.deepEqual(opened.problems, []);
    } finally {
        await opened.close();
    }
});
