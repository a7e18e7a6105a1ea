// Watches the module start, which ends in the window or in words, never in an empty page. A
// module that is missing, refused by the browser, cut off on its way or damaged is fetched afresh
// once, past the HTTP cache; when that does not help either, the page says so. A server that
// never answers gets the same words after a while; should the module come after all, its window
// takes their place. Once the module has started, the site is kept for use without a network
// (sw.js). The page holds this script in its head (index.html.in), ahead of the style sheet,
// which a script after it would wait for: the module's fetch starts as soon as the page comes.
"use strict";


let started = false;
let failed = false;

// The page's words may be asked for before the page below this script is read.
function show(id) {
    if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", () => show(id));
        return;
    }
    document.getElementById("loading")?.remove();
    document.getElementById(id).hidden = false;
}

// The page with everything in it (Torvane.html) needs neither a server nor a service worker.
const whole = "whole" in document.documentElement.dataset;
// Opened as a file, the site's page has no web address the module can be fetched from in most
// browsers; where one does allow it, the module simply starts.
const fromDisk = location.protocol === "file:" && !whole;

function failedToStart() {
    if (started || failed)
        return;
    failed = true;
    // A page of a file is never fetched afresh: the same file would fail the same way.
    if (fromDisk || whole) {
        show(fromDisk ? "from-disk" : "start-failure");
        return;
    }
    // The mark lives in this page's history entry, which a reload keeps.
    if (history.state?.torvaneFetchedAfresh) {
        show("start-failure");
        return;
    }
    history.replaceState({torvaneFetchedAfresh: true}, "");
    const afresh = ["torvane.js", "torvane.wasm"].map(
        (url) => fetch(url, {cache: "reload"}).catch(() => undefined));
    Promise.all(afresh).then(() => location.reload());
}

// Long enough for a slow school link to bring the module, short enough for a user to wait. A
// disk answers at once; a browser that refuses the module to a file page may say nothing of it
// to the page, whose scripts count as another origin's.
const answerTimeout = fromDisk ? 3000 : 20000;

const timeout = setTimeout(() => {
    if (started || failed)
        return;
    failed = true;
    show(fromDisk ? "from-disk" : "start-failure");
}, answerTimeout);

// A worker of a new build waits until a page that started whole lets it take over, so that no
// page ever runs with the module of another build.
function letTakeOver(registration, worker) {
    if (!worker)
        return;
    const ask = () => {
        if (worker.state === "installed" && registration.active)
            worker.postMessage("take over");
    };
    worker.addEventListener("statechange", ask);
    ask();
}

async function keepForOffline() {
    // Browsers offer service workers only on secure origins (https, or this machine's own),
    // and a page that is a file needs none.
    if (whole || fromDisk || !("serviceWorker" in navigator))
        return;
    const registration = await navigator.serviceWorker.register("sw.js");
    registration.addEventListener("updatefound", () =>
        letTakeOver(registration, registration.installing));
    letTakeOver(registration, registration.waiting ?? registration.installing);
    // A host may answer the browser's own check of sw.js with "not modified" although the file
    // changed, when the new copy kept the old one's time and size: the worker fetches it past
    // the HTTP cache, so that the check that follows compares the new bytes.
    registration.active?.postMessage("check for update");
}

// The module is fetched and compiled while the page and its glue are still on their way; the
// glue then only instantiates it. A server that sends it with another type than
// application/wasm still gets it compiled, from its bytes.
function compileModule() {
    const url = "torvane.wasm";
    return WebAssembly.compileStreaming(fetch(url, {credentials: "same-origin"})).catch(() =>
        fetch(url, {credentials: "same-origin"}).then((response) => {
            if (!response.ok)
                throw new Error(`${url}: ${response.status}`);
            return response.arrayBuffer();
        }).then((bytes) => WebAssembly.compile(bytes)));
}

// The page with everything in it holds the module in its glue.
const compiled = !whole && typeof WebAssembly === "object" &&
                 typeof WebAssembly.compileStreaming === "function" ? compileModule() : undefined;

// Once the window is on the screen, or after a second where the page draws no frames (hidden):
// what the window does not need waits until it takes input.
function afterFirstFrame(work) {
    let done = false;
    const once = () => {
        if (!done) {
            done = true;
            work();
        }
    };
    requestAnimationFrame(() => setTimeout(once));
    setTimeout(once, 1000);
}

// The module's glue reads its settings from this global.
var Module = {
    onAbort: failedToStart,
    instantiateWasm: compiled && ((imports, receiveInstance) => {
        compiled.then((module) => WebAssembly.instantiate(module, imports)
                                      .then((instance) => receiveInstance(instance, module)))
            .catch(failedToStart);
        return {};
    }),
    // main runs from here rather than from the glue's own call, which ends it by throwing and
    // catching an exit status: about a millisecond on a first visit.
    noInitialRun: true,
    onRuntimeInitialized: () => Module._main(0, 0),
    postRun: [() => {
        started = true;
        clearTimeout(timeout);
        document.getElementById("loading")?.remove();
        // The words of a server that was given up on give way to the window that came after all.
        document.getElementById("start-failure").hidden = true;
        if (history.state?.torvaneFetchedAfresh)
            history.replaceState(null, "");
        afterFirstFrame(() => keepForOffline().catch(() => undefined));
    }],
};

// The glue has run by the time the document is parsed, whole or not (glue_end.js marks it
// whole).
document.addEventListener("DOMContentLoaded", () => {
    if (!Module.glueEnded)
        failedToStart();
});

// A script that fails to load or to run before the start; a failed resource's error does not
// bubble, so it is caught on its way down. This script runs before the page goes on, since a
// browser may report a deferred script's failed load before the deferred scripts ahead of it
// have run.
window.addEventListener("error", (event) => {
    if (event instanceof ErrorEvent || event.target instanceof HTMLScriptElement)
        failedToStart();
}, true);
// The module's loader fetches with promises: a connection closed on the way rejects one that
// nothing handles.
window.addEventListener("unhandledrejection", failedToStart);
