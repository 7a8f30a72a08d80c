#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop sees:
# the launcher link, the program folder beside the executable, a valid desktop
# entry and AppStream metainfo, the icon in every hicolor size, and the MIME
# type of composition files known to shared-mime-info.
#
# Usage: install_check.sh <build folder>
# Exits 77 (skipped) when the desktop validators are missing.
set -u
build=${1:?build folder}
for tool in desktop-file-validate appstreamcli update-mime-database identify; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (scripts/deps.sh test installs it)"; exit 77; }
done

work=$(mktemp -d)
failures=0
trap 'if [ $failures -gt 0 ]; then echo "kept: $work"; else rm -rf "$work"; fi' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

prefix="$work/prefix"
id=org.picjester.Picjester
if cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  pass "cmake --install into a scratch prefix"
else
  cat "$work/install.log"; echo "FAIL: cmake --install failed"; exit 1
fi

# The launcher: a relative link that leads to the program folder.
if [ -L "$prefix/bin/picjester" ] && [ "$(readlink -f "$prefix/bin/picjester")" = "$(readlink -f "$prefix/lib/picjester/picjester")" ] \
   && [ -x "$prefix/lib/picjester/picjester" ]; then
  pass "bin/picjester leads to lib/picjester/picjester"
else
  fail "bin/picjester is not a link to the installed program"
fi
case "$(readlink "$prefix/bin/picjester")" in
  /*) fail "the launcher link is absolute, so a moved prefix breaks it" ;;
  *) pass "the launcher link is relative" ;;
esac

# The tools on the PATH, and every command's manual page.
for tool in picjester-render picjester-pjt picjester-check; do
  [ -L "$prefix/bin/$tool" ] && [ "$(readlink "$prefix/bin/$tool")" = "../lib/picjester/$tool" ] \
    && [ -x "$prefix/bin/$tool" ] && pass "bin/$tool leads to lib/picjester/$tool" || fail "no bin/$tool link"
done
for page in picjester picjester-render picjester-pjt picjester-check; do
  man="$prefix/share/man/man1/$page.1.gz"
  if gzip -dc "$man" 2>/dev/null | grep -q "^\.TH ${page^^} 1 .*Picjester [0-9]"; then
    pass "share/man/man1/$page.1.gz with the version filled in"
  else
    fail "no manual page $page.1.gz"
  fi
done
"$prefix/bin/picjester-render" --version | grep -qx "picjester-render [0-9.]*" \
  && pass "the installed picjester-render runs" || fail "the installed picjester-render --version"

# The folder layout the program reads beside its executable.
for f in config.ini video.htm help/index.html Language/English.txt Language/French.txt Language/German.txt \
         Language/Italy.txt Language/Spanish.txt; do
  [ -f "$prefix/lib/picjester/$f" ] || fail "lib/picjester/$f is missing"
done
for d in Mask Temp PhotoTemplates/MyTemplate PhotoTemplates/MyPhoto; do
  [ -d "$prefix/lib/picjester/$d" ] || fail "lib/picjester/$d is missing"
done
cmp -s "$prefix/lib/picjester/config.ini" "$(dirname "$0")/../../data/config.ini" \
  && pass "the installed config.ini is the shipped default" || fail "the installed config.ini differs from data/config.ini"
[ -z "$(find "$prefix/lib/picjester/Mask" "$prefix/lib/picjester/Temp" -mindepth 1 | head -n1)" ] \
  && pass "Mask and Temp are installed empty" || fail "Mask or Temp carries files from the build's runs"
templates=$(find "$prefix/lib/picjester/PhotoTemplates" -name '*.jpg' | wc -l)
[ "$templates" -gt 0 ] && pass "$templates bundled pictures installed" || fail "no bundled pictures installed"

desktop="$prefix/share/applications/$id.desktop"
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
  pass "desktop-file-validate accepts $id.desktop"
else
  fail "desktop-file-validate: $out"
fi
grep -q '^Categories=Graphics;Photography;$' "$desktop" || fail "the desktop entry's categories are not Graphics;Photography;"
for type in image/jpeg image/png application/x-picjester-composition; do
  grep -q "^MimeType=.*$type;" "$desktop" || fail "the desktop entry does not open $type"
done

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
if appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1; then
  pass "appstreamcli validate --no-net accepts the metainfo"
else
  cat "$work/appstream.log"; fail "appstreamcli rejects the metainfo"
fi
grep -q '<screenshot' "$metainfo" && fail "the metainfo names screenshots"

# Every hicolor size drawn from the one SVG, at its own size.
[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "the scalable icon is missing"
for size in 16 22 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  got=$(identify -format '%wx%h %[opaque]' "$png" 2>/dev/null | tr 'A-Z' 'a-z')
  if [ "$got" = "${size}x${size} false" ]; then
    :
  else
    fail "icon ${size}x${size}: '$got' (want ${size}x${size} with a transparent background)"
  fi
done
# A drawn icon, not an empty square: the middle of the 48 px one is opaque.
centre=$(convert "$prefix/share/icons/hicolor/48x48/apps/$id.png" -crop 1x1+24+30 -format '%[fx:int(255*a)]' info: 2>/dev/null)
[ "${centre:-0}" -eq 255 ] && pass "the icons are drawn in every size" || fail "the 48 px icon is empty in the middle ($centre)"

# shared-mime-info learns *.pjc from the installed package file.
mime="$work/mime"
mkdir -p "$mime/packages"
cp "$prefix/share/mime/packages/$id.xml" "$mime/packages/"
if update-mime-database "$mime" >"$work/mime.log" 2>&1 && grep -q '^application/x-picjester-composition:\*\.pjc$' "$mime/globs"; then
  pass "update-mime-database maps *.pjc to application/x-picjester-composition"
else
  cat "$work/mime.log"; fail "*.pjc is not known after update-mime-database"
fi

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all install checks passed"
