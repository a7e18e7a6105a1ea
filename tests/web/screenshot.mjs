// Takes a screenshot of the page after a calculation of 100 to 200, typed by keyboard alone.
//   node tests/web/screenshot.mjs OUTPUT.png [viewport width]
import {focusedId, launch, open, serve} from "./driver.mjs";

const [output, width = "484"] = process.argv.slice(2);
const server = await serve();
const chromium = await launch();
try {
    const {page, problems} = await open(chromium.browser, server.url, {width: Number(width),
                                                                        height: 400});
    const tabTo = async (id, key = "Tab") => {
        for (let step = 0; step < 10 && (await focusedId(page)) !== id; ++step)
            await page.keyboard.press(key);
    };
    await tabTo("Text2_0");
    await page.keyboard.type("100");
    await page.keyboard.press("Tab");
    await page.keyboard.type("200");
    await tabTo("Command1_0", "Tab");
    await page.keyboard.press("Enter");
    // A clip of the viewport as it is drawn: a capture beyond the viewport leaves out the
    // scroll bars.
    const clip = await (await page.$("#window")).boundingBox();
    await page.screenshot({path: output, clip, captureBeyondViewport: false});
    if (problems.length)
        throw new Error(problems.join("\n"));
    console.log(`Wrote ${output}`);
} finally {
    await chromium.close();
    await server.stop();
}
