// What the test and bench scripts share about the programs they start beside the browser.
import net from "node:net";

// A TCP port of 127.0.0.1 that nothing listens on at the moment of asking.
export const freePort = () => new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
        const {port} = probe.address();
        probe.close(() => resolve(port));
    });
});

// Ends a child process, if it still runs, and waits until it has.
export async function stopChild(child) {
    if (child.exitCode !== null || child.signalCode !== null)
        return;
    const exited = new Promise((resolve) => child.once("exit", resolve));
    child.kill();
    await exited;
}
