// Writes the start script into the site's page, in place of @START_SCRIPT@. The page's policy,
// kept by hand in resources/values.env, must allow it by its digest: when the script changed and
// the policy did not, the page is removed and the digest it needs named.
//   node start_script.mjs PAGE START_SCRIPT
import {readFileSync, rmSync, writeFileSync} from "node:fs";

import {digest, policyElement, scriptElement} from "./inline_code.mjs";

const [pagePath, startPath] = process.argv.slice(2);
try {
    const page = readFileSync(pagePath, "utf8");
    const start = readFileSync(startPath, "utf8");
    if (page.split("@START_SCRIPT@").length !== 2)
        throw new Error("the page has no single place for the start script");
    const policy = page.match(policyElement)?.[1];
    const scriptSources = policy?.split(";").map((part) => part.trim().split(/\s+/))
        .find(([name]) => name === "script-src")?.slice(1) ?? [];
    const needed = digest(start);
    if (!scriptSources.includes(needed))
        throw new Error("the policy does not allow the start script; its script-src in " +
                        `resources/values.env needs ${needed}`);
    writeFileSync(pagePath, page.replace("@START_SCRIPT@", () => scriptElement(start, startPath)));
} catch (error) {
    rmSync(pagePath, {force: true});
    console.error(`${pagePath}: ${error.message}`);
    process.exit(1);
}
