// Fails, and removes the page, when its policy does not allow a script written into it: the
// policy is kept by hand in resources/values.env, and the start script changes now and then.
//   node page_policy.mjs PAGE
import {createHash} from "node:crypto";
import {readFileSync, rmSync} from "node:fs";

const pagePath = process.argv[2];
const page = readFileSync(pagePath, "utf8");
const policy = page.match(/<meta http-equiv="Content-Security-Policy" content="([^"]*)">/)?.[1];
const scriptSources = policy?.split(";").map((part) => part.trim().split(/\s+/))
    .find(([name]) => name === "script-src")?.slice(1) ?? [];
const missing = [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)]
    .map(([, code]) => `'sha256-${createHash("sha256").update(code, "utf8").digest("base64")}'`)
    .filter((digest) => !scriptSources.includes(digest));
if (policy === undefined || missing.length) {
    rmSync(pagePath);
    console.error(policy === undefined
        ? `${pagePath}: the page has no Content-Security-Policy`
        : `${pagePath}: the policy does not allow the script written into the page; its ` +
          `script-src in resources/values.env needs ${missing.join(" ")}`);
    process.exit(1);
}
