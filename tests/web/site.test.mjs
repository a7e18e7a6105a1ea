import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import {cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, utimesSync,
        writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import path from "node:path";
import {after, afterEach, before, describe} from "node:test";

import {cases, languagesFor, runCase, usesClipboard} from "./cases.mjs";
import {allowClipboard, axeSource, control, engine, fieldValues, focusedId, launch, layout, lines,
        open,
        pixels, policy, press, readClipboard, serve, setLanguages, siteDir, source, tree, type,
        undo, writeClipboard} from "./driver.mjs";
import {leftOut, test} from "./marks.mjs";

const from100To200 = [" 120 =  11* 10 +  10", " 143 =  12* 11 +  11", " 168 =  13* 12 +  12",
                      " 195 =  14* 13 +  13"];

let server;
let chromium;
let current;

before(async () => {
    [server, chromium] = await Promise.all([serve(), launch()]);
});
after(async () => {
    await chromium?.close();
    await server?.stop();
});

async function start(options) {
    current = await open(chromium.browser, server.url, options);
    return current.page;
}

// Every page must have run without a console error, exception, policy violation or request to
// another origin.
afterEach(async () => {
    if (!current)
        return;
    const {problems} = current;
    await current.close();
    current = undefined;
    assert.deepEqual(problems, []);
});

// The rows of one locale share a page: «Изтрий» leaves the window as its start does (both empty
// every field and the list), so a row with no steps, which checks the start itself, is the only
// one that needs a new page. A page whose row failed is not used again.
describe("the window's cases", () => {
    const pages = new Map(); // by the browser's languages
    after(() => Promise.all([...pages.values()].map((opened) => opened.close())));
    for (const c of cases) {
        test(c.name, async () => {
            const languages = languagesFor(c);
            let opened = pages.get(languages);
            pages.delete(languages);
            if (opened && c.steps.length === 0) {
                await opened.close();
                opened = undefined;
            }
            // A page used again comes to the front: Firefox holds back a tab behind another.
            if (opened) {
                await opened.page.bringToFront();
                await press(opened.page, 1);
            }
            else
                opened = await open(chromium.browser, server.url, {languages});
            if (usesClipboard(c))
                await allowClipboard(opened, server.url);
            let passed = false;
            try {
                await runCase(opened.page, c);
                assert.deepEqual(opened.problems, []);
                passed = true;
            } finally {
                if (passed)
                    pages.set(languages, opened);
                else
                    await opened.close();
            }
        });
    }
});

describe("behaviour", () => {
    // The window's cases run in bg-BG and en-US; a language the program has no text of its own
    // in gives its separator too.
    test("the decimal separator follows the browser's languages: de-DE,en", async () => {
        const page = await start({languages: "de-DE,en"});
        await type(page, 0, "2.5");
        await type(page, 1, "9");
        await press(page, 0);
        const twoLines = [" 3 =  2* 1 +  1", " 8 =  3* 2 +  2"];
        assert.deepEqual(await fieldValues(page), ["2,5", "9", "2"]);
        assert.deepEqual(await lines(page), twoLines);
        // Only the point is read as a decimal separator: 2,5 reads as 2.
        await press(page, 0);
        assert.deepEqual(await fieldValues(page), ["2", "9", "2"]);
        assert.deepEqual(await lines(page), twoLines);
    });

    test("the decimal separator is asked afresh at every press", async () => {
        const page = await start({languages: "en-US"});
        await type(page, 0, "2.5");
        await type(page, 1, "9");
        await press(page, 0);
        assert.equal((await fieldValues(page))[0], "2.5");
        if (current.session)
            await current.session.send("Emulation.setUserAgentOverride",
                                       {userAgent: await chromium.browser.userAgent(),
                                        acceptLanguage: "bg-BG,bg"});
        else
            await page.evaluate(setLanguages, ["bg-BG", "bg"]);
        await press(page, 0);
        assert.equal((await fieldValues(page))[0], "2,5");
    });

    // A kiosk whose system locale is C gives the browser the language "C"; what is not a
    // language tag is passed over, and with none left the point is the separator.
    const tagLists = [
        {tags: ["C"], written: "2.5"},
        {tags: ["C", "", "bg-BG"], written: "2,5"},
        {tags: ["", "en_US", "de"], written: "2,5"},
        {tags: [], written: "2.5"},
    ];
    for (const c of tagLists) {
        test(`languages that are no language tags are passed over: ${JSON.stringify(c.tags)}`,
             async () => {
                 const page = await start();
                 await page.evaluate(setLanguages, c.tags);
                 await type(page, 0, "2.5");
                 await type(page, 1, "9");
                 await press(page, 0);
                 assert.equal(await page.$eval("#failure", (d) => d.open), false);
                 assert.deepEqual(await fieldValues(page), [c.written, "9", "2"]);
                 assert.deepEqual(await lines(page), [" 3 =  2* 1 +  1", " 8 =  3* 2 +  2"]);
             });
    }

    // The window's cases hold what an overflow shows and changes, for each end past 16 bits.
    test("the overflow is a modal dialog that names the window, its OK focused", async () => {
        const page = await start();
        await type(page, 0, "7");
        await type(page, 1, "9e99");
        await press(page, 0);
        const dialog = await page.$eval("#failure", (d) => ({
            open: d.open,
            modal: d.matches(":modal"),
            text: d.innerText,
            focus: document.activeElement.textContent,
        }));
        assert.ok(dialog.open && dialog.modal);
        assert.ok(dialog.text.includes(layout.caption));
        assert.ok(dialog.text.includes(layout.overflowMessage));
        // Qt's message names its button so too.
        assert.equal(dialog.focus, layout.messageButton);
        await page.keyboard.press("Enter");
        assert.equal(await page.$eval("#failure", (d) => d.open), false);
    });

    // Whatever fails inside a press, the window says so and goes on.
    test("any other failure is reported and the window goes on", async () => {
        const page = await start();
        await type(page, 0, "100");
        await type(page, 1, "200");
        await page.evaluate(() => {
            const append = Element.prototype.append;
            window.listFails = true;
            Element.prototype.append = function(...nodes) {
                if (this.id === "List1_0" && window.listFails)
                    throw new Error("the list failed");
                return append.apply(this, nodes);
            };
        });
        await press(page, 0);
        const dialog = await page.$eval("#failure", (d) => ({open: d.open, text: d.innerText}));
        assert.ok(dialog.open);
        assert.ok(dialog.text.includes(layout.failureMessage), dialog.text);
        assert.deepEqual(await lines(page), []);
        await page.keyboard.press("Enter");
        await page.evaluate(() => { window.listFails = false; });
        await press(page, 0);
        assert.deepEqual(await lines(page), from100To200);
    });

    // Only a script can set such texts. A field holds what a Qt line edit holds, 32767 UTF-16
    // units (blanks are read as nothing); on a longer one, however long, typing is refused and
    // a press fails.
    for (const c of [{length: 32767, refused: false}, {length: 32768, refused: true},
                     {length: 3e6, refused: true}]) {
        test(`a script-set start of ${c.length} characters is ${c.refused ? "refused" : "read"}`,
             async () => {
            const page = await start();
            await type(page, 1, "200");
            await page.$eval("#Text2_0", (field, length) => {
                field.value = "100".padEnd(length);
            }, c.length);
            if (c.refused) {
                await page.focus("#Text2_0");
                await page.keyboard.type("1");
                assert.equal(await page.$eval("#Text2_0", (field) => field.value.length), c.length);
            }
            await press(page, 0);
            const dialog = await page.$eval("#failure", (d) => ({open: d.open, text: d.innerText}));
            assert.equal(dialog.open, c.refused);
            if (c.refused) {
                assert.ok(dialog.text.includes(layout.failureMessage), dialog.text);
                assert.deepEqual(await lines(page), []);
                await page.keyboard.press("Enter");
                await type(page, 0, "100");
                await press(page, 0);
            }
            assert.deepEqual(await fieldValues(page), ["100", "200", "4"]);
            assert.deepEqual(await lines(page), from100To200);
        });
    }

    // A button that hears no click would look alive and do nothing.
    test("a control whose events cannot be heard stops the start with a message", async () => {
        const page = await start({
            ready: "[role=alert]",
            beforeStart: () => {
                const listen = EventTarget.prototype.addEventListener;
                EventTarget.prototype.addEventListener = function(...listening) {
                    if (this.id === "Command1_1")
                        throw new Error("no listener");
                    return listen.apply(this, listening);
                };
            },
        });
        assert.equal(await page.$eval("#window", (w) => w.innerText), layout.windowStartFailedMessage);
        assert.equal(await page.$("#Command1_1"), null);
    });

    // The dialog closes as a message box does, and gives the focus back to where the press came
    // from, which takes its keys again. A screen reader's caret can take the focus off its OK
    // (Orca 48 does in Chromium, with the page's selection on the caption): Enter closes it
    // there too, and the field given the focus back has its own selection again. The Enter that
    // opened the dialog from a field does not close it.
    for (const c of [
        {what: "Escape", opener: "#Command1_0", opening: "Space", closing: "Escape"},
        {what: "Enter with the focus off its OK", opener: "#Text2_1", opening: "Enter",
         closing: "Enter", focusOff: true},
    ]) {
        test(`${c.what} closes the overflow dialog too`, async () => {
            const page = await start();
            await type(page, 1, "9e99");
            await page.focus(c.opener);
            await page.keyboard.press(c.opening);
            assert.equal(await page.$eval("#failure", (d) => d.open), true);
            if (c.focusOff) {
                await page.$eval("#failure-caption", (caption) => {
                    document.activeElement.blur();
                    getSelection().collapse(caption.firstChild, 0);
                });
                assert.ok(await page.$eval("#failure", (d) => !d.contains(document.activeElement)));
            }
            await page.keyboard.press(c.closing);
            assert.equal(await page.$eval("#failure", (d) => d.open), false);
            assert.equal(await focusedId(page), c.opener.slice(1));
            if (c.focusOff) {
                await page.keyboard.press("End");
                await page.keyboard.press("Backspace");
                assert.equal(await page.$eval(c.opener, (field) => field.value), "9e9");
            }
        });
    }
});

describe("input", () => {
    // The window's cases paste at a caret; a selection is replaced by what fits in its place.
    // A character beyond the first 65,536 takes two of a field's four places: typed, it goes in
    // whole or not at all.
    test("a typed emoji goes in whole or not at all", async () => {
        const page = await start();
        for (const c of [{typed: "12😀", kept: "12😀"}, {typed: "123😀", kept: "123"},
                         {typed: "😀😀x", kept: "😀😀"}]) {
            await type(page, 0, c.typed);
            assert.equal((await fieldValues(page))[0], c.kept, c.typed);
        }
    });

    test("a paste over a selection keeps what fits in its place", async () => {
        const page = await start();
        await allowClipboard(current, server.url);
        await writeClipboard(page, "abcdef");
        await type(page, 0, "1234");
        await page.$eval("#Text2_0", (field) => field.setSelectionRange(1, 3));
        await page.keyboard.down("Control");
        await page.keyboard.press("KeyV");
        await page.keyboard.up("Control");
        assert.equal((await fieldValues(page))[0], "1ab4");
    });

    test("what fits of a paste goes in as an edit that undo takes back", async () => {
        const page = await start();
        await allowClipboard(current, server.url);
        await writeClipboard(page, "3456");
        // Right after typing: the paste is an edit of its own, not part of the typing.
        await type(page, 0, "12");
        await page.keyboard.down("Control");
        await page.keyboard.press("KeyV");
        await page.keyboard.up("Control");
        assert.equal((await fieldValues(page))[0], "1234");
        await undo(page);
        assert.equal((await fieldValues(page))[0], "12");
    });

    test("a drop keeps the first line of what it brings, at the drop point", async () => {
        const page = await start();
        await type(page, 0, "12");
        const box = await (await page.$("#Text2_0")).boundingBox();
        const leftEdge = {x: box.x + 3, y: box.y + box.height / 2};
        const dragged = {items: [{mimeType: "text/plain", data: "3\n4"}], dragOperationsMask: 1};
        await page.mouse.dragEnter(leftEdge, dragged);
        await page.mouse.dragOver(leftEdge, dragged);
        await page.mouse.drop(leftEdge, dragged);
        assert.equal((await fieldValues(page))[0], "312");
    });

    // An emoji picker or an input method for another script commits its text at the end.
    const compositions = [
        {name: "emoji past the limit", composed: "3😀", expected: "123"},
        {name: "joined emoji", composed: "👨‍👩‍👧", expected: "12"},
        {name: "what fits", composed: "34", expected: "1234"},
    ];
    for (const c of compositions) {
        test(`an input method's text keeps what fits: ${c.name}`, async () => {
            const page = await start();
            await type(page, 0, "12");
            await current.session.send("Input.imeSetComposition",
                                       {text: c.composed, selectionStart: c.composed.length,
                                        selectionEnd: c.composed.length});
            await current.session.send("Input.insertText", {text: c.composed});
            assert.equal((await fieldValues(page))[0], c.expected);
        });
    }

    test("the statement refuses typing but can be selected and copied", async () => {
        const page = await start();
        await allowClipboard(current, server.url);
        const statement = await page.$eval("#Text1_0", (s) => s.value);
        assert.equal(statement, control("Text1_0").lines.join("\n"));
        assert.ok(statement.includes("Вход: 100; 200  Изход:120,143,168,195"));
        await page.focus("#Text1_0");
        await page.keyboard.type("abc");
        await page.keyboard.press("Delete");
        await page.keyboard.press("Backspace");
        assert.equal(await page.$eval("#Text1_0", (s) => s.value), statement);
        await page.keyboard.down("Control");
        await page.keyboard.press("KeyA");
        await page.keyboard.press("KeyC");
        await page.keyboard.up("Control");
        assert.equal(await readClipboard(page), statement);
    });

    test("the list is a single-selection list box moved by keys and by the mouse", async () => {
        const page = await start();
        await type(page, 0, "100");
        await type(page, 1, "200");
        await press(page, 0);
        const selected = () => page.$$eval("#List1_0 [aria-selected=true]",
                                           (options) => options.map((o) => o.textContent));
        const active = () => page.$eval("#List1_0", (l) =>
            // null where none: WebDriver's JSON, which WebKit's driver answers in, has no undefined.
            document.getElementById(l.getAttribute("aria-activedescendant"))?.textContent ?? null);
        const shown = () => page.$$eval("#List1_0 > .selected",
                                        (options) => options.map((o) => o.textContent));
        // After a press the first line is the current one, which the list reads when entered.
        // Screen readers are told so only then: elsewhere the line would draw them from the
        // focused field.
        assert.deepEqual(await shown(), [from100To200[0]]);
        assert.deepEqual(await selected(), []);
        assert.equal(await active(), null);
        await page.focus("#List1_0");
        assert.deepEqual(await selected(), [from100To200[0]]);
        assert.equal(await active(), from100To200[0]);
        await page.keyboard.press("ArrowDown");
        assert.deepEqual(await selected(), [from100To200[1]]);
        assert.equal(await active(), from100To200[1]);
        await page.keyboard.press("End");
        assert.deepEqual(await selected(), [from100To200[3]]);
        await page.keyboard.press("ArrowUp");
        assert.deepEqual(await selected(), [from100To200[2]]);
        await page.click("#List1_0 > :nth-child(2)");
        assert.deepEqual(await selected(), [from100To200[1]]);
        assert.equal(await page.$eval("#List1_0", (l) => l.getAttribute("aria-activedescendant")),
                     await page.$eval("#List1_0 > :nth-child(2)", (o) => o.id));
        assert.equal(await focusedId(page), "List1_0");
        await page.focus("#Command1_1");
        assert.deepEqual(await shown(), [from100To200[1]]);
        assert.deepEqual(await selected(), []);
        assert.equal(await active(), null);
        await page.focus("#List1_0");
        assert.deepEqual(await selected(), [from100To200[1]]);
        await page.focus("#Command1_1");
        await page.keyboard.press("Space");
        assert.deepEqual(await shown(), []);
        assert.deepEqual(await selected(), []);
        // Nothing is active: WebDriver gives undefined as null.
        assert.equal((await active()) ?? null, null);
    });
});

describe("copying and printing", () => {
    const untouched = "77";
    const menuTexts = ["Копирай", "Копирай всички"];
    const clipboard = (page) => readClipboard(page);
    // Reading is granted, writing is not: what the page copies needs no permission. The text
    // the clipboard held before is copied from the total field, as a user does.
    async function setClipboard(page, text) {
        const focused = await focusedId(page);
        await type(page, 2, text);
        await withKeys(page, ["Control"], "KeyA");
        await withKeys(page, ["Control"], "KeyC");
        if (focused)
            await page.focus(`#${focused}`);
    }

    // The range worked out, and the list's line `line` selected by the arrow keys.
    async function startWithLines(startText, end, line) {
        const page = await start();
        await allowClipboard(current, server.url);
        await type(page, 0, startText);
        await type(page, 1, end);
        await press(page, 0);
        await page.focus("#List1_0");
        await page.keyboard.press("Home");
        for (let down = 0; down < line; ++down)
            await page.keyboard.press("ArrowDown");
        await setClipboard(page, untouched);
        return page;
    }

    async function withKeys(page, held, key) {
        for (const k of held)
            await page.keyboard.down(k);
        await page.keyboard.press(key);
        for (const k of [...held].reverse())
            await page.keyboard.up(k);
    }

    const menu = (page) => page.$eval("#List1_0_menu", (m) => ({
        hidden: m.hidden,
        texts: [...m.children].map((item) => item.textContent),
        disabled: [...m.children].map((item) => item.getAttribute("aria-disabled") === "true"),
        focused: [...m.children].indexOf(document.activeElement),
        place: {left: m.getBoundingClientRect().left, top: m.getBoundingClientRect().top},
    }));

    // Where the focus is as the menu's command copies: back on the list, which a screen reader
    // then names as the copy's source, as after a desktop menu.
    const watchCopy = (page) => page.evaluate(() => document.addEventListener(
        "copy", () => (window.focusAtCopy = document.activeElement?.id), {capture: true, once: true}));
    const focusAtCopy = (page) => page.evaluate(() => window.focusAtCopy);

    const openings = {
        "right click": (page) => page.click("#List1_0 > :nth-child(1)", {button: "right"}),
        "the Menu key": (page) => page.keyboard.press("ContextMenu"),
        "Shift+F10": (page) => withKeys(page, ["Shift"], "F10"),
    };

    const choices = [
        {opening: "right click", chosen: 0, startText: "100", end: "200", copied: from100To200[0]},
        {opening: "right click", chosen: 1, startText: "100", end: "200",
         copied: from100To200.map((line) => line + "\n").join("")},
        {opening: "the Menu key", chosen: 0, startText: "100", end: "200", copied: from100To200[0]},
        {opening: "Shift+F10", chosen: 1, startText: "100", end: "200",
         copied: from100To200.map((line) => line + "\n").join("")},
    ];
    for (const c of choices) {
        test(`the list's menu from ${c.opening} copies ${menuTexts[c.chosen]}, ${c.startText} to ${c.end}`,
             async () => {
            const page = await startWithLines(c.startText, c.end, 0);
            await openings[c.opening](page);
            const opened = await menu(page);
            assert.equal(opened.hidden, false);
            assert.deepEqual(opened.texts, menuTexts);
            assert.deepEqual(opened.disabled, [false, false]);
            assert.equal(opened.focused, 0);
            if (c.opening !== "right click") {
                const below = await page.$eval("#List1_0 > :nth-child(1)", (line) => {
                    const r = line.getBoundingClientRect();
                    return {left: r.left, top: r.bottom};
                });
                assert.ok(Math.abs(opened.place.left - below.left) < 1, "below the line");
                assert.ok(Math.abs(opened.place.top - below.top) < 1, "below the line");
            }
            for (let down = 0; down < c.chosen; ++down)
                await page.keyboard.press("ArrowDown");
            await watchCopy(page);
            await page.keyboard.press("Enter");

            assert.equal(await clipboard(page), c.copied);
            assert.equal((await menu(page)).hidden, true);
            assert.equal(await focusedId(page), "List1_0");
            assert.equal(await focusAtCopy(page), "List1_0");
            // Enter chose the item and pressed no button: the total field keeps what it held.
            assert.deepEqual(await fieldValues(page), [c.startText, c.end, untouched]);
        });
    }

    test("a click on a menu item copies too", async () => {
        const page = await startWithLines("100", "200", 1);
        await openings["right click"](page);
        await watchCopy(page);
        await page.click("#List1_0_menu > :nth-child(2)");
        assert.equal(await clipboard(page), from100To200.map((line) => line + "\n").join(""));
        assert.equal((await menu(page)).hidden, true);
        assert.equal(await focusAtCopy(page), "List1_0");
    });

    test("the list's menu offers only what there is to copy, and Escape closes it", async () => {
        const page = await start();
        await allowClipboard(current, server.url);
        await setClipboard(page, untouched);
        await page.focus("#List1_0");
        await page.keyboard.press("ContextMenu");
        assert.deepEqual((await menu(page)).disabled, [true, true]);
        await page.keyboard.press("Enter");
        assert.equal((await menu(page)).hidden, false, "an unavailable item stays open");
        await page.keyboard.press("Escape");
        assert.equal((await menu(page)).hidden, true);
        assert.equal(await focusedId(page), "List1_0");

        await type(page, 0, "100");
        await type(page, 1, "200");
        await press(page, 0);
        await page.focus("#List1_0");
        await withKeys(page, ["Shift"], "F10");
        // A press leaves its first line selected: both items copy.
        const opened = await menu(page);
        assert.deepEqual(opened.disabled, [false, false]);
        assert.equal(opened.focused, 0);
        await page.evaluate(axeSource);
        const violations = (await page.evaluate(() => axe.run())).violations.map((v) => v.id);
        assert.deepEqual(violations, []);
        // A click elsewhere closes the menu.
        await page.click("#Text2_0");
        assert.equal((await menu(page)).hidden, true);
        assert.equal(await clipboard(page), untouched);
    });

    test("printed on A4, the page shows every line and the whole statement, in order", async () => {
        const page = await start();
        await type(page, 0, "1");
        await type(page, 1, "5000");
        await press(page, 0);
        const shown = await lines(page);
        const dir = mkdtempSync(path.join(tmpdir(), "torvane-print-"));
        try {
            const pdf = path.join(dir, "window.pdf");
            // WebKitWebDriver has no print command: WebKitGTK's own print operation prints the
            // same page, pressed the same way, in a view of its own.
            if (engine === "webkit")
                execFileSync("/usr/bin/python3", [path.join(source, "tests/web/webkit_print.py"),
                                                  server.url, "1", "5000", pdf],
                             {env: {...process.env, DISPLAY: page.x.display}, stdio: "inherit"});
            else
                writeFileSync(pdf, await page.pdf({format: "A4"}));
            const words = (text) => text.replace(/\s+/g, " ").trim();
            const printed = words(execFileSync("pdftotext", ["-enc", "UTF-8", pdf, "-"],
                                               {encoding: "utf8"}));
            const expected = [
                control("Label1_0").text,
                ...control("Text1_0").text.split("\r\n").filter((line) => line),
                ...shown,
                control("Command1_0").text, control("Command1_1").text,
                control("Label1_1").text, "1", control("Label1_2").text, "5000",
                control("Label1_3").text, "69",
            ];
            assert.equal(shown.length, 69);
            let from = 0;
            for (const text of expected.map(words)) {
                const at = printed.indexOf(text, from);
                assert.ok(at >= 0, `printed, after what comes before it: ${text}`);
                from = at + text.length;
            }
            // No line is cut by a page break: a cut line leaves its text on both pages, clipped.
            const pages = Number(execFileSync("pdfinfo", [pdf], {encoding: "utf8"})
                .match(/^Pages:\s+(\d+)/m)[1]);
            assert.ok(pages >= 2, `${pages} pages`);
            const pageTexts = [];
            for (let number = 1; number <= pages; ++number)
                pageTexts.push(words(execFileSync("pdftotext", ["-enc", "UTF-8", "-f", `${number}`,
                                                                "-l", `${number}`, pdf, "-"],
                                                  {encoding: "utf8"})));
            for (const line of shown) {
                const alone = new RegExp(`(^| )${words(line).replace(/[*+]/g, "\\$&")}( |$)`);
                assert.equal(pageTexts.filter((text) => alone.test(text)).length, 1,
                             `on one page only: ${line}`);
            }
        } finally {
            rmSync(dir, {recursive: true, force: true});
        }
    });
});

describe("layout", () => {
    const rectangles = (page) => page.evaluate(() => {
        const origin = document.getElementById("window").getBoundingClientRect();
        const all = {window: {left: 0, top: 0, width: origin.width, height: origin.height}};
        for (const element of document.querySelectorAll(".control")) {
            const r = element.getBoundingClientRect();
            all[element.id] = {left: r.left - origin.left, top: r.top - origin.top, width: r.width,
                               height: r.height};
        }
        return all;
    });

    function assertPlaces(actual, scale) {
        const near = (got, want, what) =>
            assert.ok(Math.abs(got - want) <= 1, `${what}: ${got}, laid out ${want}`);
        near(actual.window.width, pixels(layout.width) * scale, "window width");
        near(actual.window.height, pixels(layout.height) * scale, "window height");
        assert.equal(Object.keys(actual).length, layout.controls.length + 1);
        for (const c of layout.controls)
            for (const side of ["left", "top", "width", "height"])
                near(actual[c.id][side], pixels(c[side]) * scale, `${c.id} ${side}`);
    }

    test("every control stands where the layout puts it, in its colours and font", async () => {
        const page = await start({width: 800, height: 600});
        assertPlaces(await rectangles(page), 1);
        assert.equal(await page.title(), layout.caption);

        const rgb = (colour) => `rgb(${colour.join(", ")})`;
        const styles = await page.$$eval(".control, #window", (elements) =>
            Object.fromEntries(elements.map((e) => {
                const style = getComputedStyle(e);
                return [e.id, {background: style.backgroundColor, colour: style.color,
                               family: style.fontFamily,
                               size: style.fontSize, weight: style.fontWeight}];
            })));
        assert.equal(styles.window.background, rgb(layout.background));
        for (const c of layout.controls) {
            // Black reads on every fill, whatever the scheme.
            if (c.background) {
                assert.equal(styles[c.id].background, rgb(c.background), c.id);
                assert.equal(styles[c.id].colour, "rgb(0, 0, 0)", c.id);
            }
            // Engines differ only in which names they quote.
            assert.equal(styles[c.id].family.replaceAll('"', ""),
                         `${layout.font}, Liberation Serif, Tinos, serif`, c.id);
            assert.equal(styles[c.id].size, "16px", c.id);
            assert.equal(styles[c.id].weight, "400", c.id);
        }

        // What draws the text is a metric-compatible face installed here, never a web font.
        assert.equal(await page.evaluate(() => document.fonts.size), 0);
        if (!current.session)
            return;
        await current.session.send("DOM.enable");
        await current.session.send("CSS.enable");
        const {root} = await current.session.send("DOM.getDocument");
        const {nodeId} = await current.session.send("DOM.querySelector",
                                                    {nodeId: root.nodeId, selector: "#Label1_1"});
        const {fonts} = await current.session.send("CSS.getPlatformFontsForNode", {nodeId});
        assert.ok(fonts.every((f) => ["Times New Roman", "Liberation Serif", "Tinos"]
                                         .includes(f.familyName) && !f.isCustomFont),
                  JSON.stringify(fonts));
    });

    test("on a 360 px phone the window scales down to the width, without horizontal scroll",
         async () => {
             const page = await start({width: 360, height: 640});
             assertPlaces(await rectangles(page), 360 / pixels(layout.width));
             const overflow = await page.evaluate(() => document.documentElement.scrollWidth -
                                                        document.documentElement.clientWidth);
             assert.equal(overflow, 0);
         });

    test("the focus starts on the statement and Tab follows the layout's order", async () => {
        const page = await start();
        // The statement is shown from its first line, with the caret before it.
        assert.deepEqual(await page.$eval("#Text1_0", (s) => [s.scrollTop, s.selectionStart]),
                         [0, 0]);
        const visited = [await focusedId(page)];
        for (let step = 1; step < layout.focusOrder.length; ++step) {
            await page.keyboard.press("Tab");
            visited.push(await focusedId(page));
        }
        assert.deepEqual(visited, layout.focusOrder);
        await page.keyboard.down("Shift");
        await page.keyboard.press("Tab");
        await page.keyboard.up("Shift");
        assert.equal(await focusedId(page), layout.focusOrder.at(-2));
    });

    // What marks the focus and the button that Enter presses, on the focused control.
    const marks = (page) => page.evaluate(() => {
        const width = (style) => (style.outlineStyle === "none" ? 0 : parseFloat(style.outlineWidth));
        const focused = document.activeElement;
        const current = focused.querySelector("[aria-selected=true]");
        return {
            focus: width(getComputedStyle(focused)),
            line: current ? width(getComputedStyle(current)) : null,
            enterPresses: [...document.querySelectorAll("button.control")]
                              .filter((b) => getComputedStyle(b).boxShadow !== "none")
                              .map((b) => b.id),
        };
    });

    test("the focus is plainly seen, and so is the button that Enter presses", async () => {
        const page = await start();
        const seen = [await marks(page)];
        await type(page, 0, "100");
        await type(page, 1, "200");
        await press(page, 0);
        await page.focus("#Text1_0");
        for (let step = 1; step < layout.focusOrder.length; ++step) {
            await page.keyboard.press("Tab");
            seen.push(await marks(page));
        }
        const expected = layout.focusOrder.map((id) => ({
            focus: 2,
            line: id === "List1_0" ? 2 : null,
            enterPresses: [control(id).enterPresses],
        }));
        assert.deepEqual(seen, expected);
    });

    // The window's cases press by Enter on each button; a browser's button takes Space too.
    test("Space presses the focused button", async () => {
        const page = await start();
        await type(page, 0, "100");
        await type(page, 1, "200");
        await page.focus("#Command1_0");
        await page.keyboard.press("Space");
        assert.deepEqual(await lines(page), from100To200);
        await page.focus("#Command1_1");
        await page.keyboard.press("Space");
        assert.deepEqual(await lines(page), []);
    });

    // The window's cases press by Enter from every control, and leave the focus on the statement
    // unchecked: Windows moves it to the button. In the browser it stays.
    for (const key of ["Enter", "NumpadEnter"]) {
        test(`${key} on the statement presses «Изчисли» and leaves the focus there`, async () => {
            const page = await start();
            await type(page, 0, "100");
            await type(page, 1, "200");
            await page.focus("#Text1_0");
            await page.keyboard.press(key);
            assert.deepEqual(await lines(page), from100To200);
            assert.equal(await focusedId(page), "Text1_0");
        });
    }
});

describe("accessibility", () => {
    async function namedNodes(session) {
        const {nodes} = await session.send("Accessibility.getFullAXTree");
        return nodes.filter((n) => !n.ignored)
            .map((n) => ({role: n.role?.value, name: n.name?.value ?? ""}));
    }

    test("Chromium names every control as the window does", async () => {
        const page = await start();
        await type(page, 0, "100");
        await type(page, 1, "200");
        await press(page, 0);
        const nodes = await namedNodes(current.session);
        const roles = {Label1_0: "heading", Text1_0: "textbox", List1_0: "listbox",
                       Command1_0: "button", Command1_1: "button", Text2_0: "textbox",
                       Text2_1: "textbox", Text2_2: "textbox"};
        for (const expected of layout.readAloud.filter((heard) => heard.control in roles)
                 .map((heard) => ({role: roles[heard.control], name: heard.name})))
            assert.ok(nodes.some((n) => n.role === expected.role && n.name === expected.name),
                      JSON.stringify(expected));
        assert.equal(nodes.filter((n) => n.role === "option").length, 4);
        assert.deepEqual(layout.controls.filter((c) => c.labelledBy >= 0).map((c) => c.id).sort(),
                         ["Text2_0", "Text2_1", "Text2_2"]);
    });

    test("the page holds the controls in the window's reading order", async () => {
        const page = await start();
        assert.deepEqual(await page.$$eval(".control", (all) => all.map((c) => c.id)),
                         layout.readAloud.map((heard) => heard.control));
    });

    // The live region's text as Chromium gives it to screen readers, and the node that holds
    // it. Neither a new node with the same text nor the same text once more is passed on or
    // spoken: a repeated announcement ends in a no-break space every other time.
    async function announcement(session) {
        const {nodes} = await session.send("Accessibility.getFullAXTree");
        const liveness = (n) => n.properties?.find((p) => p.name === "live")?.value.value;
        const regions = nodes.filter((n) => liveness(n) && liveness(n) !== "off");
        assert.equal(regions.length, 1);
        const texts = nodes.filter((n) => (regions[0].childIds ?? []).includes(n.nodeId));
        const live = liveness(regions[0]);
        return {text: texts.map((n) => n.name?.value ?? "").join(""),
                node: texts.map((n) => n.nodeId).join(), live};
    }

    test("every press is announced in a polite live region, and the focus stays", async () => {
        const page = await start();
        assert.deepEqual(await announcement(current.session), {text: "", node: "", live: "polite"});
        const heard = [];
        let before = "";
        const step = async (what, act, text, focus) => {
            await act();
            const now = await announcement(current.session);
            assert.equal(now.text.replace(/\u00a0$/, ""), text, what);
            if (text) {
                assert.ok(!heard.includes(now.node), `${what}: announced again`);
                assert.notEqual(now.text, before, `${what}: the same text as before`);
            }
            heard.push(now.node);
            before = now.text;
            assert.equal(await focusedId(page), focus, what);
        };
        await type(page, 0, "100");
        await type(page, 1, "200");
        await step("Enter in a field", () => page.keyboard.press("Enter"), "Общо: 4", "Text2_1");
        await step("Enter once more", () => page.keyboard.press("Enter"), "Общо: 4", "Text2_1");
        await step("a click", () => press(page, 0), "Общо: 4", "Command1_0");
        await page.focus("#Command1_1");
        await step("Space on «Изтрий»", () => page.keyboard.press("Space"),
                   "Прозорецът е изчистен.", "Command1_1");
        await page.focus("#Command1_0");
        await step("Space on «Изчисли»", () => page.keyboard.press("Space"), "Общо: 0",
                   "Command1_0");
        // The dialog tells the failure itself; a count left standing would be out of date.
        await type(page, 1, "-4e4");
        await page.keyboard.press("Enter");
        assert.equal(await page.$eval("#failure-message", (m) => m.textContent),
                     layout.overflowMessage);
        await step("an overflow, once its dialog is closed", () => page.keyboard.press("Enter"),
                   "", "Text2_1");
    });

    test("axe-core finds no violation: empty, filled and with the dialog open", async () => {
        const page = await start();
        await page.evaluate(axeSource);
        const violations = async () =>
            (await page.evaluate(() => axe.run())).violations.map((v) => `${v.id}: ${v.help}`);
        assert.deepEqual(await violations(), []);
        await type(page, 0, "1");
        await type(page, 1, "5000");
        await press(page, 0);
        await page.focus("#List1_0");
        await page.keyboard.press("ArrowDown");
        assert.deepEqual(await violations(), []);
        await type(page, 1, "9e99");
        await press(page, 0);
        assert.deepEqual(await violations(), []);
    });
});

describe("site", () => {
    test("the page comes with its policy and keeps nothing of what is typed", async () => {
        const page = await start();
        if (!leftOut("response headers"))
            assert.equal(current.response.headers()["content-security-policy"], policy);
        assert.equal(await page.$eval("meta[http-equiv=Content-Security-Policy]",
                                      (m) => m.content), policy);
        // Only the start script is written into the page, as it is, and the policy allows it
        // by its digest: nothing else in it runs or styles.
        const written = `<script>${readFileSync(path.join(source, "window/web/site/start.js"),
                                                  "utf8")}</script>`;
        const built = readFileSync(path.join(siteDir, "index.html"), "utf8");
        assert.equal(built.split(written).length, 2);
        const html = built.replace(written, "");
        assert.doesNotMatch(html, /style=|<script>|<script(?![^>]*\bsrc=)|<style|\bon\w+=/i);
        assert.match(html, /<noscript>.*[а-я].*<\/noscript>/s);
        await type(page, 0, "100");
        await press(page, 0);
        assert.deepEqual(await page.evaluate(() => [document.cookie, localStorage.length,
                                                    sessionStorage.length]), ["", 0, 0]);
    });

    test("the manifest makes the site installable", async () => {
        // Chromium installs nothing from an incognito window.
        const page = await start({profile: true});
        await page.evaluate(async () => {
            await navigator.serviceWorker.ready;
        });
        const {installabilityErrors} = await current.session.send("Page.getInstallabilityErrors");
        assert.deepEqual(installabilityErrors, []);
        const manifestUrl = new URL(
            await page.$eval("link[rel=manifest]", (l) => l.getAttribute("href")), server.url);
        const manifest = await (await fetch(manifestUrl)).json();
        assert.equal(manifest.name, "Torvane");
        assert.equal(manifest.lang, "bg");
        assert.equal(manifest.display, "standalone");
        const windowColour = `#${layout.background.map((c) => c.toString(16).padStart(2, "0")).join("")}`;
        assert.deepEqual([manifest.theme_color, manifest.background_color],
                         [windowColour, windowColour]);
        assert.match(await page.$eval("meta[name=description]", (m) => m.content), /[а-я]{4}/);
        const sizes = manifest.icons.map((i) => `${i.sizes} ${i.purpose ?? "any"}`);
        assert.deepEqual(sizes.sort(), ["192x192 any", "512x512 any", "512x512 maskable"]);
        const {errors} = await current.session.send("Page.getAppManifest");
        assert.deepEqual(errors, []);
        for (const icon of manifest.icons)
            assert.equal((await fetch(new URL(icon.src, manifestUrl))).status, 200, icon.src);
    });

    test("the wasm module is served as application/wasm", async () => {
        const response = await fetch(new URL("torvane.wasm", server.url));
        assert.equal(response.headers.get("content-type"), "application/wasm");
    });

    test("offline after the first visit, and a new version replaces the old cache", async () => {
        // A copy of its own, so that its server can be stopped and its worker changed.
        const copy = mkdtempSync(path.join(tmpdir(), "torvane-site-"));
        cpSync(siteDir, copy, {recursive: true});
        const own = await serve(copy);
        try {
            current = await open(chromium.browser, own.url);
            const {page} = current;
            const cacheNames = () => page.evaluate(async () => {
                await navigator.serviceWorker.ready;
                return caches.keys();
            });
            const [first] = await cacheNames();
            assert.match(first, new RegExp(`^torvane ${own.url} 1\\.00-[0-9a-f]{12}$`));
            await page.waitForFunction(() => navigator.serviceWorker.controller !== null);

            const worker = path.join(copy, "sw.js");
            writeFileSync(worker, readFileSync(worker, "utf8")
                                      .replace(/const BUILD = "[^"]+"/, 'const BUILD = "9.99-test"'));
            // Within the second of the first visit, the server would answer the browser's
            // If-Modified-Since with "not modified".
            const later = new Date(Date.now() + 60000);
            utimesSync(worker, later, later);
            await page.reload({waitUntil: "load"});
            await page.waitForFunction(async (url) => {
                const names = await caches.keys();
                return names.length === 1 && names[0] === `torvane ${url} 9.99-test`;
            }, {polling: 100, timeout: 10000}, own.url);

            await own.stop();
            await page.reload({waitUntil: "load"});
            await page.waitForSelector("#Text2_2");
            await type(page, 0, "100");
            await type(page, 1, "200");
            await press(page, 0);
            assert.deepEqual(await lines(page), from100To200);
        } finally {
            await own.stop();
            rmSync(copy, {recursive: true, force: true});
        }
    });

    test("the web archive holds the site in one folder and is the same for the same site", () => {
        const pack = (output) => {
            execFileSync(path.join(source, "scripts/package-web.sh"), [tree, output],
                         {env: {...process.env, SOURCE_DATE_EPOCH: "86400"}, stdio: "ignore"});
            return path.join(output, "Torvane-1.00-web.tar.gz");
        };
        const folders = [mkdtempSync(path.join(tmpdir(), "torvane-archive-")),
                         mkdtempSync(path.join(tmpdir(), "torvane-archive-"))];
        try {
            const first = pack(folders[0]);
            utimesSync(path.join(siteDir, "index.html"), new Date(), new Date());
            const second = pack(folders[1]);
            assert.ok(readFileSync(first).equals(readFileSync(second)));

            const listing = execFileSync("tar", ["--list", "--verbose", "--numeric-owner",
                                                 "--utc", "--file", first],
                                         {encoding: "utf8"}).trim().split("\n");
            const names = listing.map((line) => line.split(/\s+/).at(-1).replace(/\/$/, ""));
            // Unpacked in a web root, it adds one folder and replaces nothing beside it.
            const folder = "Torvane-1.00-web";
            const files = readdirSync(siteDir, {recursive: true}).map((f) => `${folder}/${f}`);
            assert.deepEqual(names, [...names].sort());
            assert.deepEqual(names, [folder, ...files].sort());
            for (const line of listing) {
                assert.match(line, / 0\/0 /, line);
                assert.match(line, / 1970-01-02 00:00 /, line);
            }
        } finally {
            for (const folder of folders)
                rmSync(folder, {recursive: true, force: true});
        }
    });
});
