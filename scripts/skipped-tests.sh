#!/usr/bin/env bash
# Prints how many tests of a CTest JUnit results file were skipped, and each
# one's name with the reason its skip gave. Fails when there is no such file.
set -euo pipefail
results="${1:?usage: skipped-tests.sh CTEST-JUNIT.xml}"
if [ ! -r "$results" ]; then
  echo "error: no test results in $results" >&2
  exit 1
fi
awk '
  function unescape(s) {
    gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s); gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s)
    gsub(/&amp;/, "\\&", s)
    return s
  }
  /^[ \t]*<testsuite / { inSuite = 1 }
  inSuite && /^[ \t]*tests="/ { total = $0; gsub(/[^0-9]/, "", total) }
  /^[ \t]*<testcase / {
    name = $0; sub(/^[^"]*"/, "", name); sub(/" classname=.*/, "", name); name = unescape(name)
    skipped = 0; reason = ""; afterSkip = 0
  }
  /^[ \t]*<skipped / { skipped = 1 }
  afterSkip && reason == "" { reason = unescape($0) }
  /: Skipped$/ { afterSkip = 1 }
  /^[ \t]*<\/testcase>/ {
    if (skipped) { count++; lines[count] = "  " name ": " (reason == "" ? "(no reason given)" : reason) }
  }
  END {
    printf "%d of %d tests skipped%s\n", count, total, count ? ":" : ""
    for (i = 1; i <= count; i++) print lines[i]
  }
' "$results"
