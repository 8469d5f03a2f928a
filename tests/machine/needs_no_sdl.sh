#!/bin/sh
# Fails when any program named on the command line needs an SDL library
# (a NEEDED entry of its dynamic section).
status=0
for program in "$@"; do
    if ! needed=$(readelf -d "$program"); then
        echo "$program: readelf failed" >&2
        exit 1
    fi
    if echo "$needed" | grep -i 'NEEDED.*libSDL'; then
        echo "$program needs SDL" >&2
        status=1
    fi
done
exit $status
