#!/usr/bin/env bash
# Builds the app (optimised, g++) with its default content and starts it headless, with the
# simulated update server serving the update tree the build wrote, so the start-up updates its
# resources from it, and the simulated application server playing the demo account
# (content/sim/appserver-demo.txt), which the app signs in to.
#   scripts/run.sh [app options...]     every option of orvane-app (scripts/run.sh --help lists them)
#     --update-url URL  ask that update server instead; no simulated server is started
#   ORVANE_APP_BUILD=DIR  the build folder (default build/app); ORVANE_JOBS=N  build jobs
#     --audio-wav FILE  what the app plays goes to FILE (OpenAL Soft's wave writer) instead of the
#                       host's default device
#   ORVANE_UPDATE_PORT=N  the simulated update server's port on 127.0.0.1 (default: a free one)
#     --app-server HOST:PORT  sign in there instead; no simulated application server is started
#   ORVANE_APPSERVER_PORT=N  the simulated application server's port (default: a free one)
#     --demo-camera     the camera plays the demo frame (the demo account's QR code, written by
#                       tools/qr-frames into the build's content/demo-camera)
#     --sample NAME     builds the sample content/samples/NAME and runs it (its data folder in
#                       place of the default content); --help lists the samples
#   ORVANE_ACCOUNTSITE_PORT=N  the simulated account site's port (default: a free one); its test
#                       account is "player" with the password "secret"
# The app checks the options: one it does not know, or one without its value, ends the run with
# status 2 before a frame is drawn.
# The app is configured as the shipping pass of scripts/test.sh configures the one its road tests
# run (orvane_configure_shipping): what passes there is what runs here.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/lib/passes.sh"
jobs="${ORVANE_JOBS:-$(nproc)}"
build="${ORVANE_APP_BUILD:-$root/build/app}"
samples="$root/content/samples"
# How long a simulated peer may take to name its address: a hang guard, far above the fraction of
# a second it takes, since a loaded machine (CI's) starts a process slowly.
start_guard=60
start_polls=$((start_guard * 20))

