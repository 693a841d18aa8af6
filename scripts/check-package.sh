#!/usr/bin/env bash
# Builds the Debian package from the build tree of scripts/test.sh and checks
# it: its name, its layout and dependencies, lintian's verdict when lintian
# is installed, and the packaged vasp run from a scratch root.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
version="$(sed -n 's/^project(vasp VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
arch="$(dpkg --print-architecture)"
deb="$build/vasp_${version}_${arch}.deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "error: $deb was not made" >&2; exit 1; }

contents="$(dpkg-deb --contents "$deb" | awk '{print $6}')"
missing=0
for path in ./usr/bin/vasp ./usr/libexec/vasp/vasp-editor \
            ./usr/share/vasp/vasp.cfg ./usr/share/vasp/keymap.cfg ./usr/share/vasp/compile.cfg ./usr/share/vasp/newfont.dat \
            ./usr/share/vasp/qentity.lst ./usr/share/vasp/quake.fgd \
            ./usr/share/vasp/default.t3d ./usr/share/vasp/default.p3d \
            ./usr/share/applications/vasp.desktop ./usr/share/mime/packages/vasp.xml \
            ./usr/share/icons/hicolor/48x48/apps/vasp.png ./usr/share/man/man1/vasp.1.gz \
            ./usr/share/doc/vasp/copyright ./usr/share/doc/vasp/changelog.gz; do
  grep -qxF "$path" <<<"$contents" || { echo "error: $deb lacks $path" >&2; missing=1; }
done
depends="$(dpkg-deb --field "$deb" Depends)"
for library in libqt6widgets6 zlib1g libstdc++6; do
  grep -q "$library" <<<"$depends" || { echo "error: $deb does not depend on $library ($depends)" >&2; missing=1; }
done
[ "$missing" = 0 ] || exit 1

if command -v lintian >/dev/null 2>&1; then
  # Errors fail the check; warnings are shown.
  lintian --allow-root "$deb" | tee "$build/lintian.txt" || true
  if grep -q '^E:' "$build/lintian.txt"; then echo "error: lintian found errors in $deb" >&2; exit 1; fi
fi

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
mkdir "$root/empty"
(cd "$root/empty" && "$root/usr/bin/vasp" --version >/dev/null)
echo "package ok: $deb ($depends)"
