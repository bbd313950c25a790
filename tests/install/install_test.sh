#!/usr/bin/env bash
# Installs the build into a scratch prefix with DESTDIR and checks what a user of the package
# gets: the installed tools run with a fresh HOME on the shipped data, the desktop entry and
# the AppStream file validate, and every man page renders.
#   install_test.sh BUILD_DIR
set -euo pipefail
build="$1"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/vyr-install-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
prefix="$root/usr"
export HOME="$scratch/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME"
cd "$HOME"

fail() { echo "install test: $*" >&2; exit 1; }

for f in bin/vyrlume bin/vyrlume-chart bin/vyrlume-ephem bin/vyrlume-db bin/vyrlume-scope-sim \
         share/vyrlume/VYRLUME.INI share/vyrlume/VyrData.dbf share/vyrlume/VyrData.mdx \
         share/vyrlume/Vyrlume.Hlp share/vyrlume/vyrlume.ndx \
         share/applications/org.vyrlume.Vyrlume.desktop \
         share/icons/hicolor/scalable/apps/org.vyrlume.Vyrlume.svg \
         share/icons/hicolor/256x256/apps/org.vyrlume.Vyrlume.png \
         share/metainfo/org.vyrlume.Vyrlume.metainfo.xml; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done

# The installed chart tool finds the shipped data in its prefix, with no profile of the user's.
QT_QPA_PLATFORM=offscreen "$prefix/bin/vyrlume-chart" --out "$scratch/chart.png" \
  --utc 2026-12-30T23:30:00 >"$scratch/chart.out" 2>&1 || { cat "$scratch/chart.out"; fail "vyrlume-chart failed"; }
[ -s "$scratch/chart.png" ] || fail "vyrlume-chart wrote no picture"
"$prefix/bin/vyrlume-db" verify "$prefix/share/vyrlume/VyrData.dbf" >"$scratch/verify.out" ||
  { cat "$scratch/verify.out"; fail "vyrlume-db verify failed"; }
grep -q "^ok table" "$scratch/verify.out" || fail "verify said: $(cat "$scratch/verify.out")"
[ ! -e "$HOME/.local/share/vyrlume/VyrData.dbf" ] || fail "a tool wrote into the user's folder"

desktop-file-validate "$prefix/share/applications/org.vyrlume.Vyrlume.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.vyrlume.Vyrlume.metainfo.xml" >"$scratch/as.out" 2>&1 ||
  { cat "$scratch/as.out"; fail "appstreamcli validate failed"; }

pages=0
for page in "$prefix"/share/man/man1/*.1.gz; do
  warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$page: $warnings"
  pages=$((pages + 1))
done
for tool in vyrlume vyrlume-chart vyrlume-ephem vyrlume-db vyrlume-scope-sim; do
  [ -e "$prefix/share/man/man1/$tool.1.gz" ] || fail "no man page for $tool"
done
echo "install test: installed, ran, validated, $pages man pages"
