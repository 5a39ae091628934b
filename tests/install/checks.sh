# Checks of an installed Vardelin below a prefix (a `cmake --install` prefix,
# or the usr/ of an unpacked package), sourced by the install tests. Each
# check prints "ok (...)" or "FAIL (...)" lines and counts its failures in
# `failures`; a check that cannot run here returns 77 after saying why.
#
# Every program runs from a work directory of its own, outside the build
# tree, without a display.

failures=0

pass() { echo "ok ($1): $2"; }
fail() {
  echo "FAIL ($1): $2"
  failures=$((failures + 1))
}

# Fresh, empty work directories, all below one that is removed when the
# script ends.
scratch_root=$(mktemp -d "${TMPDIR:-/tmp}/vardelin-install-XXXXXX")
trap 'rm -rf "$scratch_root"' EXIT
work_directory() { mktemp -d "$scratch_root/work-XXXXXX"; }

# Runs an installed program: run NAME PREFIX DIR ARGS...; leaves its status in
# `status`, standard output in DIR/out and standard error in DIR/err.
run() {
  local name=$1 prefix=$2 dir=$3
  shift 3
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$name" "$@" >"$dir/out" 2>"$dir/err")
  status=$?
}

# Width and height of a PNG file, from its header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'
}

# Every file where it belongs.
check_layout() {
  local prefix=$1 program file size
  for program in bin/vardelin bin/vardelin-batch bin/fmtoobj bin/bvh2spz libexec/vardelin/vardelin-directx-reader; do
    if [ -f "$prefix/$program" ] && [ -x "$prefix/$program" ]; then
      pass layout "$program is an executable file"
    else
      fail layout "$program is missing or cannot run"
    fi
  done
  if [ -e "$prefix/bin/vardelin-directx-reader" ]; then
    fail layout "the DirectX reader is on the users' PATH (bin/)"
  fi
  for file in share/vardelin/samples/humanoid.obj share/vardelin/samples/default.spz \
      share/vardelin/samples/mocap.spz share/applications/vardelin.desktop \
      share/icons/hicolor/scalable/apps/vardelin.svg share/doc/vardelin/copyright \
      share/man/man1/vardelin.1 share/man/man1/vardelin-batch.1 share/man/man1/fmtoobj.1 \
      share/man/man1/bvh2spz.1 share/doc/vardelin/manual.md share/doc/vardelin/images/animation-panel.png; do
    if [ -s "$prefix/$file" ]; then pass layout "$file"; else fail layout "$file is missing or empty"; fi
  done
  for size in 48x48 256x256; do
    file=share/icons/hicolor/$size/apps/vardelin.png
    if [ ! -s "$prefix/$file" ]; then
      fail layout "$file is missing"
    elif [ "$(png_size "$prefix/$file")" != "$size" ]; then
      fail layout "$file is $(png_size "$prefix/$file") pixels, not $size"
    else
      pass layout "$file, $size pixels"
    fi
  done
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$prefix/share/doc/vardelin/copyright" || fail layout "the copyright file is not in Debian's machine-readable format"
}

# --version and --help of every program, and fmtoobj's usage when it cannot
# open its input; none needs a display.
check_programs_run() {
  local prefix=$1 dir program
  dir=$(work_directory)
  for program in vardelin vardelin-batch fmtoobj bvh2spz; do
    run "$program" "$prefix" "$dir" --version
    if ((status != 0)); then
      fail "$program --version" "status $status: $(head -c 300 "$dir/err")"
    elif [ "$(cat "$dir/out")" != "$program $VARDELIN_VERSION" ]; then
      fail "$program --version" "printed '$(head -c 200 "$dir/out")', not '$program $VARDELIN_VERSION'"
    else
      pass "$program --version" "$(cat "$dir/out")"
    fi
    run "$program" "$prefix" "$dir" --help
    if ((status != 0)); then
      fail "$program --help" "status $status: $(head -c 300 "$dir/err")"
    elif ! grep -qi 'usage' "$dir/out"; then
      fail "$program --help" "no usage on standard output"
    else
      pass "$program --help" "$(wc -l <"$dir/out") lines of help"
    fi
  done
  run fmtoobj "$prefix" "$dir" missing.fm
  if ((status == 0)); then
    fail "fmtoobj missing.fm" "status 0 for an input it cannot open"
  elif ! grep -q "Usage:" "$dir/out"; then
    fail "fmtoobj missing.fm" "no usage printed"
  else
    pass "fmtoobj missing.fm" "usage printed, status $status"
  fi
}

