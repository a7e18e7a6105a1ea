// Writes Torvane.html, the page with everything in it, from the site's own page, which already
// holds its start script: its style sheet and module (built with the wasm inside the script)
// inline too, the icon as a data address, and a policy that allows exactly that inline code by
// its SHA-256.
//   node whole_page.mjs PAGE STYLE MODULE ICON OUTPUT
import {readFileSync, writeFileSync} from "node:fs";

import {digest, inlineScripts, policyElement, scriptElement} from "./inline_code.mjs";

const [pagePath, stylePath, modulePath, iconPath, outputPath] = process.argv.slice(2);
if (!outputPath) {
    console.error("usage: whole_page.mjs PAGE STYLE MODULE ICON OUTPUT");
    process.exit(2);
}
const read = (file) => readFileSync(file, "utf8");
const style = read(stylePath);
const moduleCode = read(modulePath);
const module = scriptElement(moduleCode, "the module");
if (/<\/style/i.test(style))
    throw new Error("the style sheet holds text that would end its element early");

let page = read(pagePath);
const scripts = [...inlineScripts(page), moduleCode];
// The glue fetches the module from its data address first, then decodes it itself.
const policy = ["default-src 'none'",
                `script-src ${scripts.map(digest).join(" ")} 'wasm-unsafe-eval'`,
                `style-src ${digest(style)}`, "img-src data:", "connect-src data:"].join("; ");
const icon = `data:image/png;base64,${readFileSync(iconPath).toString("base64")}`;

// Each part of the page must be found once, as the site's page writes it.
function replace(pattern, replacement) {
    if (!pattern.test(page))
        throw new Error(`the page has nothing that matches ${pattern}`);
    page = page.replace(pattern, () => replacement);
}
replace(/<html lang="bg">/, '<html lang="bg" data-whole>');
replace(policyElement, `<meta http-equiv="Content-Security-Policy" content="${policy}">`);
replace(/<link rel="preload" href="torvane.js" as="script">\n/, "");
replace(/<link rel="stylesheet" href="style.css">/, `<style>${style}</style>`);
replace(/<link rel="icon" href="icons\/torvane-32.png"/, `<link rel="icon" href="${icon}"`);
replace(/<link rel="manifest"[^>]*>\n/, "");
replace(/<script src="torvane.js" defer><\/script>\n/, "");
replace(/<\/body>/, `${module}\n</body>`);
writeFileSync(outputPath, page);
