// A static web server as stock ones behave (serve-static: Last-Modified, an ETag made of size
// and time, 304 to a conditional request while both are equal), optionally gzip-compressing,
// on a free port of 127.0.0.1. It logs every request with its status and counts the bytes
// it sent over the wire, headers included.
import compression from "compression";
import http from "node:http";
import serveStatic from "serve-static";

// `root` is served at "/"; `answer(request, response)` may answer a request itself and return
// true, before the files are looked at.
export async function staticServer(root, {compress = false, answer = () => false} = {}) {
    const files = serveStatic(root, {index: ["index.html"], redirect: true});
    const gzip = compress ? compression({level: 9, threshold: 0}) : (request, response, next) => next();
    const log = [];
    const sockets = new Set();
    let closedBytes = 0;
    const server = http.createServer((request, response) => {
        const entry = {path: request.url, status: 0, conditional: Boolean(
            request.headers["if-none-match"] || request.headers["if-modified-since"])};
        log.push(entry);
        response.on("finish", () => (entry.status = response.statusCode));
        gzip(request, response, () => {
            if (answer(request, response))
                return;
            files(request, response, () => response.writeHead(404).end());
        });
    });
    server.on("connection", (socket) => {
        sockets.add(socket);
        socket.on("close", () => {
            closedBytes += socket.bytesWritten;
            sockets.delete(socket);
        });
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        log,
        bytesSent: () => closedBytes + [...sockets].reduce((sum, s) => sum + s.bytesWritten, 0),
        stop: () => new Promise((resolve) => {
            server.close(resolve);
            server.closeAllConnections();
        }),
    };
}
