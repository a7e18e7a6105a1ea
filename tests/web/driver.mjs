// A served copy of the site, the system's Chromium, and the few moves a user makes on the page.
import {spawn, execFileSync} from "node:child_process";
import {readFileSync} from "node:fs";
import path from "node:path";

import {values} from "./values.mjs";

import {engine} from "./engines.mjs";
import {stopChild} from "./processes.mjs";

export {engine, launch} from "./engines.mjs";

const here = path.dirname(new URL(import.meta.url).pathname);
export const source = path.resolve(here, "../..");
export const tree = path.resolve(process.env.TORVANE_WEB_TREE ?? path.join(source, "build-web"));

export const siteDir = path.join(tree, "site");
// The table the page is built from, printed by the module's own layout code; its cases paste
// texts of a mebibyte and more.
export const layout = JSON.parse(
    execFileSync("node", [path.join(tree, "tests/web/layout_table.js")],
                 {encoding: "utf8", maxBuffer: 64 << 20}));
export const control = (id) => layout.controls.find((c) => c.id === id);
export const pixels = (twips) => twips / layout.twipsPerPixel;

export const policy = values.TORVANE_CONTENT_SECURITY_POLICY;

// scripts/serve-web.py on a free port of 127.0.0.1.
export async function serve(dir = siteDir) {
    const server = spawn("python3", [path.join(source, "scripts/serve-web.py"), dir, "0"],
                         {stdio: ["ignore", "pipe", "inherit"]});
    const url = await new Promise((resolve, reject) => {
        server.stdout.once("data", (line) => resolve(String(line).match(/http\S+/)[0]));
        server.once("exit", (code) => reject(new Error(`serve-web.py exited with ${code}`)));
    });
    return {
        url,
        stop: () => stopChild(server),
    };
}

// A page of the site, with every console error, uncaught exception, policy violation and
// request to another origin collected in `problems`. Each page has a browser context of its own
// (its own service worker and caches), which is incognito unless `profile` asks for the
// browser's own profile. `beforeStart` runs in the page before any of its scripts; `ready` is
// what the page shows once it has started.
export async function open(browser, url,
                           {languages = "en-US", width = 484, height = 345, profile = false,
                            beforeStart, ready = "#Text2_2"} = {}) {
    const context = profile ? browser.defaultBrowserContext() : await browser.createBrowserContext();
    const page = await context.newPage();
    const problems = [];
    // WebKitWebDriver tells nothing of the page's console, errors or requests.
    if (engine !== "webkit") {
        page.on("console", (message) => {
            if (message.type() === "error")
                problems.push(`console: ${message.text()}`);
        });
        page.on("pageerror", (error) => problems.push(`exception: ${error.message}`));
        page.on("request", (request) => {
            if (!request.url().startsWith(url) && !request.url().startsWith("data:"))
                problems.push(`request to ${request.url()}`);
        });
        await page.exposeFunction("reportViolation", (text) => problems.push(`policy: ${text}`));
        await page.evaluateOnNewDocument(() => {
            document.addEventListener("securitypolicyviolation",
                                      (e) => window.reportViolation(`${e.violatedDirective} ${e.blockedURI}`));
        });
    }
    if (engine === "firefox")
        withBiDiKeys(page, browser.x);
    let session;
    if (engine === "chromium") {
        session = await page.createCDPSession();
        await session.send("Emulation.setUserAgentOverride",
                           {userAgent: await browser.userAgent(), acceptLanguage: languages});
    } else if (engine === "firefox") {
        await page.evaluateOnNewDocument(setLanguages, languages.split(","));
    }
    await page.setViewport({width, height});
    if (beforeStart)
        await page.evaluateOnNewDocument(beforeStart);
    const response = await page.goto(url, {waitUntil: "load"});
    await page.waitForSelector(ready);
    // The separator is asked at every press, so the languages set once the page runs are heard.
    if (engine === "webkit")
        await page.evaluate(setLanguages, languages.split(","));
    const close = () => (profile ? page.close() : context.close());
    return {page, context, session, response, problems, close};
}

