// The program's values kept once in resources/values.env (NAME="value" lines), by name.
import {readFileSync} from "node:fs";

const file = new URL("../../resources/values.env", import.meta.url);
export const values = Object.fromEntries(
    [...readFileSync(file, "utf8").matchAll(/^(TORVANE_\w+)="([^"\n]*)"$/gm)].map((m) => [m[1], m[2]]));
