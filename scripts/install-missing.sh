# Sourced by the project's scripts: install_missing PACKAGE... installs, through apt-get, the
# Debian packages that are not installed yet (with sudo when not run as root).
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

install_missing() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
            missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        # Scripts run side by side may install at the same time: one waits for the other.
        $sudo flock /var/lock/torvane-apt.lock sh -c 'apt-get update -q &&
            DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
                -o DPkg::Lock::Timeout=600 "$@"' install "${missing[@]}"
    fi
}

# add_architecture ARCH: lets apt install packages of another Debian architecture (Wine's
# 32-bit side is wine32:i386); install_missing then updates the package lists.
add_architecture() {
    dpkg --print-foreign-architectures | grep -qx "$1" ||
        $sudo flock /var/lock/torvane-apt.lock dpkg --add-architecture "$1"
}
