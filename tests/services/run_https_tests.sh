#!/usr/bin/env bash
# Runs HTTPS tests (the manifest request, the editor's update check, a hosted plug-in's unload
# during a stalled check) against a local test site, inside private mount
# and network namespaces: the network has only a loopback interface, so nothing can leave the
# machine, and the site's host resolves to 127.0.0.1 through a private hosts file. Curl checks
# certificates against the system bundle only (it ignores SSL_CERT_FILE and CURL_CA_BUNDLE), so
# a bundle holding this run's test CA is bind-mounted over it, for this namespace alone. The
# module itself has no switch for any of this.
#
#   run_https_tests.sh [--dead-resolver] <test binary> <site host> [gtest arguments...]
#
# With --dead-resolver the site's host is not in the hosts file: names are looked up through a
# private resolv.conf naming a local name server that reads every query and answers none
# (dead_name_server.py), as behind a firewall that drops DNS. No HTTPS site is served then.
#
# Exits 77 (skipped) where the namespaces cannot be made (as root, or in a user namespace of
# its own where the kernel allows one), and where any selected test skipped or none ran
# (gtest_verdict.py): give it a --gtest_filter for exactly the tests meant for its sandbox.
set -euo pipefail

SKIP=77
inside=""
if [ "${1:-}" = "--in-namespaces" ]; then
    inside=1
    shift
fi
dead_resolver=""
if [ "${1:-}" = "--dead-resolver" ]; then
    dead_resolver=1
    shift
fi
binary="$1"
site_host="$2"
shift 2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python=/usr/bin/python3   # Debian's, whatever python3 the PATH finds first
bundle=/etc/ssl/certs/ca-certificates.crt

if [ -z "$inside" ]; then
    for tool in "$python" openssl ip unshare mount; do
        command -v "$tool" >/dev/null || { echo "https tests: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    done
    [ -x "$binary" ] || { echo "https tests: no test binary at $binary" >&2; exit 1; }

    # As root, or else as root of a user namespace of its own where the kernel allows one.
    namespaces=(--mount --net)
    if ! unshare "${namespaces[@]}" true 2>/dev/null; then
        namespaces=(--user --map-root-user --mount --net)
        if ! unshare "${namespaces[@]}" true 2>/dev/null; then
            echo "SKIPPED: the HTTPS tests need private mount and network namespaces" \
                 "(unshare --mount --net), which cannot be made here" >&2
            exit $SKIP
        fi
    fi

    exec unshare "${namespaces[@]}" -- "$0" --in-namespaces ${dead_resolver:+--dead-resolver} "$binary" "$site_host" "$@"
fi

# Inside the namespaces from here on. Mounts are private to them (unshare's default). Nothing
# is mounted unless this really is a mount namespace of its own with a loopback-only network.
if [ "$(readlink /proc/self/ns/mnt)" = "$(readlink /proc/1/ns/mnt)" ] \
   || [ "$(awk -F: 'NR > 2 { gsub(/ /, "", $1); if ($1 != "lo") print $1 }' /proc/self/net/dev)" != "" ]; then
    echo "https tests: not inside private mount and network namespaces; nothing was changed" >&2
    exit 1
fi

unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

work="$(mktemp -d /tmp/vesk-https.XXXXXX)"
server_pid=""

cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

ip link set lo up

wait_until_ready() {   # pid, ready file, what
    for _ in $(seq 100); do
        [ -s "$2" ] && return 0
        kill -0 "$1" 2>/dev/null || { echo "https tests: the $3 did not start" >&2; exit 1; }
        sleep 0.1
    done
    echo "https tests: the $3 is not ready" >&2
    exit 1
}

# Runs the selected tests, which are exactly those meant for this sandbox, and exits with the
# outcome: a failure fails the run, and a run in which any of them skipped, or none ran, is
# skipped (77), never passed.
run_tests_and_exit() {
    local report="$work/report.xml" status=0
    "$binary" "$@" --gtest_output="xml:$report" || status=$?
    [ "$status" -eq 0 ] && { "$python" "$here/gtest_verdict.py" "$report" || status=$?; }
    exit "$status"
}

if [ -n "$dead_resolver" ]; then
    [ -e /etc/resolv.conf ] || { echo "SKIPPED: no /etc/resolv.conf to stand in for" >&2; exit $SKIP; }

    printf '127.0.0.1 localhost\n' > "$work/hosts"
    sed 's/^hosts:.*/hosts: files dns/' /etc/nsswitch.conf > "$work/nsswitch.conf"
    # The C library's defaults, written out: five seconds per try, two tries.
    printf 'nameserver 127.0.0.1\noptions timeout:5 attempts:2\n' > "$work/resolv.conf"
    mount --bind "$work/hosts" /etc/hosts
    mount --bind "$work/nsswitch.conf" /etc/nsswitch.conf
    mount --bind "$work/resolv.conf" /etc/resolv.conf

    export VESK_DEAD_RESOLVER_SANDBOX=1
    export VESK_DEAD_RESOLVER_LOG="$work/queries.log"
    export VESK_DEAD_RESOLVER_MODE="$work/resolver-mode"
    : > "$VESK_DEAD_RESOLVER_LOG"
    echo silent > "$VESK_DEAD_RESOLVER_MODE"

    "$python" "$here/dead_name_server.py" --log "$VESK_DEAD_RESOLVER_LOG" --mode "$VESK_DEAD_RESOLVER_MODE" \
        --ready "$work/ready" --lifetime 120 &
    server_pid=$!
    wait_until_ready "$server_pid" "$work/ready" "dead name server"

    run_tests_and_exit "$@"
fi

export VESK_HTTPS_SANDBOX=1

# A test CA for this run, the site's certificate, one for another name only, and one for the
# site's host from a CA that nobody trusts.
certs="$work/certs"
mkdir -p "$certs"
newkey=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)

