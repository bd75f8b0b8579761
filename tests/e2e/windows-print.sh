#!/usr/bin/env bash
# Print from the Windows program under Wine to a print queue, as a user's job goes: Wine's own
# print dialog confirmed with Return, the notebook drawn by Qt's Windows print engine on Wine's
# PostScript driver and handed to a CUPS queue; the test's own scheduler keeps the job, which
# Ghostscript reads back as text: the product name, the separator and the page's two lines.
# Wine's driver crashes on an OpenType font with CFF outlines (get_glyf_pos in its type42.c), so
# Wine is shown only the TrueType fonts, through a fontconfig of the test's own.
# Usage: tests/support/xsession --require xdotool --require wine --require wineboot
#            --require wineserver --require gs -- windows-print.sh ZIP
set -euo pipefail

zip=$1
. "$(dirname "$0")/../support/e2e.sh"

cupsd=$(PATH=/usr/sbin:/sbin:$PATH command -v cupsd || true)
lpadmin=$(PATH=/usr/sbin:/sbin:$PATH command -v lpadmin || true)
if [ -z "$cupsd" ] || [ -z "$lpadmin" ]; then
    echo "SKIP: cupsd or lpadmin is not installed (scripts/install-deps windows installs them)"
    exit 77
fi
if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: the scheduler must run as root to start its backend"
    exit 77
fi

# The scheduler's files, its socket and the jobs it keeps are the test's. Its backend is the
# root's alone (mode 0700), which the scheduler then runs as root: the user lp may not reach a
# test's folder at all.
cups=$work/cups
mkdir -p "$cups"/{conf,spool,cache,state,log,tmp} "$cups/serverbin/backend" "$work/jobs"
chmod 1777 "$cups/tmp"
for part in daemon filter cgi-bin driver monitor notifier; do
    ln -s "/usr/lib/cups/$part" "$cups/serverbin/$part"
done
cat >"$cups/serverbin/backend/capture" <<'BACKEND'
#!/bin/sh
# Keeps each job's data in the folder its device URI names.
[ $# -eq 0 ] && { echo 'direct capture "Unknown" "Capture"'; exit 0; }
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"${DEVICE_URI#capture:}/job-$1.ps"
BACKEND
chmod 700 "$cups/serverbin/backend/capture"
cat >"$cups/conf/cupsd.conf" <<CONF
Listen $cups/cups.sock
Browsing No
WebInterface No
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
CONF
cat >"$cups/conf/cups-files.conf" <<CONF
ServerRoot $cups/conf
ServerBin $cups/serverbin
RequestRoot $cups/spool
CacheDir $cups/cache
StateDir $cups/state
TempDir $cups/tmp
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
CONF
"$cupsd" -f -c "$cups/conf/cupsd.conf" -s "$cups/conf/cups-files.conf" >"$work/cupsd.log" 2>&1 &
pids+=("$!")
export CUPS_SERVER=$cups/cups.sock
wait_until 20 test -S "$CUPS_SERVER" ||
    fail "the scheduler made no socket within 20 s: $(cat "$work/cupsd.log")"
# A raw queue: the job's PostScript, as Wine made it, is what the backend keeps.
added() {
    "$lpadmin" -p VihkuraJobs -E -v "capture:$work/jobs" -m raw >>"$work/lpadmin.log" 2>&1 &&
        "$lpadmin" -d VihkuraJobs >>"$work/lpadmin.log" 2>&1
}
wait_until 20 added || fail "the queue could not be added: $(cat "$work/lpadmin.log")"

cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype</dir>
  <cachedir>$work/fontcache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE=$work/fonts.conf
. "$(dirname "$0")/../support/wine-e2e.sh"

unpack_zip "$zip"

# The lines of the printout that are not empty, without the blanks Ghostscript sets them in by
# and the CR LF it ends them with.
printed_lines() {
    local job
    job=$(ls "$work"/jobs/job-*.ps 2>/dev/null | tail -n1)
    [ -n "$job" ] || return 0
    gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile=- "$job" 2>/dev/null |
        tr -d '\r' | sed 's/^ *//; s/ *$//; /^$/d'
}
expected=$'Vihkura 99\n-----\nensimmainen rivi\ntoinen'
printed() {
    [ "$(printed_lines)" = "$expected" ]
}

start_in "$folder"
xdotool type --delay 50 'ensimmainen rivi'
key Return
xdotool type --delay 50 'toinen'
key ctrl+p
wait_until 20 find_window '^Print$' || fail "Wine's print dialog did not appear within 20 s"
focus_titled '^Print$' "the print dialog"
key Return
wait_until 60 printed ||
    fail "the queue got no printout of the notebook within 60 s; it holds" \
        "'$(printed_lines | tr '\n' /)'; the scheduler's jobs:" \
        "$(lpstat -W all -o 2>&1; cat "$cups/log/error_log" 2>/dev/null)"

# Exit asks about the changes; No gives them up, and the program ends.
focus_main_window
key alt+t
key l
wait_until 20 find_window '^Vihkura 99$' || fail "Exit asked nothing about the changes within 20 s"
focus_titled '^Vihkura 99$' "the save question"
key alt+e
wait_for_end

echo "PASS: the Windows program under Wine printed the notebook to a CUPS queue, which got the" \
    "product name, the separator and the page's lines"
