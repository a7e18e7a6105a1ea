// The window's cases (tests/cases.h, printed by layout_table.cpp) on the page, as a user drives it.
import assert from "node:assert/strict";

import {fieldValues, focusedId, layout, lines, readClipboard, type,
        writeClipboard} from "./driver.mjs";

export const cases = layout.cases;

export const languagesFor = (c) => (c.separator === "comma" ? "bg-BG,bg" : "en-US");

export const pastes = (c) => c.steps.some((step) => step.action === "paste");

// A case that puts a text on the clipboard, or reads one from it.
export const usesClipboard = (c) => pastes(c) || c.copied !== null;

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
const listenToTheLiveRegion = (page) => page.$eval("[role=status]", (region) => {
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

export async function runCase(page, c) {
    await listenToTheLiveRegion(page);
    const messages = [];
    if (c.copied !== null)
        await writeClipboard(page, layout.clipboardBefore);
    for (const step of c.steps) {
        await steps[step.action](page, step);
        const message = await takeMessage(page);
        if (message !== null)
            messages.push(message);
    }
    if (c.fields)
        assert.deepEqual(await fieldValues(page), c.fields, "fields");
    if (c.lines)
        assert.deepEqual(await lines(page), c.lines, "lines");
    assert.deepEqual(messages, c.messages, "messages");
    if (c.focused)
        assert.equal(await focusedId(page), c.focused, "focus");
    if (c.announced)
        assert.deepEqual(await page.evaluate(() => window.announced), c.announced, "announced");
    if (c.copied !== null)
        assert.equal(await readClipboard(page), c.copied,
                     "clipboard");
    if (c.menu) {
        const items = await openMenu(page, "List1_0");
        await page.keyboard.press("Escape");
        assert.deepEqual(items.map((item) => (item.available ? item.text : `(${item.text})`)),
                         c.menu, "menu");
    }
}
