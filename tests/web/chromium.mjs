// The system's Chromium, headless, with a profile of its own that is removed on close: started
// the same way for the browser tests and for the benchmarks.
import {mkdtempSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

export async function launch() {
    const profile = mkdtempSync(path.join(tmpdir(), "torvane-chromium-"));
    const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--lang=en-US"];
    if (process.getuid?.() === 0)
        args.push("--no-sandbox");
    const browser = await puppeteer.launch({
        executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
        headless: true,
        userDataDir: profile,
        args,
        // Scroll bars are shown, as a user sees them.
        ignoreDefaultArgs: ["--hide-scrollbars"],
        // Service workers run as in a user's browser, not held for a debugger at their start.
        targetFilter: (target) => target.type() !== "service_worker",
    });
    return {
        browser,
        async close() {
            await browser.close();
            rmSync(profile, {recursive: true, force: true});
        },
    };
}
