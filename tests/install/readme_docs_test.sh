#!/usr/bin/env bash
# The README's documentation list names every document in docs/, so that a
# new document is found from the README.
# usage: readme_docs_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
missing=0
for doc in docs/*.md; do
    name=${doc#docs/}
    if ! grep -qF "\`$name\`" README.md; then
        echo "README.md does not list docs/$name" >&2
        missing=1
    fi
done
exit $missing
