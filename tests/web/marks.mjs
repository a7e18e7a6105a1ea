// What an engine does not run, each with its reason, in this one place: whole tests, reported as
// skipped with their reason in that engine, and single checks within a test, which the test
// leaves out there (`leftOut`). Everything else runs in every engine.
import {test as nodeTest} from "node:test";

import {engine} from "./engines.mjs";

const noAccessibilityTree =
    "reads Chromium's accessibility tree over CDP; WebDriver has no accessibility tree (the " +
    "live region's texts are checked in every engine by the window's cases)";
const noDrop = "the driver cannot drop data from outside the page (CDP's Input.dispatchDragEvent " +
               "has no WebDriver counterpart), and a page's own drag event is never a real drop";
const noComposition = "the driver has no input-method composition (CDP's Input.imeSetComposition), " +
                      "and Xvfb runs no input method to send one through X";
const noManifest = "asks Chromium's own manifest parser and install check over CDP";
const noDarkMode = "automatic dark mode is Chromium's own (CDP's Emulation.setAutoDarkModeOverride)";

// What only Chromium's driver or Chromium itself offers, left out in both other engines.
const chromiumsOwn = {
    "a drop keeps the first line of what it brings, at the drop point": noDrop,
    "an input method's text keeps what fits: emoji past the limit": noComposition,
    "an input method's text keeps what fits: joined emoji": noComposition,
    "an input method's text keeps what fits: what fits": noComposition,
    "Chromium names every control as the window does": noAccessibilityTree,
    "every press is announced in a polite live region, and the focus stays": noAccessibilityTree,
    "the manifest makes the site installable": noManifest,
    "every text keeps a contrast of at least 4.5 under automatic dark mode": noDarkMode,
};

const marks = {
    firefox: {
        ...chromiumsOwn,
        "two differing copies in two folders of one host both work offline":
            "Firefox's driver cannot clear the HTTP cache, and a load past it (BiDi's cache " +
            "bypass) passes the service worker by as well",
        "paste a NUL": "Firefox's clipboard drops a NUL before any page sees the paste: «1\\u00002» " +
                       "arrives as «12», which the field keeps as a user's paste gives it",
    },
    webkit: {
        ...chromiumsOwn,
        "a control whose events cannot be heard stops the start with a message":
            "needs a script run before the page's own, and WebKitWebDriver has no preload scripts",
        "a script-set start of 3000000 characters is refused":
            "WebKit cuts a field's value at 524,288 characters, so no such start can be set (the " +
            "32,768-character row still runs)",
        "two differing copies in two folders of one host both work offline":
            "WebKitWebDriver cannot clear the HTTP cache, without which the offline reload proves " +
            "nothing of the workers",
        "on a 360 px phone the window scales down to the width, without horizontal scroll":
            "MiniBrowser's window cannot be made narrower than its tool bar (447 px)",
    },
};

// Checks within a test that an engine's own behaviour leaves out, by a short name.
const checks = {
    webkit: {
        "every file once": "WebKit's service worker fetches each file again past the HTTP cache " +
                           "while it keeps the site, so a first visit asks for some twice",
        "sw.js checked as not modified": "WebKit checks sw.js without a conditional request, so " +
                                         "the server's 304 that the check guards against never comes",
        "response headers": "WebKitWebDriver gives no navigation's response",
    },
};

export const markOf = (name) => marks[engine]?.[name];
export const leftOut = (check) => checks[engine]?.[check];

// node:test's test, skipped with its reason where the engine is marked.
export function test(name, ...rest) {
    const reason = markOf(name);
    if (reason) {
        nodeTest(name, {skip: reason}, () => {});
        return;
    }
    nodeTest(name, ...rest);
}
