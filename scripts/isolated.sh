#!/usr/bin/env bash
# Runs a command in a private network namespace that has only its own loopback,
# so the fixed port 127.0.0.1:3001 the pages talk to never meets another run's
# (an end-to-end test, or the program itself started by hand). Where no
# namespace can be made, the command runs as it is.
set -euo pipefail
if command -v ip >/dev/null && unshare --net true 2>/dev/null; then
  exec unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
echo "note: no private network namespace here; port 3001 is shared with this machine's other runs" >&2
exec "$@"
