#!/usr/bin/env bash
# Encodes the configuration tables of the content (content/config/NAME.txtpb, protocol-buffer
# text) into the binary assets the game loads (NAME.bytes beside them), with the message schema
# of messages/DataConfig.proto: the wrapper message of table NAME is DataConfig.NAMEArray.
#   scripts/encode-config-tables.sh           writes every NAME.bytes
#   scripts/encode-config-tables.sh --check   writes nothing; fails when a NAME.bytes differs
#                                             from its text, or a row misses a required field
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
protoc="${PROTOC:-protoc}"
check=0
[ "${1:-}" = --check ] && check=1
tables="$root/content/config"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
for text in "$tables"/*.txtpb; do
    name="$(basename "$text" .txtpb)"
    # protoc only warns about a row without all its required fields; such a row is an error here.
    if ! "$protoc" --encode="DataConfig.${name}Array" -I "$root/messages" "$root/messages/DataConfig.proto" \
        <"$text" >"$scratch/$name.bytes" 2>"$scratch/$name.log" || [ -s "$scratch/$name.log" ]; then
        echo "$text: $(cat "$scratch/$name.log")" >&2
        status=1
        continue
    fi
    if [ "$check" = 1 ]; then
        if ! cmp -s "$scratch/$name.bytes" "$tables/$name.bytes"; then
            echo "$tables/$name.bytes is not the encoding of $name.txtpb: run scripts/encode-config-tables.sh" >&2
            status=1
        fi
    else
        cp "$scratch/$name.bytes" "$tables/$name.bytes"
    fi
done
exit "$status"
