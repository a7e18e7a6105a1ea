// The three browser engines a school device runs, all from Debian: Chromium and Firefox ESR
// through puppeteer-core (Firefox over WebDriver BiDi), and WebKitGTK's MiniBrowser through
// WebKitWebDriver (tests/web/webkit.mjs). TORVANE_ENGINE picks one: chromium (the default),
// firefox or webkit. Firefox and WebKit run in a window on an X server of their own, so that
// real X input (xdotool) and the X clipboard (xclip) reach them and no one else.
import {execFileSync, spawn} from "node:child_process";
import {mkdtempSync, readFileSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

import {launch as launchChromium} from "./chromium.mjs";
import {stopChild} from "./processes.mjs";

export const engine = process.env.TORVANE_ENGINE ?? "chromium";
if (!["chromium", "firefox", "webkit"].includes(engine))
    throw new Error(`TORVANE_ENGINE is ${engine}, not chromium, firefox or webkit`);

// The X server that ctest started for this test (TORVANE_DISPLAY_FIXTURE, the folder of
// scripts/display-fixture.sh), or else Xvfb on a display number it picks itself (-displayfd),
// stopped with the browser.
export async function startX() {
    const fixture = process.env.TORVANE_DISPLAY_FIXTURE;
    if (fixture) {
        const environment = readFileSync(path.join(fixture, "environment"), "utf8");
        const display = environment.match(/^DISPLAY=(\S+)$/m)?.[1];
        if (!display)
            throw new Error(`no DISPLAY in ${fixture}/environment: ${environment}`);
        return {display, stop: async () => undefined};
    }
    const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
                                  "tcp", "-noreset"], {stdio: ["ignore", "ignore", "ignore", "pipe"]});
    const display = await new Promise((resolve, reject) => {
        let text = "";
        server.stdio[3].on("data", (chunk) => {
            text += chunk;
            if (text.includes("\n"))
                resolve(`:${text.trim()}`);
        });
        server.once("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
    });
    return {
        display,
        stop: () => stopChild(server),
    };
}

let keyCount = 0;

// Real X input and the X clipboard on one engine's display.
export function xInput(display) {
    const env = {...process.env, DISPLAY: display};
    const run = (command, args, input) =>
        execFileSync(command, args, {env, input, encoding: "utf8", timeout: 10000,
                                     maxBuffer: 64 << 20, stdio: ["pipe", "pipe", "inherit"]});
    return {
        display,
        // xdotool's key names ("ctrl+Insert", "shift+F10", "Menu") sent to the window that shows
        // `page`, found by a title of its own for a moment.
        async keyTo(page, chord) {
            await this.focus(page);
            run("xdotool", ["key", "--clearmodifiers", chord]);
        },
        // Gives the X focus to the window that shows `page`: without a window manager no
        // window is active, and an inactive window's page matches no :focus.
        async focus(page) {
            const token = `torvane-window-${process.pid}-${++keyCount}`;
            const title = await page.evaluate((t) => {
                const before = document.title;
                document.title = t;
                return before;
            }, token);
            try {
                run("xdotool", ["search", "--sync", "--name", token, "windowfocus", "--sync"]);
            } finally {
                // A page still starting may set its own title meanwhile, which stays.
                await page.evaluate((t, before) => {
                    if (document.title === t)
                        document.title = before;
                }, token, title);
            }
        },
        // Text typed on X's keyboard into the window that shows `page`.
        async typeTo(page, text) {
            await this.focus(page);
            run("xdotool", ["type", "--delay", "30", text]);
        },
        // xclip stays behind to hold the text, so its output is not waited for. It takes the
        // clipboard only once that part runs: until then a paste still gets the text before,
        // which once made "short paste" paste the mebibyte of the row before it.
        async setClipboard(text) {
            execFileSync("xclip", ["-selection", "clipboard", "-i"],
                         {env, input: text, stdio: ["pipe", "ignore", "ignore"]});
            for (let tries = 0; this.clipboard() !== text; ++tries) {
                if (tries === 100)
                    throw new Error("xclip did not take the clipboard in 5 s");
                await new Promise((resolve) => setTimeout(resolve, 50));
            }
        },
        clipboard: () => {
            try {
                return run("xclip", ["-selection", "clipboard", "-o"]);
            } catch {
                return "";
            }
        },
    };
}

async function launchFirefox() {
    const x = await startX();
    const profile = mkdtempSync(path.join(tmpdir(), "torvane-firefox-"));
    let browser;
    try {
        browser = await puppeteer.launch({
            browser: "firefox",
            executablePath: process.env.FIREFOX ?? "/usr/bin/firefox-esr",
            headless: false,
            userDataDir: profile,
            env: {...process.env, DISPLAY: x.display, MOZ_ENABLE_WAYLAND: "0"},
            extraPrefsFirefox: {
                // The page's own clipboard calls, as a user's click or key would allow them.
                "dom.events.testing.asyncClipboard": true,
                "dom.events.asyncClipboard.readText": true,
                "intl.accept_languages": "en-US",
                "browser.shell.checkDefaultBrowser": false,
                // Service workers also on this machine's own plain http address.
                "dom.serviceWorkers.testing.enabled": true,
                "print.always_print_silent": true,
            },
        });
    } catch (error) {
        await x.stop();
        throw error;
    }
    // The display's input goes with the browser to whoever opens its pages.
    browser.x = xInput(x.display);
    return {
        browser,
        x: browser.x,
        async close() {
            await browser.close();
            await x.stop();
            rmSync(profile, {recursive: true, force: true});
        },
    };
}

export async function launch() {
    if (engine === "chromium")
        return launchChromium();
    if (engine === "firefox")
        return launchFirefox();
    const {launchWebKit} = await import("./webkit.mjs");
    return launchWebKit();
}
