#!/usr/bin/env bash
# Builds the Debian package from the build as it stands (scripts/package
# --no-build) into a scratch directory, unpacks it into a scratch root with
# dpkg-deb, checks its control data and that every file is below /usr where
# it belongs, and runs the unpacked programs as the install tests run an
# installed prefix.
#   package-test.sh REPOSITORY BUILD_DIR
set -uo pipefail
repository=$1 build_dir=$2
source "$(dirname "$0")/checks.sh"

scratch=$(work_directory)
if ! "$repository/scripts/package" --no-build --build-dir "$build_dir" --output "$scratch/out" >"$scratch/package.log" 2>&1; then
  cat "$scratch/package.log"
  fail package "scripts/package failed"
  exit 1
fi
deb=$(sed -n 's/^scripts\/package: wrote //p' "$scratch/package.log")
if [ ! -f "$deb" ]; then
  cat "$scratch/package.log"
  fail package "scripts/package did not say where it wrote the package"
  exit 1
fi
pass package "$(basename "$deb"), $(stat -c %s "$deb") bytes"

# Control data: name, version, section, and the libraries the programs link.
control() { dpkg-deb -f "$deb" "$1"; }
[ "$(control Package)" = vardelin ] || fail control "Package is '$(control Package)'"
[ "$(control Version)" = "$VARDELIN_VERSION" ] || fail control "Version is '$(control Version)', not $VARDELIN_VERSION"
[ "$(control Section)" = graphics ] || fail control "Section is '$(control Section)'"
[ -n "$(control Maintainer)" ] || fail control "no Maintainer"
depends=$(control Depends)
for needed in libqt6widgets6 libqt6openglwidgets6 libassimp5 libstdc++6 qt6-qpa-plugins; do
  [[ "$depends" == *"$needed"* ]] || fail control "Depends does not name $needed: $depends"
done
(($(control Description | wc -l) > 2)) || fail control "no long description"
pass control "Depends: $depends"

# Nothing outside /usr, and the files where they belong below it.
root=$scratch/root
dpkg-deb -x "$deb" "$root" || { fail package "dpkg-deb -x failed"; exit 1; }
outside=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
if [ -z "$outside" ]; then
  pass package "every file is below /usr"
else
  fail package "files outside /usr: $outside"
fi
check_layout "$root/usr"

check_programs_run "$root/usr"
check_batch_export "$root/usr"
check_directx_reader "$root/usr"
check_desktop_entry "$root/usr"

((failures == 0))