// Puppeteer's key names that WebDriver BiDi does not know: given as WebDriver's own codes. The
// Menu key, which WebDriver has no code for, and F10, whose Shift+F10 from BiDi opens no context
// menu in Firefox, go in as real X input; so does a character beyond the first 65,536, which
// BiDi types as two halves, each an input of its own.
const biDiKeys = {Space: " ", NumpadEnter: "\uE007"};
const biDiXKeys = {ContextMenu: "Menu", F10: "F10"};
const xModifiers = {Control: "ctrl", Shift: "shift", Alt: "alt"};
function withBiDiKeys(page, x) {
    const keyboard = page.keyboard;
    const held = new Set();
    const {down, up, press, type} = {down: keyboard.down.bind(keyboard),
                                     up: keyboard.up.bind(keyboard),
                                     press: keyboard.press.bind(keyboard),
                                     type: keyboard.type.bind(keyboard)};
    keyboard.type = async (text, options) => {
        for (const part of text.split(/([\u{10000}-\u{10FFFF}]+)/u).filter((p) => p)) {
            if (/[\u{10000}-\u{10FFFF}]/u.test(part))
                await x.typeTo(page, part);
            else
                await type(part, options);
        }
    };
    keyboard.down = (key, options) => {
        held.add(key);
        return down(biDiKeys[key] ?? key, options);
    };
    keyboard.up = (key, options) => {
        held.delete(key);
        return up(biDiKeys[key] ?? key, options);
    };
    keyboard.press = async (key, options) => {
        if (!biDiXKeys[key])
            return press(biDiKeys[key] ?? key, options);
        const modifiers = [...held].filter((m) => xModifiers[m]);
        for (const m of modifiers)
            await up(m);
        await x.keyTo(page, [...modifiers.map((m) => xModifiers[m]), biDiXKeys[key]].join("+"));
        for (const m of modifiers)
            await down(m);
    };
}

// The browser's languages as a user's settings would give them.
export function setLanguages(languages) {
    Object.defineProperty(Navigator.prototype, "languages", {configurable: true,
                                                             get: () => languages});
    Object.defineProperty(Navigator.prototype, "language", {configurable: true,
                                                            get: () => languages[0]});
}

// The system clipboard: through the page's own calls in Chromium and Firefox, and as the X
// clipboard of WebKit's display, since WebKit lets a page write to it only on a user's gesture.
export async function writeClipboard(page, text) {
    if (page.x)
        await page.x.setClipboard(text);
    else
        await page.evaluate((t) => navigator.clipboard.writeText(t), text);
}

export const readClipboard = (page) =>
    page.x ? page.x.clipboard() : page.evaluate(() => navigator.clipboard.readText());

// Undo as the user asks for it: Ctrl+Z, or in WebKit, whose MiniBrowser binds no key to undo
// (neither the driver's Ctrl+Z nor X's undoes even typing), the editing command that Safari's
// Ctrl+Z and Cmd+Z run.
export async function undo(page) {
    if (engine === "webkit") {
        await page.evaluate(() => document.execCommand("undo"));
        return;
    }
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyZ");
    await page.keyboard.up("Control");
}

// Lets the page use the clipboard where the browser asks for a permission.
export async function allowClipboard(opened, url) {
    if (engine === "chromium")
        await opened.context.overridePermissions(url, ["clipboard-read", "clipboard-sanitized-write"]);
}

export const fieldValues = (page) =>
    page.$$eval("#Text2_0, #Text2_1, #Text2_2", (fields) =>
        fields.sort((a, b) => a.id.localeCompare(b.id)).map((field) => field.value));

// The lines as the list shows them: innerText keeps only the blanks that are drawn.
export const lines = (page) =>
    page.$$eval("#List1_0 > *", (options) => options.map((option) => option.innerText));

async function selectAllAndDelete(page) {
    await page.keyboard.down("Control");
    await page.keyboard.press("KeyA");
    await page.keyboard.up("Control");
    await page.keyboard.press("Backspace");
}

// Replaces a field's text the way a user does: click, select all, delete, type.
export async function type(page, index, text) {
    await page.click(`#Text2_${index}`);
    await selectAllAndDelete(page);
    await page.keyboard.type(text);
}

export const press = (page, index) => page.click(`#Command1_${index}`);

export const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? "");

export const axeSource = readFileSync(
    path.join(here, "node_modules/axe-core/axe.min.js"), "utf8");
