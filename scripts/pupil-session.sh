#!/usr/bin/env bash
# Builds the program, makes a fresh demo installation and plays one whole pupil session on it.
# By default the session is played with the keyboard alone, as switch access sends keys (the
# accessibility bus only reads the screens and synthesizes the keys); with the mode "atspi" it
# presses the controls through their accessibility actions, as a screen reader would.
# Usage: scripts/pupil-session.sh [screenshot folder] [keys|atspi]
#        (defaults /tmp/pupil-session and keys)
# Exits 0 only when every step of the session worked; tests/e2e/pupil_session.py logs each step.
set -euo pipefail
exec "$(dirname "$0")/../tests/e2e/atspi-session.sh" pupil_session.py "${1:-/tmp/pupil-session}" \
  --mode "${2:-keys}"
