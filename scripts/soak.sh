#!/usr/bin/env bash
# The long soak, apart from the suite: installs what is missing and builds as scripts/test.sh does,
# then runs only the soak test, with TICKS ticks of the crosshair in place of the suite's minute.
#   scripts/soak.sh [TICKS]      (200,000 by default: 16 to 19 minutes here)
# The test's time limit follows the tick count (tests/CMakeLists.txt).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ticks=${1:-200000}
if ! [[ $ticks =~ ^[1-9][0-9]*$ ]] || [ "$ticks" -lt 60 ]; then
  echo "usage: scripts/soak.sh [TICKS]   (TICKS: 60 or more; 200000 when left out)" >&2
  exit 2
fi
export TREVELYX_SOAK_TICKS=$ticks
exec "$root/scripts/test.sh" -L '^soak$'
