#!/usr/bin/env bash
# Installs a Debian package made by scripts/package.sh on a fresh, minimal
# Debian 12 (bookworm) root made by debootstrap, so that only its Depends can
# supply what it needs: this machine has every build package, and an install
# here proves nothing about them. In the fresh root it checks that apt-get
# installs the package, that no binary of it lacks a library, that
# picjester-render and picjester-check work on the bundled content, and that
# the program shows its windows under Xvfb. Xvfb and the X tools are
# installed only after all that, so they cannot have supplied a dependency,
# and the running program may map no file that came with them.
#
# Usage: fresh_debian_check.sh PACKAGE.deb [ROOT_DIR]
# ROOT_DIR keeps the debootstrapped root and the downloaded packages between
# runs; every run works on a fresh copy of the root. As root only; exits 77
# (skipped) when not root or when debootstrap cannot reach the mirror.
# Needs the network; takes about three minutes, half that with ROOT_DIR.
#   FRESH_MIRROR=URI          another mirror than this machine's apt sources
#   FRESH_RECOMMENDS=1        let apt install the package's Recommends too
#   FRESH_SHOT=FILE.xwd       keep the screen with the main window on it
#   XVFB_KEEP=1               keep the scratch folder with the logs
# Not part of the ordinary test run.
set -u
. "$(dirname "$0")/../support/xvfb_lib.sh"
unset DISPLAY WAYLAND_DISPLAY

[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root (debootstrap, chroot, mount)"; exit 77; }
deb=$(realpath "${1:?package}")
[ -f "$deb" ] || { echo "FAIL: no package $deb"; exit 1; }
cache=${2:+$(realpath -m "$2")}
if ! command -v debootstrap >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >/dev/null 2>&1 \
    || { echo "SKIP: debootstrap is not installed and apt-get could not install it"; exit 77; }
fi
xvfb_require debootstrap chroot mount umount findmnt dpkg-deb
start=$SECONDS
# Seconds since the mark, for the timings; mark in this shell, never in $(...).
mark() { lap=$SECONDS; }
elapsed() { echo "$((SECONDS - lap))s"; }
mark

# The first URI that this machine's apt sources use for a suite, from the
# one-line and the deb822 formats alike.
host_uri() {
  local suite=$1
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null \
    | awk -v s="$suite" '$1 == "deb" { i = 2; if ($2 ~ /^\[/) while (i <= NF && $i !~ /\]$/) i++;
        if ($2 ~ /^\[/) i++; if ($(i + 1) == s) { print $i; exit } }'
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v s="$suite" 'BEGIN { RS = ""; FS = "\n" }
      { uris = ""; suites = ""; types = ""
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^URIs:/) uris = substr($i, 6)
          if ($i ~ /^Suites:/) suites = substr($i, 8)
          if ($i ~ /^Types:/) types = substr($i, 7) }
        if (types !~ /(^| )deb( |$)/) next
        n = split(suites, ss, " "); split(uris, us, " ")
        for (j = 1; j <= n; j++) if (ss[j] == s) { print us[1]; exit } }' "$f"
  done
}
mirror=${FRESH_MIRROR:-$(host_uri bookworm | head -n1)}
security=$(host_uri bookworm-security | head -n1)
[ -n "$mirror" ] || { echo "SKIP: this machine's apt sources name no bookworm mirror (set FRESH_MIRROR)"; exit 77; }
echo "mirror: $mirror${security:+, security: $security}"

xvfb_begin
# As /proc shows it: the root's processes are found by it.
root="$(realpath "$work")/root"
# The root lives in memory: dpkg's many small writes and the removal at the
# end would take minutes on disk.
mkdir "$root"
mount -t tmpfs -o size=6g,mode=755 fresh-root "$root" || { fail "could not mount a tmpfs for the root"; exit 1; }

# Everything in the root runs with a clean environment: nothing of this
# machine's (its PATH, its Qt variables) may help the package.
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/root \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
# As the desktop user "tester". user_env is the start of such a command
# line, for a program whose process id is wanted ($! of a function is that of
# a subshell).
user_env() {
  user_cmd=(chroot --userspec="$tester_ids" "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin
    HOME=/home/tester USER=tester LANG=C.UTF-8 XDG_RUNTIME_DIR=/run/user/tester ${DISPLAY:+DISPLAY=$DISPLAY})
}
as_user() { user_env; "${user_cmd[@]}" "$@"; }
installed() { in_root dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }

