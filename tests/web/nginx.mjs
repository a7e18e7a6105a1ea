// Debian's nginx serving a web root on a free port of 127.0.0.1, with its stock mime.types and
// the server block lines a school's admin adds (`extra`), run in the foreground from a folder of
// its own.
import {spawn} from "node:child_process";
import {mkdtempSync, rmSync, writeFileSync} from "node:fs";
import net from "node:net";
import {tmpdir} from "node:os";
import path from "node:path";
import {setTimeout as sleep} from "node:timers/promises";

import {freePort} from "./processes.mjs";

const answers = (port) => new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1", () => {
        socket.destroy();
        resolve(true);
    });
    socket.once("error", () => resolve(false));
});

export async function nginx(root, extra = "") {
    const dir = mkdtempSync(path.join(tmpdir(), "torvane-nginx-"));
    const port = await freePort();
    writeFileSync(path.join(dir, "nginx.conf"), `daemon off;
master_process off;
pid ${dir}/nginx.pid;
error_log ${dir}/error.log;
events {}
http {
    include /etc/nginx/mime.types;
    access_log off;
    client_body_temp_path ${dir}/body;
    proxy_temp_path ${dir}/proxy;
    fastcgi_temp_path ${dir}/fastcgi;
    server {
        listen 127.0.0.1:${port};
        root ${root};
        ${extra}
    }
}
`);
    const server = spawn("nginx", ["-p", dir, "-c", path.join(dir, "nginx.conf"), "-e",
                                   path.join(dir, "error.log")], {stdio: ["ignore", "inherit", "inherit"]});
    const exited = new Promise((resolve) => server.once("exit", resolve));
    for (let attempt = 0; !(await answers(port)); ++attempt) {
        if (attempt > 100 || server.exitCode !== null)
            throw new Error(`nginx did not start on ${port}`);
        await sleep(50);
    }
    return {
        url: `http://127.0.0.1:${port}/`,
        async stop() {
            if (server.exitCode === null && server.signalCode === null) {
                server.kill();
                await exited;
            }
            rmSync(dir, {recursive: true, force: true});
        },
    };
}
