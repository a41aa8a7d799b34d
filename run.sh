#!/usr/bin/env bash
# Sets up, builds and starts the game. Arguments go to the game (./run.sh --help lists them).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
scripts/setup.sh
exec build/apps/bexmoor/bexmoor "$@"
