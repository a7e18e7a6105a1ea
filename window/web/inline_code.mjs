// Code written into a page: its element must not end early, and the page's policy allows it by
// its SHA-256.
import {createHash} from "node:crypto";

export const digest = (text) =>
    `'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`;

// The page's policy, as its <meta> element carries it (index.html.in).
export const policyElement = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/;

// A script's element ends at the first "</script" in it, whatever the case, and "<!--" changes
// how the rest of it is read.
export function scriptElement(code, what) {
    if (/<\/script/i.test(code) || /<!--/.test(code))
        throw new Error(`${what} holds text that would end its element early`);
    return `<script>${code}</script>`;
}

// The scripts written into a page, as they are.
export const inlineScripts = (page) =>
    [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)].map(([, code]) => code);