# The batch pipeline on the installed samples, from a work directory without
# pose files: the start pose and the export's animation come from the
# samples, and the output says so. A pose file in the work directory wins.
check_batch_export() {
  local prefix=$1 dir samples
  samples=$prefix/share/vardelin/samples
  dir=$(work_directory)
  run vardelin-batch "$prefix" "$dir" --open "$samples/humanoid.obj" --rig --export out.fm
  if ((status != 0)); then
    fail "batch export" "status $status: $(tail -c 400 "$dir/err")"
    return
  fi
  local name
  for name in default.spz mocap.spz; do
    local line="No \"$name\" in the start-up directory: using the sample $samples/$name."
    grep -qxF "$line" "$dir/out" || fail "batch export" "the output does not say: $line"
    grep -qxF "$line" "$dir/vd.log" || fail "batch export" "vd.log does not say: $line"
  done
  if [ "$(head -c 6 "$dir/out.fm" 2>/dev/null)" != header ]; then
    fail "batch export" "no FlexModel written to out.fm"
  else
    pass "batch export" "out.fm written with the samples' animation, the fallback logged"
  fi

  # The installed converter reads the installed tool's export.
  run fmtoobj "$prefix" "$dir" out.fm
  if ((status != 0)) || ! grep -q '^v ' "$dir"/*.obj 2>/dev/null; then
    fail "fmtoobj out.fm" "status $status, no .obj with vertices written"
  else
    pass "fmtoobj out.fm" "$(basename "$(ls "$dir"/*.obj | head -n 1)") written"
  fi

  dir=$(work_directory)
  cp "$samples/mocap.spz" "$dir/mocap.spz"
  run vardelin-batch "$prefix" "$dir" --open "$samples/humanoid.obj" --rig --export out.fm
  if ((status != 0)) || [ ! -s "$dir/out.fm" ]; then
    fail "batch export, own mocap.spz" "status $status: $(tail -c 400 "$dir/err")"
  elif grep -q 'No "mocap.spz"' "$dir/out"; then
    fail "batch export, own mocap.spz" "the samples' copy was used over the work directory's"
  else
    pass "batch export, own mocap.spz" "the work directory's file was used"
  fi
}

# A DirectX file read through the installed reader (the dynamic linker's log
# names the reader program that ran).
check_directx_reader() {
  local prefix=$1 dir model=/usr/share/assimp/models/X/test.x
  if [ ! -d /usr/share/assimp/models ]; then
    echo "skipped (DirectX reader): the sample models in /usr/share/assimp/models (Debian package assimp-testmodels) are not installed"
    return 77
  fi
  dir=$(work_directory)
  LD_DEBUG=files LD_DEBUG_OUTPUT=$dir/ld run vardelin-batch "$prefix" "$dir" --open "$model" --info
  if ((status != 0)); then
    fail "DirectX reader" "status $status: $(tail -c 400 "$dir/err")"
  elif ! grep -qx 'vertices: 24' "$dir/out" || ! grep -qx 'triangles: 12' "$dir/out"; then
    fail "DirectX reader" "test.x was not read as its 24 vertices and 12 triangles"
  elif ! grep -qF "needed by $prefix/libexec/vardelin/vardelin-directx-reader " "$dir"/ld.*; then
    fail "DirectX reader" "the reader that ran was not the installed one"
  else
    pass "DirectX reader" "test.x read by $prefix/libexec/vardelin/vardelin-directx-reader"
  fi
}

# The desktop entry is valid and names the installed program and icon.
check_desktop_entry() {
  local prefix=$1 entry program icon
  entry=$prefix/share/applications/vardelin.desktop
  if ! desktop-file-validate "$entry"; then
    fail "desktop entry" "desktop-file-validate refuses it"
    return
  fi
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  if [ ! -x "$prefix/bin/$program" ]; then
    fail "desktop entry" "Exec names '$program', which is not in bin/"
  elif [ ! -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ]; then
    fail "desktop entry" "Icon names '$icon', which is not installed"
  else
    pass "desktop entry" "valid; runs $program, shows icon $icon"
  fi
}
