# Sourced first by the scripts that start Wine: runs the calling script again with the kernel's
# address randomization off, for it and for everything it starts.
#
# Why: Wine 8.0's 64-bit loader (Debian 12's) must map the shared user data page at 0x7ffe0000,
# while the kernel starts the loader's heap at a random place in the gigabyte above it (around
# 0x7d400000 to 0xbd400000). About one start in 4,000 the heap takes that page: the new process
# dies before its first instruction ("failed to map the shared user data: c0000018"), and the
# program that started it gets error 1359 from CreateProcess. Without randomization the heap
# always starts at 0x7d005000, far below it. Nothing else changes for the programs.
if ! (( 16#$(cat /proc/self/personality) & 16#0040000 )); then
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    exec setarch "$(uname -m)" -R bash "${BASH_SOURCE[1]}" "$@"
  fi
  echo "$(basename "${BASH_SOURCE[1]}"): cannot switch address randomization off here (setarch -R);" \
    "about one Wine start in 4,000 may fail with error 1359" >&2
fi