# Everything mounted in the root goes, and every process still running in
# it is ended first (they all were started by this check). The folder is
# removed only when nothing is mounted in it any more.
mounts_in_root() { findmnt -rn -o TARGET | awk -v r="$root" '$0 == r || index($0, r "/") == 1'; }
unmount_root() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -9 "${p#/proc/}" 2>/dev/null
  done
  sleep 0.2
  mounts_in_root | sort -r | while read -r m; do
    umount "$m" 2>/dev/null || umount -l "$m"
  done
}
xvfb_on_exit() {
  [ -d "$root" ] || return 0
  unmount_root
  if [ -n "$(mounts_in_root)" ]; then
    echo "note: something is still mounted in $root; keeping it"
    keep_work=1
  else
    rmdir "$root"
  fi
}

# 1. A minimal bookworm root: made by debootstrap, or copied from the cache.
debootstrap_into() {
  local dir=$1
  rm -rf "${dir:?}"/* "$dir"/.[!.]* 2>/dev/null
  mkdir -p "$dir"
  if debootstrap --variant=minbase bookworm "$dir" "$mirror" >"$work/debootstrap.log" 2>&1; then
    return 0
  fi
  if grep -qiE "Failed getting release file|Couldn't download|unable to resolve|Temporary failure|Connection (refused|timed out)|Network is unreachable" \
       "$work/debootstrap.log"; then
    tail -n 5 "$work/debootstrap.log"
    echo "SKIP: debootstrap cannot reach $mirror"
    exit 77
  fi
  tail -n 20 "$work/debootstrap.log"
  fail "debootstrap failed"
  exit 1
}
if [ -n "$cache" ]; then
  pristine="$cache/bookworm-minbase"
  # A root half made by an interrupted run is never used: the stamp is
  # written last.
  if [ "$(cat "$cache/bookworm-minbase.done" 2>/dev/null)" != "$mirror" ]; then
    mkdir -p "$cache"
    rm -f "$cache/bookworm-minbase.done"
    debootstrap_into "$pristine"
    echo "$mirror" >"$cache/bookworm-minbase.done"
    pass "debootstrap made a minimal bookworm root in $pristine ($(elapsed))"
  else
    pass "a minimal bookworm root from $pristine"
  fi
  mark
  cp -a "$pristine"/. "$root"/ || { fail "could not copy the cached root"; exit 1; }
  pass "working on a fresh copy of it ($(elapsed))"
else
  debootstrap_into "$root"
  pass "debootstrap made a minimal bookworm root ($(elapsed))"
fi
mark

mount -t proc proc "$root/proc" && mount -t sysfs sysfs "$root/sys" \
  && mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts" \
  && mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm" \
  || { fail "could not mount /proc, /sys, /dev/pts and /dev/shm in the root"; exit 1; }
ln -sf pts/ptmx "$root/dev/ptmx"
# Downloaded packages are kept for the next run; apt still resolves every
# dependency anew.
if [ -n "$cache" ]; then
  mkdir -p "$cache/apt-archives"
  mount --bind "$cache/apt-archives" "$root/var/cache/apt/archives" \
    || { fail "could not mount the package cache in the root"; exit 1; }
fi
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
{
  echo "deb $mirror bookworm main"
  echo "deb $mirror bookworm-updates main"
  [ -n "$security" ] && echo "deb $security bookworm-security main"
} >"$root/etc/apt/sources.list"
# The mirror is read as this machine reads it (a frozen snapshot's Release
# files are past their Valid-Until).
apt-config dump | grep -E '^Acquire::Check-(Valid-Until|Date) ' >"$root/etc/apt/apt.conf.d/90fresh-check"
# dpkg need not sync a root that is thrown away.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/fresh-check"
# No service starts in the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
in_root useradd -m -s /bin/sh tester
tester_ids=$(awk -F: '$1 == "tester" { print $3 ":" $4 }' "$root/etc/passwd")
[ -n "$tester_ids" ] || { fail "could not add the user tester in the root"; exit 1; }
mkdir -m 700 -p "$root/run/user/tester"
chown "$tester_ids" "$root/run/user/tester"

installed >"$work/base.txt"
if grep -qxE 'picjester|libqt6core6|libqt6gui6' "$work/base.txt"; then
  fail "the root is not fresh: $(grep -xE 'picjester|libqt6core6|libqt6gui6' "$work/base.txt" | tr '\n' ' ')"
  exit 1
fi
pass "the root is fresh: $(wc -l <"$work/base.txt") packages, neither the package nor Qt among them"

if in_root apt-get update -q >"$work/update.log" 2>&1 && ! grep -qE '^(W|E): ' "$work/update.log"; then
  pass "apt-get update in the root ($(elapsed))"
  mark
else
  cat "$work/update.log"; fail "apt-get update in the root"; exit 1
fi

# 2. The package, with its Depends only: a Recommends that supplied
# something the program needs would hide a missing Depends.
cp "$deb" "$root/tmp/"
recommends=--no-install-recommends
[ "${FRESH_RECOMMENDS:-0}" = 1 ] && recommends=
# shellcheck disable=SC2086
if in_root apt-get install -y -q $recommends "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1; then
  pass "apt-get installs the package ${recommends:+without its Recommends }($(elapsed))"
  mark
else
  cat "$work/install.log"; fail "apt-get install of the package"; exit 1
fi
installed >"$work/after.txt"
comm -13 "$work/base.txt" "$work/after.txt" | grep -vx picjester >"$work/pulled.txt"
echo "apt pulled in $(wc -l <"$work/pulled.txt") packages for picjester:"
fold -s -w 100 <<<"$(tr '\n' ' ' <"$work/pulled.txt")" | sed 's/^/  /'
[ "$(in_root dpkg-query -W -f '${Version}' picjester)" = "$(dpkg-deb -f "$deb" Version)" ] \
  && pass "picjester $(dpkg-deb -f "$deb" Version) is installed" || fail "dpkg does not list picjester as installed"

# 3. Every binary of the package finds its libraries.
elfs=0
for f in "$root"/usr/lib/picjester/*; do
  [ -f "$f" ] && [ "$(head -c 4 "$f" | tail -c 3)" = ELF ] || continue
  elfs=$((elfs + 1))
  name=${f#"$root"}
  missing=$(in_root ldd "$name" 2>&1 | grep "not found")
  [ -z "$missing" ] && pass "ldd $name finds every library" || fail "ldd $name: $missing"
done
[ "$elfs" -ge 4 ] || fail "only $elfs binaries under /usr/lib/picjester"

expected="picjester-render $(dpkg-deb -f "$deb" Version)"
version=$(as_user picjester-render --version 2>&1)
[ "$version" = "$expected" ] && pass "picjester-render --version" || fail "picjester-render --version says: $version"
if help=$(as_user picjester-render --help 2>&1) && grep -q -- '--template' <<<"$help"; then
  pass "picjester-render --help"
else
  fail "picjester-render --help: $help"
fi

# A bundled template with its masks; photos: a bundled one with a face and
# one the check writes itself (a PPM drawn by perl, which every Debian has).
template=$(cd "$root" && for t in usr/lib/picjester/PhotoTemplates/*/*.jpg; do
  [ -f "${t%.*}.pjt" ] && { echo "/$t"; break; }; done)
