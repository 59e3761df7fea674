#!/usr/bin/env bash
# Lintian on the package: no error, and every warning and every hardening tag left is one the
# README explains (by its tag in backquotes). Other information tags are shown, not judged.
#   lintian_test.sh PACKAGE.deb README.md
set -euo pipefail
deb=$1
readme=$2
report=$(lintian --info --display-info "$deb" 2>&1) || status=$?
printf '%s\n' "$report"
if [[ ${status:-0} -ne 0 ]]; then
  echo "FAIL: lintian reports errors (status ${status})"
  exit 1
fi
unexplained=0
while read -r tag; do
  if ! grep -qF "\`$tag\`" "$readme"; then
    echo "FAIL: lintian tag $tag is not explained in $readme"
    unexplained=1
  fi
done < <(printf '%s\n' "$report" |
           sed -n -e 's/^W: [^:]*: \([^ ]*\).*/\1/p' -e 's/^I: [^:]*: \(hardening-[^ ]*\).*/\1/p' |
           sort -u)
exit $unexplained
