#!/usr/bin/env bash
# Checks a Debian package made by scripts/package.sh: lintian shows no
# errors, the package holds the installed layout, the desktop files and the
# manual pages, and its Depends came from the binaries. With --install (as
# root) it then installs the package with apt-get, renders a batch with the
# installed picjester-render, starts the installed program under Xvfb, and
# purges the package again.
#
# Usage: package_check.sh PACKAGE.deb [--install]
# Not part of the ordinary test run: it needs the package built first.
set -u
. "$(dirname "$0")/../support/xvfb_lib.sh"

deb=$(realpath "${1:?package}")
install=${2:-}
xvfb_require lintian dpkg-deb
xvfb_begin

# lintian: no errors; the warnings and notes are printed for the record.
lintian --display-level ">=info" "$deb" 2>&1 | grep -v "root privileges" >"$work/lintian.txt"
cat "$work/lintian.txt"
if grep -q '^E: ' "$work/lintian.txt"; then fail "lintian reports errors"; else pass "lintian reports no errors"; fi

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/contents.txt"
for path in /usr/bin/picjester /usr/bin/picjester-render /usr/bin/picjester-pjt /usr/bin/picjester-check \
            /usr/lib/picjester/picjester /usr/lib/picjester/picjester-render /usr/lib/picjester/config.ini \
            /usr/lib/picjester/Language/German.txt /usr/lib/picjester/help/index.html \
            /usr/share/applications/org.picjester.Picjester.desktop \
            /usr/share/metainfo/org.picjester.Picjester.metainfo.xml \
            /usr/share/mime/packages/org.picjester.Picjester.xml \
            /usr/share/icons/hicolor/scalable/apps/org.picjester.Picjester.svg \
            /usr/share/icons/hicolor/48x48/apps/org.picjester.Picjester.png \
            /usr/share/man/man1/picjester.1.gz /usr/share/man/man1/picjester-render.1.gz \
            /usr/share/man/man1/picjester-pjt.1.gz /usr/share/man/man1/picjester-check.1.gz \
            /usr/share/doc/picjester/copyright /usr/share/doc/picjester/changelog.gz; do
  grep -qx -- "$path" "$work/contents.txt" && pass "holds $path" || fail "no $path in the package"
done
grep -q '^/usr/lib/picjester/PhotoTemplates/.*\.pjt$' "$work/contents.txt" \
  && pass "holds the bundled templates with their masks" || fail "no bundled template masks"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6gui6 libqt6widgets6 libqt6core6 libc6 libstdc++6 libheif1 libjxl0.7 liblcms2-2; do
  [[ ",$depends" == *", $lib "* || ",$depends" == *",$lib "* ]] && pass "depends on $lib (from the binaries)" \
    || fail "Depends lacks $lib"
done

if [ "$install" != --install ]; then
  [ "$failures" -eq 0 ] || exit 1
  exit 0
fi
[ "$(id -u)" -eq 0 ] || { echo "SKIP: --install needs root"; exit 77; }
xvfb_require Xvfb xdotool apt-get
# The package goes again whatever happens below.
xvfb_on_exit() { DEBIAN_FRONTEND=noninteractive apt-get purge -y -q picjester >"$work/purge.log" 2>&1; }
if DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/install.log" 2>&1; then
  pass "apt-get installs the package"
else
  fail "apt-get install"; cat "$work/install.log"; exit 1
fi

export HOME="$work/home"
export XDG_CONFIG_HOME="$work/xdg/config" XDG_DATA_HOME="$work/xdg/data" XDG_CACHE_HOME="$work/xdg/cache"
mkdir -p "$HOME"

[ "$(picjester-render --version)" = "picjester-render $(dpkg-deb -f "$deb" Version)" ] \
  && pass "picjester-render --version" || fail "picjester-render --version says $(picjester-render --version)"
man -w picjester-render >/dev/null 2>&1 && pass "man finds picjester-render(1)" || echo "note: man-db is not installed"

# A batch from the installed bundled content: one template, two photos.
template=$(ls /usr/lib/picjester/PhotoTemplates/*/*.jpg | while read -r t; do
  [ -f "${t%.*}.pjt" ] && { echo "$t"; break; }; done)
photos=(/usr/lib/picjester/PhotoTemplates/MyPhoto/*.jpg)
if picjester-render --template "$template" -o "$work/out" --caption "Packaged" "${photos[0]}" "${photos[1]}" \
     >"$work/render.out" 2>"$work/render.err"; then
  pass "the installed picjester-render renders a batch"
else
  fail "picjester-render failed"; cat "$work/render.err"
fi
[ "$(wc -l <"$work/render.out")" -eq 2 ] && pass "one line per picture written" || fail "output: $(cat "$work/render.out")"
for f in $(cat "$work/render.out"); do
  [ -s "$f" ] && pass "wrote $f" || fail "no picture $f"
done

xvfb_start
/usr/bin/picjester >"$work/run.log" 2>&1 &
app_pid=$!
if splash=$(wait_window 529x331); then
  pass "the installed program starts and shows its splash"
  read -r _ sx sy <<<"$splash"
  xdotool mousemove $((sx + 40)) $((sy + 40)) click 1
  if main=$(wait_window 800x600); then
    pass "the main window opens"
    sleep 0.5
    command -v import >/dev/null 2>&1 && shot "$work/installed.png" && keep_work=${XVFB_KEEP:-0}
  else
    fail "no main window"; cat "$work/run.log"
  fi
else
  fail "no splash from the installed program"; cat "$work/run.log"
fi
[ "$failures" -eq 0 ] || exit 1
