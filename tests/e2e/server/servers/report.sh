#!/bin/sh
# Reports how the program started it, then stays until it is killed: its
# ignored and blocked signals, its open descriptors (the listing's own folder
# among them), whether standard input is a pipe still open, its process group.
grep -E '^Sig(Ign|Blk):' /proc/self/status
ls -l /proc/self/fd | sed -n 's/.* \([0-9][0-9]*\) -> \(.*\)$/fd \1 \2/p'
[ -p /dev/stdin ] && echo 'stdin is a pipe'
timeout 0.5 cat >/dev/null
echo "stdin after 0.5 s: $? (124: still open)"
read -r pid name state ppid group rest < /proc/$$/stat
echo "group $group, process $pid"
exec sleep 3031
