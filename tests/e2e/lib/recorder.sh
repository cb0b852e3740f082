#!/bin/sh
# A desktop's "default handler" for end-to-end runs: records each argument it
# gets, NUL-terminated, so a test can see exactly what arrived.
for a in "$@"; do printf '%s\0' "$a"; done >> "$KOVA_E2E_OPEN_LOG"
printf '\n' >> "$KOVA_E2E_OPEN_LOG.calls"