[ -n "$template" ] || { fail "no bundled template with a mask container"; exit 1; }
face=/usr/lib/picjester/PhotoTemplates/MyPhoto/bearded-friend.jpg
[ -f "$root$face" ] || face=$(cd "$root" && ls usr/lib/picjester/PhotoTemplates/MyPhoto/*.jpg | head -n1 | sed 's|^|/|')
as_user perl -e 'my ($w, $h) = (320, 240); open(my $f, ">", "/home/tester/stripes.ppm") or die;
  binmode $f; print $f "P6\n$w $h\n255\n";
  for my $y (0 .. $h - 1) { for my $x (0 .. $w - 1) {
    print $f pack("C3", ($x * 255) / $w, ($y * 255) / $h, (($x >> 4) + ($y >> 4)) % 2 ? 220 : 40) } }'
[ -s "$root/home/tester/stripes.ppm" ] || fail "perl could not write the photo"

# The magic bytes of each type: every one but JPEG's and PNG's comes from a
# Qt plug-in that only a Depends can have brought.
magic_of() { head -c "$2" "$1" | od -An -tx1 | tr -d ' \n'; }
while read -r format magic; do
  out=/home/tester/out-$format
  if as_user picjester-render --template "$template" -o "$out" --format "$format" --caption "Fresh" \
       "$face" /home/tester/stripes.ppm >"$work/render-$format.out" 2>"$work/render-$format.err"; then
    pass "picjester-render writes a $format batch on $(basename "$template")"
  else
    fail "picjester-render --format $format"; cat "$work/render-$format.err"
  fi
  n=0
  for f in $(cat "$work/render-$format.out"); do
    n=$((n + 1))
    got=$(magic_of "$root$f" $((${#magic} / 2)))
    [ "$got" = "$magic" ] && pass "$f is a $format picture ($(stat -c %s "$root$f") bytes)" \
      || fail "$f is no $format picture (starts ${got:-with nothing})"
  done
  [ "$n" -eq 2 ] || fail "$format batch: $n pictures listed instead of 2: $(cat "$work/render-$format.out")"
done <<'TYPES'
jpg ffd8ff
png 89504e47
tif 49492a00
gif 474946
TYPES
grep -i "font" "$work"/render-*.err && fail "picjester-render complains about a font"

check=$(as_user picjester-check "$template" 2>&1)
if [ $? -eq 0 ] && grep -q '^masks: loaded' <<<"$check" && grep -q '^hole 1: found yes' <<<"$check"; then
  pass "picjester-check loads $(basename "$template") with its masks"
else
  fail "picjester-check $template: $check"
fi
# The captions' default font is one a Depends brings.
if [ -x "$root/usr/bin/fc-match" ]; then
  font=$(as_user fc-match -f '%{file}' 'Lato Black')
  [[ "$font" == */Lato-Black.ttf ]] && pass "fontconfig finds the caption font Lato Black ($font)" \
    || fail "fontconfig gives $font for the caption font Lato Black"
