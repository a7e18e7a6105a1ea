// Watches the module start. One that is missing, refused by the browser or damaged is fetched
// afresh once, past the HTTP cache; when that does not help either, the page says so in words
// instead of staying empty. Once the module has started, the site is kept for use without a
// network (sw.js).
"use strict";

let started = false;
let failed = false;

function failedToStart() {
    if (started || failed)
        return;
    failed = true;
    // The mark lives in this page's history entry, which a reload keeps.
    if (history.state?.torvaneFetchedAfresh) {
        document.getElementById("start-failure").hidden = false;
        return;
    }
    history.replaceState({torvaneFetchedAfresh: true}, "");
    const afresh = ["torvane.js", "torvane.wasm"].map(
        (url) => fetch(url, {cache: "reload"}).catch(() => undefined));
    Promise.all(afresh).then(() => location.reload());
}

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
    // Browsers offer service workers only on secure origins (https, or this machine's own).
    if (!("serviceWorker" in navigator))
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

// The module's glue reads its settings from this global.
var Module = {
    onAbort: failedToStart,
    postRun: [() => {
        started = true;
        if (history.state?.torvaneFetchedAfresh)
            history.replaceState(null, "");
        keepForOffline().catch(() => undefined);
    }],
};

// A script that fails to load or to run before the start; a failed resource's error does not
// bubble, so it is caught on its way down.
window.addEventListener("error", (event) => {
    if (event instanceof ErrorEvent || event.target instanceof HTMLScriptElement)
        failedToStart();
}, true);
