#!/bin/sh
# Runs a test program as an ordinary user when started as root, so the tests
# of "permission denied" test something instead of skipping (root reads every
# file). As any other user it runs the program as it is.
if [ "$(id -u)" != 0 ]; then
  exec "$@"
fi
user=nobody
if command -v setpriv >/dev/null 2>&1 && id -u "$user" >/dev/null 2>&1; then
  uid=$(id -u "$user")
  gid=$(id -g "$user")
  drop="setpriv --reuid=$uid --regid=$gid --clear-groups"
  # The program and its build folder must be readable by that user.
  if $drop test -x "$1" 2>/dev/null; then
    unset XDG_RUNTIME_DIR
    HOME=${TMPDIR:-/tmp} exec $drop -- "$@"
  fi
  echo "note: $user cannot run $1 (its folders are not open to other users); running as root" >&2
else
  echo "note: no setpriv or no user $user; running as root" >&2
fi
exec "$@"
