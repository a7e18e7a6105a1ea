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
        $sudo apt-get update -q
        $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
            "${missing[@]}"
    fi
}
