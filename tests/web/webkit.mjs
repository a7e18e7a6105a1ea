// WebKitGTK's MiniBrowser driven by WebKitWebDriver over plain W3C WebDriver (fetch), behind the
// few calls of puppeteer's page that the browser tests make. What the driver cannot send (keys
// without a WebDriver code, Ctrl+Insert, Shift+F10) goes in as real X input on the engine's own
// display; the clipboard is that display's X clipboard.
import {spawn} from "node:child_process";
import {setTimeout as sleep} from "node:timers/promises";

import {startX, xInput} from "./engines.mjs";
import {freePort} from "./processes.mjs";

const miniBrowser = process.env.MINIBROWSER ??
    "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

// WebDriver's codes for the keys puppeteer names; letters and digits are themselves.
const keyCodes = {
    Control: "\uE009", Shift: "\uE008", Alt: "\uE00A", Meta: "\uE03D", Enter: "\uE007",
    NumpadEnter: "\uE007", Backspace: "\uE003", Tab: "\uE004", Escape: "\uE00C", Space: " ",
    ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
    Home: "\uE011", End: "\uE010", PageUp: "\uE00E", PageDown: "\uE00F", Delete: "\uE017",
    F10: "\uE03A",
};
// The keys that WebKitWebDriver does not send, as xdotool names them.
const xKeys = {ContextMenu: "Menu", Insert: "Insert", F10: "F10"};
const xModifiers = {Control: "ctrl", Shift: "shift", Alt: "alt"};

function keyCode(key) {
    if (keyCodes[key])
        return keyCodes[key];
    const letter = key.match(/^Key([A-Z])$/);
    if (letter)
        return letter[1].toLowerCase();
    const digit = key.match(/^Digit([0-9])$/);
    if (digit)
        return digit[1];
    if ([...key].length === 1)
        return key;
    throw new Error(`no WebDriver code for the key ${key}`);
}

// A function with its arguments as the body of an executeScript call.
const call = (fn, args) => `return (${fn}).apply(null, arguments)`;

class WebKitPage {
    constructor(driver, x, handle) {
        this.driver = driver;
        this.handle = handle;
        this.x = x;
        this.held = new Set();
        this.listeners = {console: [], pageerror: [], request: []};
        const page = this;
        this.keyboard = {
            down: (key) => page.keyDown(key),
            up: (key) => page.keyUp(key),
            press: (key) => page.keyPress(key),
            type: (text) => page.typeText(text),
        };
        this.mouse = {
            click: (x, y, {button = "left"} = {}) => page.pointerClick(x, y, button),
        };
    }

    // Each page is a window of its own, which the driver is switched to first.
    send(method, where, body) {
        return this.driver.inWindow(this.handle, method, where, body);
    }

    // The driver switches to a page's window before each call; X's focus goes there too.
    async bringToFront() {
        await this.x.focus(this).catch(() => undefined);
    }

    on(type, listener) {
        this.listeners[type]?.push(listener);
    }

    async goto(url) {
        await this.send("POST", "url", {url});
        await this.bringToFront();
        return null;
    }

    reload() {
        return this.send("POST", "refresh", {});
    }

    title() {
        return this.send("GET", "title");
    }

    url() {
        return this.send("GET", "url");
    }

    async evaluate(fn, ...args) {
        const script = typeof fn === "string" ? fn : call(fn, args);
        return this.send("POST", "execute/sync", {script, args});
    }

    $eval(selector, fn, ...args) {
        return this.evaluate(`const element = document.querySelector(arguments[0]);
            if (!element) throw new Error("no element " + arguments[0]);
            return (${fn}).apply(null, [element, ...Array.prototype.slice.call(arguments, 1)]);`,
        selector, ...args);
    }

    $$eval(selector, fn, ...args) {
        return this.evaluate(`const elements = [...document.querySelectorAll(arguments[0])];
            return (${fn}).apply(null, [elements, ...Array.prototype.slice.call(arguments, 1)]);`,
        selector, ...args);
    }

    async $(selector) {
        const found = await this.evaluate((s) => Boolean(document.querySelector(s)), selector);
        if (!found)
            return null;
        const page = this;
        return {
            boundingBox: () => page.$eval(selector, (element) => {
                const r = element.getBoundingClientRect();
                return {x: r.x, y: r.y, width: r.width, height: r.height};
            }),
        };
    }

    async waitForFunction(fn, {timeout = 30000} = {}, ...args) {
        const until = Date.now() + timeout;
        for (;;) {
            const result = await this.evaluate(fn, ...args).catch(() => false);
            if (result)
                return result;
            if (Date.now() > until)
                throw new Error(`waited ${timeout} ms for ${fn}`);
            await sleep(50);
        }
    }

    waitForSelector(selector, {timeout = 30000} = {}) {
        return this.waitForFunction((s) => {
            const element = document.querySelector(s);
            return Boolean(element) && element.getClientRects().length > 0;
        }, {timeout}, selector);
    }

    async element(selector) {
        const found = await this.send("POST", "element", {using: "css selector", value: selector});
        return Object.values(found)[0];
    }

    async click(selector, {button = "left"} = {}) {
        const box = await this.$eval(selector, (element) => {
            element.scrollIntoView({block: "nearest"});
            const r = element.getBoundingClientRect();
            return {x: r.x + r.width / 2, y: r.y + r.height / 2};
        });
        await this.pointerClick(box.x, box.y, button);
    }

    async pointerClick(x, y, button) {
        const number = {left: 0, middle: 1, right: 2}[button];
        await this.actions([{type: "pointer", id: "mouse", parameters: {pointerType: "mouse"},
                             actions: [{type: "pointerMove", x: Math.round(x), y: Math.round(y)},
                                       {type: "pointerDown", button: number},
                                       {type: "pointerUp", button: number}]}]);
    }

