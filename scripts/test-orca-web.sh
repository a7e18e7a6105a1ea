#!/usr/bin/env bash
# Works the web page by keyboard alone under the screen reader Orca, in Chromium and in Firefox
# ESR, on an X server of its own with a window manager and an accessibility bus of their own,
# and checks what Orca says at each step of tests/orca/web-steps.txt, the same steps in both.
#   scripts/test-orca-web.sh [web tree [browser...]]    default: build-web, built first; both
#                                                       browsers (Chromium, Firefox)
set -euo pipefail
cd "$(dirname "$0")/.."

. scripts/common.sh
. scripts/orca.sh
if [ -z "${TORVANE_ORCA_SESSION:-}" ]; then
    tree=${1:-}
    if [ -z "$tree" ]; then
        tree=build-web
        scripts/build-web.sh "$tree"
    fi
    install_missing "${orca_packages[@]}" chromium firefox-esr python3 xclip
    . scripts/xvfb.sh
    start_xvfb
    # A session bus of its own, ended with the test; the accessibility bus is started from it.
    TORVANE_ORCA_SESSION=1 dbus-run-session -- "$0" "$tree" "${@:2}"
    exit
fi

tree=$1
browsers=("${@:2}")
[ ${#browsers[@]} -gt 0 ] || browsers=(Chromium Firefox)
work=$(mktemp -d)
on_exit "rm -rf $work"
# The site as a static host serves it, on a free port.
python3 scripts/serve-web.py "$tree/site" 0 >"$work/server.log" 2>&1 &
stop_on_exit $!
for _ in $(seq 100); do
    url=$(sed -n 's/^Serving //p' "$work/server.log")
    [ -n "$url" ] && break
    sleep 0.1
done
[ -n "$url" ] || fail "the site's server did not start"

start_orca "$work"
# Orca's whole log, for a look at why it said what it said, where TORVANE_ORCA_LOG names a file.
[ -z "${TORVANE_ORCA_LOG:-}" ] || on_exit "cp $work/orca.log '$TORVANE_ORCA_LOG'"

# run_step WHAT KEYS WORDS [SECONDS]: presses the keys, "type:TEXT" typing TEXT and "pause"
# waiting a second, and waits for the words, failing when they do not come; first_step WHAT
# WORDS: waits for the words of the page as it opens.
run_step() {
    local what=$1 key
    for key in $2; do
        case $key in
        type:*) xdotool type --delay 100 "${key#type:}" ;;
        pause) sleep 1 ;;
        *) keys "$key" ;;
        esac
    done
    hears "$what" "$3" "${4:-20}"
}

# A browser's first start with a fresh profile, on a slow machine, takes its time. Now and then
# (in Firefox, 1 run in 5 on a loaded machine) Orca takes the statement's focus at the page's
# load for its caret's move, and says nothing of it; a reload keeps Orca's focus where it was.
# As a student would, the test then leaves the statement and comes back to it, once.
first_step() {
    hears "$1" "$2" 60 && return
    echo "$1: Orca said nothing of the page's focus; Tab and Shift+Tab"
    keys Tab shift+Tab
    hears "$1, entered again" "$2"
}

# trimmed TEXT: TEXT without the blanks around it.
trimmed() {
    sed 's/^ *//; s/ *$//' <<<"$1"
}

# browser_steps NAME COMMAND...: the steps in the browser the command starts on the page, up to
# the first one whose words Orca does not say.
browser_steps() {
    local name=$1 what keys words browser status=0 first=1
    shift
    "$@" >>"$work/$name.log" 2>&1 &
    browser=$!
    on_exit "stop_process $browser"
    while IFS='|' read -r -u 3 what keys words; do
        [[ -z $what || $what == \#* ]] && continue
        if ((first)); then
            first_step "$name, $(trimmed "$what")" "$(trimmed "$words")" || status=1
            first=0
        else
            run_step "$name, $(trimmed "$what")" "$keys" "$(orca_words "$(trimmed "$words")")" ||
                status=1
        fi
        ((status == 0)) || break
    done 3<tests/orca/web-steps.txt
    if ((status == 0)); then
        # «Копирай» took the list's second line, whether Orca told the copy or not; read while
        # the browser, which holds the clipboard, still runs.
        copied=$(timeout 2 xclip -o -selection clipboard 2>/dev/null) || true
        [ "$copied" = " 143 =  12* 11 +  11" ] || fail "$name: the clipboard holds \"$copied\""
        echo "$name: the clipboard holds \"$copied\""
    fi
    stop_process "$browser"
    mark_heard
    return "$status"
}

# run_browser NAME COMMAND...: the steps in that browser. Orca's timing varies on a loaded
# machine, and now and then it misses a phrase that it says in other runs: where a step goes
# unheard, the browser starts again and all its steps run once more, and that second run must
# pass. The output says when that happened.
run_browser() {
    local name=$1
    [[ " ${browsers[*]} " == *" $name "* ]] || return 0
    echo "== $name"
    if ! browser_steps "$@"; then
        echo "== $name: a step went unheard; the browser starts again and its steps run once more"
        browser_steps "$@" || fail "$name: a step went unheard twice"
    fi
}

# Chromium gives screen readers its pages only when told to; as root it runs without its
# sandbox. Its user reads Bulgarian, the page's language: no offer to translate the page.
mkdir -p "$work/chromium/Default"
echo '{"intl": {"accept_languages": "bg,en-US,en"}, "translate": {"enabled": false}}' \
    >"$work/chromium/Default/Preferences"
chromium_flags=(--force-renderer-accessibility --user-data-dir="$work/chromium" --no-first-run
    --no-default-browser-check --password-store=basic --disable-gpu --start-maximized)
[ "$(id -u)" -ne 0 ] || chromium_flags+=(--no-sandbox)
run_browser Chromium chromium "${chromium_flags[@]}" "$url"

# Firefox with a fresh profile that asks nothing at its first start; it serves screen readers
# once the desktop says one may be running.
mkdir -p "$work/firefox"
cat >"$work/firefox/user.js" <<'EOF_PREFS'
user_pref("browser.shell.checkDefaultBrowser", false);
user_pref("browser.aboutwelcome.enabled", false);
user_pref("browser.startup.homepage_override.mstone", "ignore");
user_pref("startup.homepage_welcome_url", "");
user_pref("startup.homepage_welcome_url.additional", "");
user_pref("browser.startup.firstrunSkipsHomepage", true);
user_pref("trailhead.firstrun.didSeeAboutWelcome", true);
user_pref("datareporting.policy.firstRunURL", "");
user_pref("datareporting.policy.dataSubmissionEnabled", false);
user_pref("app.normandy.enabled", false);
user_pref("browser.newtab.preload", false);
user_pref("toolkit.telemetry.reportingpolicy.firstRun", false);
EOF_PREFS
export GNOME_ACCESSIBILITY=1
run_browser Firefox firefox-esr --no-remote --profile "$work/firefox" "$url"
