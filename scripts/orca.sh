# Sourced by the scripts that hear the window through the screen reader Orca, inside a session
# bus of their own, after scripts/common.sh and once an X server of their own is up: starts the
# accessibility bus, a window manager and Orca, speaking Bulgarian as a Bulgarian student's
# does, and reads back what Orca says. Orca writes every phrase it would speak to its debug log;
# no synthesiser is needed.
# shellcheck shell=bash

# The packages these need, to be installed before the session starts.
# shellcheck disable=SC2034 # used by the scripts that source this one
orca_packages=(orca at-spi2-core dbus-daemon openbox xdotool locales-all fonts-liberation)

# start_orca WORK: starts all three, with a fresh HOME under the folder WORK.
start_orca() {
    local work=$1
    # Orca keeps its settings under HOME; a fresh one gives its defaults.
    export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config
    mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
    export LANG=bg_BG.UTF-8 LC_ALL=bg_BG.UTF-8 LANGUAGE=bg
    orca_log=$work/orca.log

    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    stop_on_exit $!
    openbox >/dev/null 2>&1 &
    stop_on_exit $!
    # Orca's own launcher, as `orca --debug-file LOG` runs it, but with its log written line by
    # line, to be read while it runs, and without its look for other Orcas of this user by
    # process name: those of other sessions on this machine are not this test's to refuse or
    # to end.
    /usr/bin/python3 - "$orca_log" >/dev/null 2>&1 <<'EOF_ORCA' &
import functools, runpy, sys
log = sys.argv[1]
sys.argv = ["orca", "--debug-file", log]
launcher = runpy.run_path("/usr/bin/orca", run_name="orca_launcher")["main"].__globals__
launcher["open"] = functools.partial(open, buffering=1)
launcher["otherOrcas"] = lambda: []
launcher["setProcessName"] = lambda name: None
sys.exit(launcher["main"]())
EOF_ORCA
    stop_on_exit $!
    heard=0
    # Orca says it is on in the language of the session.
    expect_words "once started" "Екранният четец е включен"
}

# list_role: the word Orca says for a list's role as the focus enters the list, as a Qt list
# view gives it (AT-SPI's list): «списък» up to Orca 43 (Debian 12); nothing from Orca 48
# (Debian 13) on, which names the role of a list and of its lines only when asked where the
# focus is (its speech generator leaves them out of every other presentation).
list_role() {
    if dpkg --compare-versions "$(dpkg-query -W -f='${Version}' orca)" ge 48; then
        echo ""
    else
        echo "списък"
    fi
}

# menu_copy_told: the words Orca says of a copy made by a menu's command: «Избраното е копирано в
# буфера за обмен.» up to Orca 43, which tells any change of the clipboard to the text of what
# has the focus; nothing from Orca 48 on, which tells a copy only after the copy keys themselves.
menu_copy_told() {
    if dpkg --compare-versions "$(dpkg-query -W -f='${Version}' orca)" ge 48; then
        echo ""
    else
        echo "Избраното е копирано в буфера за обмен."
    fi
}

# orca_words TEXT: TEXT with the words that differ between Orca's versions put in for their
# marks: {list role} (list_role) and {menu copy told} (menu_copy_told).
orca_words() {
    local text=$1
    text=${text//"{list role}"/$(list_role)}
    text=${text//"{menu copy told}"/$(menu_copy_told)}
    echo "$text"
}

# spoken: the phrases Orca has spoken so far, one a line, without its voice settings, which
# follow the phrase with or without a blank between. A phrase that holds a line end (Orca 48
# speaks a text line with its own) goes on over the log's next lines, indented: those are
# joined to it with a blank.
spoken() {
    awk '
        / - SPEECH OUTPUT: \047/ { phrase = $0 }
        phrase == "" { next }
        phrase != $0 { sub(/^ +/, ""); phrase = phrase " " $0 }
        phrase ~ /\047 *([[{].*)?$/ { print phrase; phrase = "" }
    ' "$orca_log" 2>/dev/null |
        sed -n "s/^.* - SPEECH OUTPUT: '\(.*\)'\( *[[{].*\)\?$/\1/p"
}

# words: the words of the text on standard input, one a line, without the marks that end a
# sentence or a phrase; Orca splits and joins its phrases differently from release to release.
# A no-break space is a blank too. Byte by byte: what is not ASCII is part of a word.
words() {
    LC_ALL=C sed 's/\xc2\xa0/ /g' | LC_ALL=C tr -s '[:space:]' '\n' | LC_ALL=C sed 's/[.,;:]*$//; /^$/d'
}

# speech_has HEARD EXPECTED: whether the words of EXPECTED follow each other in HEARD, both one
# word a line; the number of HEARD's line after the last of them, on standard output.
speech_has() {
    awk -v expected="$2" '
        BEGIN { n = split(expected, want, "\n") }
        { got[NR] = $0 }
        END {
            for (start = 1; start + n - 1 <= NR; ++start) {
                for (k = 1; k <= n && got[start + k - 1] == want[k]; ++k) {}
                if (k > n) { print start + n - 1; exit 0 }
            }
            exit 1
        }' "$1"
}

heard=0 # words already checked
# hears WHAT TEXT [SECONDS]: waits until Orca says the words of TEXT, one after the other, after
# what was checked; SECONDS at most, 20 by default, for a slow machine's first start of Orca.
# Fails, saying what Orca said instead, when it does not.
hears() {
    local what=$1 expected line all
    expected=$(words <<<"$2")
    all=$(mktemp)
    for _ in $(seq $((${3:-20} * 10))); do
        { spoken | words | tail -n +$((heard + 1)); } >"$all" || true
        if line=$(speech_has "$all" "$expected"); then
            heard=$((heard + line))
            rm -f "$all"
            echo "Orca, $what: '$2'"
            return 0
        fi
        sleep 0.1
    done
    rm -f "$all"
    echo "Orca said, since the last check:" >&2
    spoken_since_check >&2
    return 1
}

# expect_words WHAT TEXT [SECONDS]: the same, ending the script when Orca does not say them.
expect_words() {
    hears "$@" || fail "$1: Orca did not say '$2'"
}

# spoken_since_check: the phrases that hold the words not checked yet.
spoken_since_check() {
    local phrase count=0
    spoken | while IFS= read -r phrase; do
        count=$((count + $(words <<<"$phrase" | wc -l)))
        ((count > heard)) && printf '%s\n' "$phrase"
    done
}

# mark_heard: what Orca said so far counts as checked.
mark_heard() {
    heard=$(spoken | words | wc -l)
}

keys() {
    xdotool key --delay 150 "$@"
}
