// The window's cases (tests/cases.h, printed by layout_table.cpp) on the page, as a user drives
// it: each step is run by its action's entry in `steps`, and each expectation is checked against
// the page as its kind's entry in `reads` finds it.
import assert from "node:assert/strict";

import {fieldValues, focusedId, layout, lines, readClipboard, type,
        writeClipboard} from "./driver.mjs";

export const cases = layout.cases;

export const languagesFor = (c) => (c.separator === "comma" ? "bg-BG,bg" : "en-US");

export const pastes = (c) => c.steps.some((step) => step.action === "paste");

const expected = (c, kind) => c.expected.find((expectation) => expectation.kind === kind);

// A case that puts a text on the clipboard, or reads one from it.
export const usesClipboard = (c) => pastes(c) || expected(c, "copied") !== undefined;

const menuItems = (page) => page.$$eval("#List1_0_menu [role=menuitem]", (items) =>
    items.map((item) => ({text: item.textContent,
                          available: item.getAttribute("aria-disabled") !== "true"})));
const menuOpen = (page) => page.$eval("#List1_0_menu", (menu) => !menu.hidden);

// The list's menu by the Menu key, as the case runner opens it.
async function openMenu(page, id) {
    await page.focus(`#${id}`);
    await page.keyboard.press("ContextMenu");
    return menuItems(page);
}

async function placeCaret(page, id, cursor) {
    await page.focus(`#${id}`);
    await page.$eval(`#${id}`, (field, at) => {
        const position = at < 0 ? field.value.length : at;
        field.setSelectionRange(position, position);
    }, cursor);
}

async function withControl(page, key) {
    await page.keyboard.down("Control");
    await page.keyboard.press(key);
    await page.keyboard.up("Control");
}

const steps = {
    type: (page, step) => type(page, Number(step.target.split("_")[1]), step.text),
    async typeAt(page, step) {
        await placeCaret(page, step.target, step.cursor);
        await page.keyboard.type(step.text);
    },
    async erase(page, step) {
        await placeCaret(page, step.target, -1);
        await page.keyboard.press("Backspace");
    },
    async paste(page, step) {
        await writeClipboard(page, step.text);
        await placeCaret(page, step.target, step.cursor);
        await withControl(page, "KeyV");
    },
    press: (page, step) => page.click(`#${step.target}`),
    async enter(page, step) {
        await page.focus(`#${step.target}`);
        await page.keyboard.press("Enter");
    },
    async keypadEnter(page, step) {
        await page.focus(`#${step.target}`);
        await page.keyboard.press("NumpadEnter");
    },
    focus: (page, step) => page.focus(`#${step.target}`),
    async selectLine(page, step) {
        await page.focus(`#${step.target}`);
        await page.keyboard.press("Home");
        for (let down = 0; down < step.cursor; ++down)
            await page.keyboard.press("ArrowDown");
    },
    copyKey: (page, step) => withControl(page, step.text === "Insert" ? "Insert" : "KeyC"),
    // The arrow keys from the first item, then Enter; Escape if the menu is still open.
    async menuItem(page, step) {
        const items = await openMenu(page, step.target);
        const at = items.findIndex((item) => item.text === step.text);
        if (at >= 0) {
            await page.keyboard.press("Home");
            for (let down = 0; down < at; ++down)
                await page.keyboard.press("ArrowDown");
            await page.keyboard.press("Enter");
        }
        if (await menuOpen(page))
            await page.keyboard.press("Escape");
    },
};

// The message the dialog shows, if it is open, closed by Enter on its OK as a user does.
async function takeMessage(page) {
    const message = await page.$eval("#failure", (dialog) =>
        dialog.open ? dialog.querySelector("#failure-message").textContent : null);
    if (message !== null)
        await page.keyboard.press("Enter");
    return message;
}

// Every text the live region was given from now on, also the same one twice: each comes as a
// new node, and as the words a screen reader says, without the no-break space that makes a
// repeated one differ from the one before. A page used again keeps its one observer.
const listenToTheLiveRegion = (page) => page.$eval("[aria-live]", (region) => {
    window.announced = [];
    if (window.liveRegionObserver)
        return;
    window.liveRegionObserver = new MutationObserver((records) => {
        for (const record of records)
            for (const node of record.addedNodes)
                window.announced.push(node.textContent.replace(/\u00a0$/, ""));
    });
    window.liveRegionObserver.observe(region, {childList: true});
});

// What the page shows, as texts, by the kind of expectation; `seen` holds the messages the
// steps showed.
const reads = {
    fields: (page) => fieldValues(page),
    lines: (page) => lines(page),
    messages: (page, seen) => seen.messages,
    announced: (page) => page.evaluate(() => window.announced),
    focused: async (page) => [await focusedId(page)],
    copied: async (page) => [await readClipboard(page)],
    async menu(page) {
        const items = await openMenu(page, "List1_0");
        await page.keyboard.press("Escape");
        return items.map((item) => (item.available ? item.text : `(${item.text})`));
    },
};

export async function runCase(page, c) {
    await listenToTheLiveRegion(page);
    const seen = {messages: []};
    if (expected(c, "copied"))
        await writeClipboard(page, layout.clipboardBefore);
    for (const step of c.steps) {
        if (!steps[step.action])
            throw new Error(`no step ${step.action} in cases.mjs`);
        await steps[step.action](page, step);
        const message = await takeMessage(page);
        if (message !== null)
            seen.messages.push(message);
    }
    for (const {kind, value} of c.expected) {
        if (!reads[kind])
            throw new Error(`no read of ${kind} in cases.mjs`);
        assert.deepEqual(await reads[kind](page, seen), value, kind);
    }
}