make_ca() {   # name, subject
    openssl req -x509 "${newkey[@]}" -keyout "$certs/$1-ca.key" -out "$certs/$1-ca.crt" -days 2 \
        -subj "/CN=$2" -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

make_cert() {   # name, ca, subject alternative names
    openssl req "${newkey[@]}" -keyout "$certs/$1.key" -out "$certs/$1.csr" -subj "/CN=$1" 2>/dev/null
    printf 'subjectAltName=%s\nbasicConstraints=critical,CA:FALSE\nextendedKeyUsage=serverAuth\nkeyUsage=critical,digitalSignature\n' "$3" \
        > "$certs/$1.ext"
    openssl x509 -req -in "$certs/$1.csr" -CA "$certs/$2-ca.crt" -CAkey "$certs/$2-ca.key" \
        -CAcreateserial -out "$certs/$1.crt" -days 2 -extfile "$certs/$1.ext" 2>/dev/null
}

make_ca test "Vesk1 HTTPS test CA"
make_ca stranger "Untrusted test CA"
make_cert site test "DNS:$site_host,DNS:www.$site_host,DNS:other.example"
make_cert wronghost test "DNS:elsewhere.example"
make_cert untrusted stranger "DNS:$site_host,DNS:www.$site_host"

printf '127.0.0.1 localhost\n127.0.0.1 %s www.%s other.example elsewhere.example\n' "$site_host" "$site_host" \
    > "$work/hosts"
sed 's/^hosts:.*/hosts: files/' /etc/nsswitch.conf > "$work/nsswitch.conf"
cat "$bundle" "$certs/test-ca.crt" > "$work/ca-certificates.crt"

mount --bind "$work/hosts" /etc/hosts
mount --bind "$work/nsswitch.conf" /etc/nsswitch.conf
mount --bind "$work/ca-certificates.crt" "$bundle"

export VESK_HTTPS_SERVER_LOG="$work/requests.log"
: > "$VESK_HTTPS_SERVER_LOG"

# What the manifest's own address answers; the tests switch it (tests/support/HttpsTestSite.h).
export VESK_HTTPS_MANIFEST_MODE="$work/manifest-mode"
echo good > "$VESK_HTTPS_MANIFEST_MODE"

"$python" "$here/https_test_server.py" --certs "$certs" --site-host "$site_host" \
    --log "$VESK_HTTPS_SERVER_LOG" --ready "$work/ready" --lifetime 120 \
    --manifest-mode "$VESK_HTTPS_MANIFEST_MODE" &
server_pid=$!

wait_until_ready "$server_pid" "$work/ready" "test server"

run_tests_and_exit "$@"
