# Sourced by the scripts that drive the web site in a browser: installs what is missing of
# Debian's three browser engines (Chromium, Firefox ESR, WebKitGTK's MiniBrowser with its
# WebDriver, and its Python binding, which prints where the driver cannot), the X server, input
# and clipboard tools that Firefox and WebKit run with, the nginx that the deployment tests serve
# through, Node.js,
# and the tests' npm packages (tests/web/package-lock.json).
# shellcheck shell=bash
. scripts/install-missing.sh
install_missing nodejs chromium firefox-esr webkit2gtk-driver python3-gi gir1.2-webkit2-4.1 gir1.2-gtk-3.0 \
    xvfb xauth xdotool xclip nginx-light \
    fonts-liberation poppler-utils
# Node.js from elsewhere brings its own npm; Debian's would replace that Node.js.
command -v npm >/dev/null || install_missing npm
if [ ! tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ]; then
    (cd tests/web && npm ci --no-audit --no-fund)
fi
