// scripts/serve-web.py, the server of ./build.sh web, asked the requests that try to reach past
// the site: sent as raw bytes, since an HTTP client would tidy the paths first.
import assert from "node:assert/strict";
import {cpSync, mkdtempSync, rmSync, symlinkSync} from "node:fs";
import net from "node:net";
import {tmpdir} from "node:os";
import path from "node:path";
import {after, before, test} from "node:test";

import {serve, siteDir} from "./driver.mjs";

let site;
let server;

before(async () => {
    site = mkdtempSync(path.join(tmpdir(), "torvane-served-"));
    cpSync(siteDir, site, {recursive: true});
    symlinkSync("/etc", path.join(site, "outside"));
    symlinkSync("/etc/passwd", path.join(site, "passwd"));
    symlinkSync("icons/torvane-32.png", path.join(site, "inside.png"));
    server = await serve(site);
});
after(async () => {
    await server?.stop();
    rmSync(site, {recursive: true, force: true});
});

// The status line and body of one request, or "closed" when the server drops the connection.
function ask(target) {
    const {port} = new URL(server.url);
    return new Promise((resolve, reject) => {
        const socket = net.connect(port, "127.0.0.1", () =>
            socket.end(`GET ${target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n`));
        const chunks = [];
        socket.on("data", (chunk) => chunks.push(chunk));
        socket.on("error", reject);
        socket.on("close", () => {
            const text = Buffer.concat(chunks).toString("latin1");
            resolve({status: text ? Number(text.split(" ")[1]) : "closed", text});
        });
    });
}

const requests = [
    {target: "/../../etc/passwd", status: 404},
    {target: "/%2e%2e/%2e%2e/etc/passwd", status: 404},
    {target: "/..%2f..%2fetc%2fpasswd", status: 404},
    {target: "/%5c..%5c..%5cetc%5cpasswd", status: 404},
    {target: "//etc/passwd", status: 404},
    {target: "/%00", status: 400},
    {target: "/index.html%00.png", status: 400},
    {target: "/icons/", status: 404},
    {target: "/outside/passwd", status: 404},
    {target: "/passwd", status: 404},
    {target: "/outside/", status: 404},
];
for (const r of requests) {
    test(`${r.target} is answered ${r.status} and reveals nothing`, async () => {
        const answer = await ask(r.target);
        assert.equal(answer.status, r.status);
        assert.doesNotMatch(answer.text, /root:|Directory listing|torvane-32\.png/);
    });
}

test("the site's own files and links within it are served", async () => {
    for (const target of ["/", "/index.html", "/icons/torvane-32.png", "/inside.png"])
        assert.equal((await ask(target)).status, 200, target);
    const folder = await ask("/icons");
    assert.equal(folder.status, 301);
});