fi
echo "command-line checks done ($(elapsed))"
mark

# 4. The window, under an Xvfb installed only now.
in_root apt-get install -y -q --no-install-recommends xvfb x11-utils xdotool >"$work/xinstall.log" 2>&1 \
  || { cat "$work/xinstall.log"; fail "could not install xvfb, x11-utils and xdotool in the root"; exit 1; }
installed >"$work/withx.txt"
comm -13 "$work/after.txt" "$work/withx.txt" >"$work/xtools.txt"
echo "then $(wc -l <"$work/xtools.txt") packages for Xvfb and the X tools ($(elapsed)):"
fold -s -w 100 <<<"$(tr '\n' ' ' <"$work/xtools.txt")" | sed 's/^/  /'
mark

mkdir -m 1777 -p "$root/tmp/.X11-unix" "$root/tmp/fb"
# Xvfb picks a free display itself; its screen is kept in a file for a shot.
exec 3>"$work/display"
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
  -fbdir /tmp/fb >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; fail "Xvfb did not start in the root"; exit 1; }
DISPLAY=":$(head -n1 "$work/display")"

# The program's visible windows, one "id x y width height" line each.
root_windows() {
  local id
  for id in $(as_user xdotool search --onlyvisible --classname '^picjester$' 2>/dev/null); do
    as_user xwininfo -id "$id" 2>/dev/null | awk -v id="$id" '/Absolute upper-left X/ { x = $NF }
      /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
      END { print id, x, y, w, h }'
  done
}
wait_root_window() {
  local line _
  for _ in $(seq 150); do
    line=$(root_windows | awk -v w="${1%x*}" -v h="${1#*x}" '$4 == w && $5 == h { print $1, $2, $3; exit }')
    [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.1
  done
  return 1
}

user_env
"${user_cmd[@]}" picjester >"$work/run.log" 2>&1 &
app_pid=$!
if splash=$(wait_root_window 529x331); then
  pass "the program starts and shows its splash"
  read -r _ sx sy <<<"$splash"
  as_user xdotool mousemove $((sx + 40)) $((sy + 40)) click 1
  if wait_root_window 800x600 >/dev/null; then
    pass "the main window opens"
  else
    fail "no main window"; root_windows
  fi
else
  fail "no splash from the program"; root_windows
fi
sleep 3
if kill -0 "$app_pid" 2>/dev/null; then
  exe=$(readlink "/proc/$app_pid/exe")
  [ "$exe" = "$root/usr/lib/picjester/picjester" ] && pass "the program still runs after 3 seconds" \
    || fail "process $app_pid runs $exe, not the program"
  [ -n "${FRESH_SHOT:-}" ] && cp "$root/tmp/fb/Xvfb_screen0" "$FRESH_SHOT" && echo "screen kept in $FRESH_SHOT"
  # Whatever the program has loaded came from the package, the fresh root or
  # the packages apt pulled in for it, never with the X tools.
  sed -n 's|^[^/]*\(/.*\)$|\1|p' "/proc/$app_pid/maps" | sed "s|^$root||; s| (deleted)$||" \
    | grep '^/usr/' | sort -u >"$work/mapped.txt"
  # dpkg may know a library by its path before the /usr merge.
  owners() { in_root dpkg-query -S "$@" 2>/dev/null | grep -v '^diversion' | sed 's/:.*//; s/, /\n/g'; }
  { owners $(cat "$work/mapped.txt"); owners $(sed -n 's|^/usr\(/lib/\)|\1|p' "$work/mapped.txt"); } \
    | sort -u >"$work/owners.txt"
  from_x=$(grep -xFf "$work/xtools.txt" "$work/owners.txt")
  echo "the program's mapped files come from: $(tr '\n' ' ' <"$work/owners.txt")"
  [ -z "$from_x" ] && pass "the program maps $(wc -l <"$work/mapped.txt") files, none from the X tools' packages" \
    || fail "the program loaded files of packages that came with the X tools: $from_x"
else
  wait "$app_pid"
  fail "the program ended (status $?) within 3 seconds"
fi
kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=
if grep -qiE "could not (load|find)|cannot open shared|no such plugin|fontconfig (error|warning)|segmentation" "$work/run.log"; then
  fail "the program's output shows a missing piece"
else
  pass "the program's output shows no missing plug-in, library or font"
fi
[ -s "$work/run.log" ] && { echo "the program's output:"; sed 's/^/  /' "$work/run.log"; }

echo "timings: $(elapsed) for the window, $((SECONDS - start))s in all"
[ "$failures" -eq 0 ] || exit 1
