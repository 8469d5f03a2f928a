#!/bin/sh
# Fails when the program named (korvex-run) needs SDL or libsndfile at start
# (a NEEDED entry of its dynamic section): it loads them only to name keys
# or to write a WAV file, since loading them and their own libraries would
# cost every run more than a short run's frames.
needed=$(readelf -d "$1") || { echo "$1: readelf failed" >&2; exit 1; }
if echo "$needed" | grep -iE 'NEEDED.*(libSDL|libsndfile)'; then
    echo "$1 needs SDL or libsndfile at start" >&2
    exit 1
fi