# Each folder of content/samples is a sample, its about.txt the one line that says what it shows.
list_samples() {
    local folder about
    for folder in "$samples"/*/; do
        about=""
        [ -f "$folder/about.txt" ] && IFS= read -r about <"$folder/about.txt"
        printf '  %-14s %s\n' "$(basename "$folder")" "$about"
    done
}

port="${ORVANE_UPDATE_PORT:-0}"
if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || [ "$((10#$port))" -gt 65535 ]; then
    echo "run.sh: ORVANE_UPDATE_PORT takes a port number (0 to 65535, 0 for any free one), not \"$port\"" >&2
    exit 2
fi
port="$((10#$port))"
appport="${ORVANE_APPSERVER_PORT:-0}"
if ! [[ "$appport" =~ ^[0-9]{1,5}$ ]] || [ "$((10#$appport))" -gt 65535 ]; then
    echo "run.sh: ORVANE_APPSERVER_PORT takes a port number (0 to 65535, 0 for any free one), not \"$appport\"" >&2
    exit 2
fi
appport="$((10#$appport))"

# --audio-wav is this script's: OpenAL Soft reads its driver choice from the file ALSOFT_CONF
# names, so a run writes what it plays.
args=()
demo_camera=""
sample=""
help=""
own_data=""
while [ $# -gt 0 ]; do
    if [ "$1" = "--demo-camera" ]; then
        demo_camera=1
        shift
        continue
    fi
    if [ "$1" = "--sample" ]; then
        # Only a folder's own name: the name becomes a path and a build target.
        if [ $# -lt 2 ] || ! [[ "$2" =~ ^[A-Za-z0-9_-]+$ ]] || [ ! -d "$samples/$2" ]; then
            if [ $# -lt 2 ]; then
                echo "run.sh: --sample takes the name of a sample; the samples are:" >&2
            else
                echo "run.sh: no sample \"$2\"; the samples are:" >&2
            fi
            list_samples >&2
            exit 2
        fi
        sample="$2"
        shift 2
        continue
    fi
    case "$1" in
    --help | -h) help=1 ;;
    --data) own_data=1 ;;
    esac
    if [ "$1" = "--audio-wav" ]; then
        if [ $# -lt 2 ] || [ -z "$2" ]; then
            echo "run.sh: --audio-wav takes the file to write" >&2
            exit 2
        fi
        wav="$(realpath -m -- "$2")"
        conf="$(mktemp -t orvane-alsoft.XXXXXX)"
        printf '[general]\ndrivers = wave\n\n[wave]\nfile = %s\n' "$wav" >"$conf"
        export ALSOFT_CONF="$conf"
        shift 2
        continue
    fi
    args+=("$1")
    shift
done
set -- ${args[@]+"${args[@]}"}
if [ -n "$sample" ] && [ -n "$own_data" ]; then
    echo "run.sh: --sample $sample runs that sample's data folder; leave out --data" >&2
    exit 2
fi

# One configure and build at a time in a folder: two runs started together (the samples' road
# test runs several) would otherwise write the same build records at once. The apps themselves run
# side by side.
mkdir -p "$build"
exec {build_lock}>"$build/.run-build.lock"
flock "$build_lock"
orvane_configure_shipping "$build"
sample_target=()
[ -n "$sample" ] && sample_target=("orvane_sample_content_$sample")
cmake --build "$build" -j "$jobs" --target orvane_app_run ${sample_target[@]+"${sample_target[@]}"} >&2
exec {build_lock}>&-
if [ -n "$help" ]; then
    "$build/Classes/orvane-app" --help
    cat <<EOF

scripts/run.sh takes every option above and these of its own:
  --sample NAME       build the sample content/samples/NAME and run it
  --demo-camera       the camera plays the demo account's QR code
  --audio-wav FILE    what the app plays goes to FILE
the samples:
EOF
    list_samples
    exit 0
fi
if [ -n "$demo_camera" ]; then
    set -- "$@" --camera "$build/content/demo-camera"
fi
# The sample's data folder first, so that the user's options follow it.
if [ -n "$sample" ]; then
    set -- --data "$build/content-samples/$sample/Data" "$@"
fi

for arg in "$@"; do
    case "$arg" in
    --update-url) exec "$build/Classes/orvane-app" "$@" ;;
    esac
done

# The server's first line names its URL; it ends when the app (this process, after the exec)
# has ended.
log="$(mktemp -t orvane-updateserver.XXXXXX)"
"$build/tools/updateserver-sim/updateserver-sim" --port "$port" --root "$build/content/update-server" \
    >"$log" 2>&1 </dev/null &
server=$!
url=""
for _ in $(seq "$start_polls"); do
    url="$(sed -n 's/^updateserver-sim: \(http:[^ ]*\) serving .*/\1/p' "$log")"
    [ -n "$url" ] && break
    if ! kill -0 "$server" 2>/dev/null; then
        cat "$log" >&2
        echo "run.sh: the update server could not start on 127.0.0.1 port $port (in use?);" \
            "set ORVANE_UPDATE_PORT to a free port or leave it unset for any free one" >&2
        rm -f "$log"
        exit 1
    fi
    sleep 0.05
done
rm -f "$log"
if [ -z "$url" ]; then
    kill "$server" 2>/dev/null || true
    echo "run.sh: the update server did not answer within $start_guard s" >&2
    exit 1
fi
echo "run.sh: update server $url" >&2

# The application server: the demo account, unless the user names a server of their own. Its
# first line names its port.
appargs=()
appserver=""
own_appserver=""
for arg in "$@"; do
    [ "$arg" = "--app-server" ] && own_appserver=1
done
gameserver=""
if [ -z "$own_appserver" ]; then
    # The demo game server first, on a free port: the application server's entry to it names
    # its address. One that does not start leaves the app without a game server, not without a run.
    gamelog="$(mktemp -t orvane-gameserver.XXXXXX)"
    "$build/tools/gameserver-sim/gameserver-sim" --port 0 --script "$root/content/sim/gameserver-demo.txt" \
        >"$gamelog" 2>&1 </dev/null &
    gameserver=$!
    gameaddress=""
    for _ in $(seq "$start_polls"); do
        gameaddress="$(sed -n 's/^listening on \(127\.0\.0\.1:[0-9]*\)$/\1/p' "$gamelog")"
        [ -n "$gameaddress" ] && break
        kill -0 "$gameserver" 2>/dev/null || break
        sleep 0.05
    done
    gameargs=()
    if [ -n "$gameaddress" ]; then
        echo "run.sh: game server $gameaddress" >&2
        gameargs=(--game-server "$gameaddress")
    else
        cat "$gamelog" >&2
        echo "run.sh: the game server did not start; the app runs without it" >&2
        kill "$gameserver" 2>/dev/null || true
        gameserver=""
    fi
    rm -f "$gamelog"
    applog="$(mktemp -t orvane-appserver.XXXXXX)"
    # The demo server dates its notices from one moment kept beside the build, the first run's: each
    # run's server sends the same notices, which the app already holds, instead of new ones.
    nowfile="$build/demo-server-now"
    demonow="$(cat "$nowfile" 2>/dev/null || true)"
    if ! [[ "$demonow" =~ ^[1-9][0-9]{0,9}$ ]]; then
        demonow="$(date +%s)"
        echo "$demonow" >"$nowfile"
    fi
    "$build/tools/appserver-sim/appserver-sim" --port "$appport" --script "$root/content/sim/appserver-demo.txt" \
        --now "$demonow" ${gameargs[@]+"${gameargs[@]}"} >"$applog" 2>&1 </dev/null &
    appserver=$!
    address=""
    for _ in $(seq "$start_polls"); do
        address="$(sed -n 's/^listening on \(127\.0\.0\.1:[0-9]*\)$/\1/p' "$applog")"
        [ -n "$address" ] && break
        if ! kill -0 "$appserver" 2>/dev/null; then
            cat "$applog" >&2
            echo "run.sh: the application server could not start on 127.0.0.1 port $appport (in use?);" \
                "set ORVANE_APPSERVER_PORT to a free port or leave it unset for any free one" >&2
            rm -f "$applog"
            kill "$server" $gameserver 2>/dev/null || true
            exit 1
        fi
        sleep 0.05
    done
    rm -f "$applog"
    if [ -z "$address" ]; then
        kill "$server" "$appserver" $gameserver 2>/dev/null || true
        echo "run.sh: the application server did not start within $start_guard s" >&2
        exit 1
    fi
    echo "run.sh: application server $address" >&2
    appargs=(--app-server "$address")
fi
# The novel service: the catalogue over TLS with a certificate of its own, which the app is told
# to trust. A service that does not start leaves the app without novels, not without a run.
novelstate="$(mktemp -d -t orvane-novel.XXXXXX)"
novellog="$novelstate/log"
# Made before the service starts: the loop below reads it at once, maybe before the service's
# own redirection has created it.
: >"$novellog"
"$build/tools/novelservice-sim/novelservice-sim" --port "${ORVANE_NOVEL_PORT:-0}" \
    --catalogue "$root/content/sim/novels.txt" --signing-key orvane-novel-sim --cert-out "$novelstate/ca.pem" \
    --pages "$root/content/web/portal" >"$novellog" 2>&1 </dev/null &
novelserver=$!
novel=""
for _ in $(seq "$start_polls"); do
    novel="$(sed -n 's/^novelservice-sim: \(https:\/\/127\.0\.0\.1:[0-9]*\) serving .*/\1/p' "$novellog")"
    [ -n "$novel" ] && break
    kill -0 "$novelserver" 2>/dev/null || break
    sleep 0.05
done
service_args=()
if [ -n "$novel" ] && [ -s "$novelstate/ca.pem" ]; then
    echo "run.sh: novel service $novel" >&2
    service_args+=(--service "novel=$novel" --ca-file "$novelstate/ca.pem")
    # The information portal's pages come from the same simulated service.
    service_args+=(--service "portal=$novel")
else
    cat "$novellog" >&2
    echo "run.sh: the novel service did not start; the app runs without it" >&2
    kill "$novelserver" 2>/dev/null || true
    novelserver=""
fi
# The account site passports sign in to: over TLS with a certificate of its own, trusted by the
# app's account-site client only. A site that does not start leaves passports unable to sign in.
sitelog="$(mktemp -t orvane-accountsite.XXXXXX)"
"$build/tools/accountsite-sim/accountsite-sim" --port "${ORVANE_ACCOUNTSITE_PORT:-0}" >"$sitelog" 2>&1 </dev/null &
siteserver=$!
site=""
sitecert=""
for _ in $(seq "$start_polls"); do
    site="$(sed -n '1s/^\(https:\/\/127\.0\.0\.1:[0-9]*\/[^ ]*\)$/\1/p' "$sitelog")"
    sitecert="$(sed -n 's/^certificate \(.*\)$/\1/p' "$sitelog")"
    [ -n "$site" ] && [ -n "$sitecert" ] && break
    kill -0 "$siteserver" 2>/dev/null || break
    sleep 0.05
done
if [ -n "$site" ] && [ -s "$sitecert" ]; then
    echo "run.sh: account site $site" >&2
    service_args+=(--account-site "$site" --account-site-ca "$sitecert")
else
    cat "$sitelog" >&2
    echo "run.sh: the account site did not start; passports cannot sign in" >&2
    kill "$siteserver" 2>/dev/null || true
    siteserver=""
fi
rm -f "$sitelog"
app=$$
( while kill -0 "$app" 2>/dev/null; do sleep 0.2; done; kill "$server" $appserver $gameserver $novelserver $siteserver 2>/dev/null
  rm -rf "$novelstate" ) </dev/null >/dev/null 2>&1 &
# The content's web pages (help, feedback, password) are served beside the update tree.
service_args+=(--service "web=$url/web")
# The user's options come last, so one without its value is named as such by the app.
exec "$build/Classes/orvane-app" --update-url "$url" "${service_args[@]}" ${appargs[@]+"${appargs[@]}"} "$@"
