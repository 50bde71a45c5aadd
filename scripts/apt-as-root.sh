#!/usr/bin/env bash
# apt-as-root.sh [--update] ARGUMENT...: runs `apt-get -y -q ARGUMENT...` as root, after `apt-get update` with
# --update: directly when run as root, otherwise through sudo, never asking a question (DEBIAN_FRONTEND=noninteractive
# reaches apt through sudo too, whose env_reset drops an exported one). When another program holds the package lock (an automatic update on a new machine, another
# install), it says so and waits for it, up to TIDEWICK_APT_LOCK_WAIT seconds (default 900), instead of failing.
# Without root or sudo rights it says what to run as root.
set -euo pipefail
update=false
[ "${1:-}" = --update ] && update=true && shift

wait_limit=${TIDEWICK_APT_LOCK_WAIT:-900}
[[ $wait_limit =~ ^[0-9]+$ ]] || { echo "TIDEWICK_APT_LOCK_WAIT must be a number of seconds" >&2; exit 2; }
if [ "$wait_limit" -ge 120 ]; then wait_text="$((wait_limit / 60)) minutes"; else wait_text="$wait_limit seconds"; fi
# What apt and dpkg lock: the package database (its front end and itself), the package lists, the downloads.
# (TIDEWICK_APT_LOCKS, files separated by spaces, names others: for the script's own test.)
read -r -a locks <<<"${TIDEWICK_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
/var/cache/apt/archives/lock}"

# "PID NAME" of a process holding a lock on FILE, from /proc/locks (readable by anyone), or nothing.
lock_holder() {
  local device inode id pid
  read -r device inode < <(stat -c '%d %i' "$1" 2>/dev/null) || return 0
  # "1: POSIX  ADVISORY  WRITE PID MAJOR:MINOR:INODE START END", the device in hex; a waiter's line has "->" after
  # the number.
  id=$(printf '%02x:%02x:%s' $(((device >> 8) & 0xfff)) $(((device & 0xff) | ((device >> 12) & 0xfff00))) "$inode")
  pid=$(awk -v id="$id" '$2 != "->" && $6 == id { print $5; exit }' /proc/locks 2>/dev/null) || return 0
  [ -n "$pid" ] || return 0
  echo "$pid $(cat "/proc/$pid/comm" 2>/dev/null || echo "a program")"
}

deadline=$((SECONDS + wait_limit))
told=""
# Returns once no lock is held; fails when the wait is over.
wait_for_locks() {
  local lock holder
  while :; do
    holder=""
    for lock in "${locks[@]}"; do
      holder=$(lock_holder "$lock")
      [ -n "$holder" ] && break
    done
    if [ -z "$holder" ]; then
      [ -n "$told" ] && echo "The package lock is free again; going on." >&2
      told=""
      return 0
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "Gave up waiting: ${holder#* } (process ${holder%% *}) still holds the package lock after" \
        "$wait_text. Run this command again once it has finished." >&2
      return 1
    fi
    if [ "$told" != "$holder" ]; then
      echo "Waiting for ${holder#* } (process ${holder%% *}) to finish with the package lock: another installation" \
        "or an automatic update is running. Waiting up to $wait_text..." >&2
      told=$holder
    fi
    sleep 2
  done
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && { sudo -n true 2>/dev/null || { [ -t 0 ] && sudo -v; }; }; then
    as_root=(sudo)
  else
    user=$(id -un)
    {
      if ! command -v sudo >/dev/null; then
        echo "Installing packages needs root, and this machine has no sudo."
      elif [ -t 0 ]; then
        echo "Installing packages needs root, and sudo does not let $user do it."
      else
        echo "Installing packages needs root, and sudo does not let $user do it without a password (there is no"
        echo "terminal to ask for one)."
      fi
      echo "As root, run:"
      echo "  $($update && echo "apt-get update && ")apt-get $(printf '%q ' "$@")"
      echo "or give $user sudo rights (as root: adduser $user sudo, then log in again), and run this command again."
    } >&2
    exit 1
  fi
fi

# apt waits for the package database itself (DPkg::Lock::Timeout) but not for the lists, and a lock may be taken
# between our look and apt's: a run that failed on a lock waits and tries again, within the same deadline.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
apt_get() {
  local status
  while :; do
    wait_for_locks
    set +e
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q \
      -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) "$@" 2>&1 | tee "$output"
    status=${PIPESTATUS[0]}
    set -e
    [ "$status" -eq 0 ] && return 0
    grep -q "Could not get lock" "$output" && [ "$SECONDS" -lt "$deadline" ] || return "$status"
  done
}
if $update; then apt_get update; fi
apt_get "$@"