    focus(selector) {
        return this.$eval(selector, (element) => element.focus());
    }

    actions(actions) {
        return this.send("POST", "actions", {actions});
    }

    keyActions(list) {
        return this.actions([{type: "key", id: "keyboard", actions: list}]);
    }

    async keyDown(key) {
        this.held.add(key);
        if (xModifiers[key])
            await this.keyActions([{type: "keyDown", value: keyCode(key)}]);
    }

    async keyUp(key) {
        this.held.delete(key);
        if (xModifiers[key])
            await this.keyActions([{type: "keyUp", value: keyCode(key)}]);
    }

    async keyPress(key) {
        if (xKeys[key]) {
            // X input knows nothing of the driver's held keys: they are released and named.
            const modifiers = [...this.held].filter((held) => xModifiers[held]);
            await this.keyActions(modifiers.map((m) => ({type: "keyUp", value: keyCode(m)})));
            await this.x.keyTo(this, [...modifiers.map((m) => xModifiers[m]), xKeys[key]].join("+"));
            await this.keyActions(modifiers.map((m) => ({type: "keyDown", value: keyCode(m)})));
            await sleep(100);
            return;
        }
        const code = keyCode(key);
        await this.keyActions([{type: "keyDown", value: code}, {type: "keyUp", value: code}]);
    }

    async typeText(text) {
        const list = [];
        for (const character of text)
            list.push({type: "keyDown", value: character}, {type: "keyUp", value: character});
        await this.keyActions(list);
    }

    async setViewport({width, height}) {
        // The window's size around the page: what the page is short of is added on.
        for (let attempt = 0; attempt < 5; ++attempt) {
            const inner = await this.evaluate(() => [innerWidth, innerHeight]);
            if (inner[0] === width && inner[1] === height)
                return;
            const rect = await this.send("GET", "window/rect");
            // A window not yet shown measures nothing.
            if (!inner[0] || !inner[1] || !rect.width || !rect.height) {
                await sleep(100);
                continue;
            }
            await this.send("POST", "window/rect", {
                width: Math.max(1, Math.round(rect.width + width - inner[0])),
                height: Math.max(1, Math.round(rect.height + height - inner[1]))});
        }
    }

    async screenshot({encoding} = {}) {
        const png = await this.send("GET", "screenshot");
        return encoding === "base64" ? png : Buffer.from(png, "base64");
    }

    async close() {
        await this.driver.closeWindow(this.handle);
    }
}

export async function launchWebKit() {
    const x = await startX();
    const port = await freePort();
    const server = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"],
                         {env: {...process.env, DISPLAY: x.display, GDK_BACKEND: "x11",
                                WEBKIT_DISABLE_COMPOSITING_MODE: "1"},
                          stdio: ["ignore", "ignore", "inherit"]});
    const base = `http://127.0.0.1:${port}`;
    async function request(method, url, body) {
        const response = await fetch(url, {method, headers: {"content-type": "application/json"},
                                           body: body === undefined ? undefined : JSON.stringify(body)});
        const answer = await response.json();
        if (!response.ok)
            throw new Error(`WebDriver ${method} ${url}: ${answer.value?.error} ${answer.value?.message}`);
        return answer.value;
    }
    let session;
    for (let attempt = 0; !session; ++attempt) {
        try {
            session = await request("POST", `${base}/session`, {capabilities: {alwaysMatch: {
                "webkitgtk:browserOptions": {binary: miniBrowser, args: ["--automation"]},
                acceptInsecureCerts: true}}});
        } catch (error) {
            if (attempt > 50)
                throw error;
            await sleep(100);
        }
    }
    const send = (method, where, body) =>
        request(method, `${base}/session/${session.sessionId}/${where}`, body);
    // The session's first window stays open and empty, so that the session outlives its pages.
    const first = await send("GET", "window");
    let current = first;
    // One call at a time: a switch and the call it is for must not be split by another page's.
    let queue = Promise.resolve();
    const serially = (work) => {
        const done = queue.then(work);
        queue = done.catch(() => undefined);
        return done;
    };
    const switchTo = async (handle) => {
        if (current !== handle) {
            await send("POST", "window", {handle});
            current = handle;
        }
    };
    const driver = {
        send,
        inWindow: (handle, method, where, body) => serially(async () => {
            await switchTo(handle);
            return send(method, where, body);
        }),
        newWindow: () => serially(async () => {
            const {handle} = await send("POST", "window/new", {type: "window"});
            return handle;
        }),
        closeWindow: (handle) => serially(async () => {
            await switchTo(handle);
            await send("DELETE", "window");
            await switchTo(first);
        }),
    };
    const input = xInput(x.display);
    const newContext = () => {
        const pages = [];
        return {
            async newPage() {
                const page = new WebKitPage(driver, input, await driver.newWindow());
                pages.push(page);
                return page;
            },
            close: () => Promise.all(pages.splice(0).map((page) => page.close())),
        };
    };
    const shared = newContext();
    const browser = {
        engine: "webkit",
        createBrowserContext: async () => newContext(),
        defaultBrowserContext: () => shared,
        userAgent: () => send("POST", "execute/sync", {script: "return navigator.userAgent",
                                                        args: []}),
    };
    return {
        browser,
        x: input,
        async close() {
            await request("DELETE", `${base}/session/${session.sessionId}`).catch(() => undefined);
            const exited = new Promise((resolve) => server.once("exit", resolve));
            server.kill();
            await exited;
            await x.stop();
        },
    };
}
