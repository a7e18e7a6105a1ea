// The tests an engine's driver cannot run, each with the reason, in this one place. A test named
// here is reported as skipped with its reason in that engine; it runs in the others.
import {test as nodeTest} from "node:test";

import {engine} from "./engines.mjs";

const marks = {
    firefox: {},
    webkit: {},
};

export const markOf = (name) => marks[engine]?.[name];

// node:test's test, skipped with its reason where the engine is marked.
export function test(name, ...rest) {
    const reason = markOf(name);
    if (reason) {
        nodeTest(name, {skip: reason}, () => {});
        return;
    }
    nodeTest(name, ...rest);
}
