#!/usr/bin/env bash
# Fails when a test pauses for a fixed time without saying why: tests wait on what they
# expect (QSignalSpy::wait, QTRY_*, QTest::qWaitFor). A pause that cannot be a wait on a
# condition (showing that something does NOT happen) says so on its line:
#     QTest::qWait(300);  // waits on purpose: <why>
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if bare=$(git grep --untracked -n -E '\bqWait\(' -- 'tests/*.cpp' 'tests/*.h' | grep -v 'waits on purpose:'); then
    echo "Tests pause for a fixed time without saying why; wait on a signal or condition:" >&2
    echo "$bare" >&2
    exit 1
fi
