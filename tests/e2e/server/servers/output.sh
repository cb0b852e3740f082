#!/bin/sh
# Writes the output whose records the test checks, then exits with code 3.
# Its first lines come at once, most likely before the shell has opened its log.
printf 'early one\nearly two\nearly three\n'
sleep 0.3
printf 'abc\r\n'
printf '  two blanks\n'
printf 'bad \377 byte\n'
printf 'split\r'
sleep 0.3
printf '\nafter split\n'
printf '\n' >&2
sleep 0.1
head -c 100000 /dev/zero | tr '\0' x
exit 3
