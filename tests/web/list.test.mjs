// The result list as screen readers are told of it, press after press: each line an option with
// an id numbered after the list's from 0 at every press, the empty list owning its empty part
// only while it has no line, and the selection told only while the list has the focus.
import assert from "node:assert/strict";
import {after, afterEach, before} from "node:test";

import {launch, open, press, serve, type} from "./driver.mjs";
import {test} from "./marks.mjs";

let server;
let browser;
let current;

before(async () => {
    [server, browser] = await Promise.all([serve(), launch()]);
});
after(async () => {
    await browser?.close();
    await server?.stop();
});
afterEach(async () => {
    if (!current)
        return;
    const {problems} = current;
    await current.close();
    current = undefined;
    assert.deepEqual(problems, []);
});

// What the list tells of itself and of each of its lines.
const listState = (page) => page.$eval("#List1_0", (list) => ({
    owns: list.getAttribute("aria-owns"),
    current: list.getAttribute("aria-activedescendant"),
    lines: [...list.children].map((line) => ({
        id: line.id,
        role: line.getAttribute("role"),
        selected: line.getAttribute("aria-selected"),
        shownSelected: line.classList.contains("selected"),
    })),
}));

// `count` lines, the first shown as selected, `marked` telling screen readers so.
const withLines = (count, marked) => ({
    owns: null,
    current: marked ? "List1_0_0" : null,
    lines: Array.from({length: count}, (_, k) => ({
        id: `List1_0_${k}`,
        role: "option",
        selected: k === 0 && marked ? "true" : "false",
        shownSelected: k === 0,
    })),
});
const empty = {owns: "List1_0_empty", current: null, lines: []};

test("a press's lines are options numbered from 0 again, the empty list owns its part alone",
     async () => {
         current = await open(browser.browser, server.url);
         const page = current.page;
         assert.deepEqual(await listState(page), empty);
         const steps = [
             {name: "100 to 200", start: "100", end: "200", count: 4},
             {name: "1 to 5000 after it", start: "1", end: "5000", count: 69},
             {name: "100 to 200 again", start: "100", end: "200", count: 4},
             {name: "100 to 101, no line", start: "100", end: "101", count: 0},
         ];
         for (const step of steps) {
             await type(page, 0, step.start);
             await type(page, 1, step.end);
             await press(page, 0);
             assert.deepEqual(await listState(page),
                              step.count ? withLines(step.count, false) : empty, step.name);
         }

         // The list's own press of Enter empties it with the focus in it, then marks the new
         // first line, if any.
         await type(page, 0, "1");
         await type(page, 1, "5000");
         await press(page, 0);
         await page.focus("#List1_0");
         assert.deepEqual(await listState(page), withLines(69, true), "the list focused");
         await type(page, 0, "100");
         await type(page, 1, "200");
         await page.focus("#List1_0");
         await page.keyboard.press("Enter");
         assert.deepEqual(await listState(page), withLines(4, true), "Enter in the list");
         await type(page, 1, "101");
         await page.focus("#List1_0");
         await page.keyboard.press("Enter");
         assert.deepEqual(await listState(page), empty, "Enter in the list, no line");

         await press(page, 1);
         assert.deepEqual(await listState(page), empty, "«Изтрий»");
     });
