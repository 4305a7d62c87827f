#!/usr/bin/env bash
# Builds the Debian package from this build tree, unpacks it into a scratch
# root and runs what it holds from there: the player's version, the checker
# on the demo game and the driver's walkthrough of it. The package's
# metadata goes through Debian's own checkers.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps readelf lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/bootstrap"
done

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/out/taleplay_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$work/out")"

# Run-time dependencies only: the libraries the binaries link, and what they
# load without linking.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libqt6widgets6 libqt6multimedia6 libpng16-16 libpq5 gstreamer1.0-plugins-good gstreamer1.0-libav fonts-liberation2 qt6-translations-l10n; do
  [[ ", $depends," == *", $p"[\ ,]* ]] || fail "Depends lacks $p"
done
[[ "$depends" != *-dev* ]] || fail "Depends names a development package"

root="$work/root"
dpkg -x "$deb" "$root"
for f in bin/taleplay bin/taleplay-check bin/taleplay-playtest bin/taleplay-results \
  bin/taleplay-results-db share/man/man1/taleplay-results-db.1.gz \
  share/applications/org.taleplay.Taleplay.desktop \
  share/metainfo/org.taleplay.Taleplay.metainfo.xml \
  share/icons/hicolor/scalable/apps/org.taleplay.Taleplay.svg \
  share/man/man1/taleplay.1.gz share/man/man1/taleplay-check.1.gz \
  share/man/man1/taleplay-playtest.1.gz share/man/man1/taleplay-results.1.gz \
  share/man/ru/man1/taleplay.1.gz share/man/ru/man1/taleplay-check.1.gz \
  share/man/ru/man1/taleplay-playtest.1.gz share/man/ru/man1/taleplay-results.1.gz \
  share/man/ru/man1/taleplay-results-db.1.gz \
  share/icons/hicolor/64x64/apps/org.taleplay.Taleplay.png \
  share/taleplay/examples/data_викторина/allbuttons.txt share/taleplay/examples/quiz.playtest \
  share/taleplay/examples/quiz-lose.playtest \
  share/doc/taleplay/copyright share/doc/taleplay/changelog.gz share/doc/taleplay/authoring.md \
  share/doc/taleplay/authoring.ru.md \
  share/locale/ru/LC_MESSAGES/taleplay-check.mo \
  share/taleplay/examples/data_demo/allbuttons.txt share/taleplay/examples/demo.playtest \
  lib/taleplay/modules/libtaleplay-media.so; do
  [ -f "$root/usr/$f" ] || fail "the package lacks /usr/$f"
done
for b in bin/taleplay bin/taleplay-check bin/taleplay-playtest bin/taleplay-results bin/taleplay-results-db lib/taleplay/modules/libtaleplay-media.so; do
  if readelf -d "$root/usr/$b" | grep -qE 'RPATH|RUNPATH'; then
    fail "$b carries a library path: $(readelf -d "$root/usr/$b" | grep -E 'RPATH|RUNPATH')"
  fi
done

# The unpacked programs, run from a folder of their own.
mkdir "$work/run"
cd "$work/run"
demo="$root/usr/share/taleplay/examples/data_demo"
[ "$("$root/usr/bin/taleplay" --version)" = "taleplay $version" ] || fail "taleplay --version"
"$root/usr/bin/taleplay-check" "$demo" >check.txt || { cat check.txt; fail "the checker finds errors in the demo"; }
# The checker finds its Russian catalogue from where it is installed.
summary=$(env -i LANG=ru_RU.UTF-8 "$root/usr/bin/taleplay-check" --quiet "$demo")
[ "$summary" = "demo: 0 ошибок, 0 предупреждений, 1 замечание" ] || fail "the checker's Russian summary: $summary"
# The teacher's table of a results folder, in Russian from the translations
# the programs carry; it needs no display.
mkdir -p class/anna
printf 'time,login,computer,game,mark\r\n2024-05-17T10:40:00,anna,pc1,demo,5\r\n' >class/anna/results.csv
printf 'anna\tИванова Анна\r\ngleb\tСидоров Глеб\r\n' >class/class.txt
table=$(env -i LANG=ru_RU.UTF-8 "$root/usr/bin/taleplay-results" class) || fail "taleplay-results on a results folder"
echo "$table" | grep -q '^Сидоров Глеб  gleb   demo  не пройдена' || fail "taleplay-results: $table"
for b in taleplay-results taleplay-results-db; do
  if readelf -d "$root/usr/bin/$b" | grep -qiE 'NEEDED.*(widgets|gui)'; then
    fail "$b links the window toolkit: it needs none"
  fi
done
# A connection that holds a password is refused before anything is tried.
if env -i LANG=C.UTF-8 "$root/usr/bin/taleplay-results-db" init postgresql://u:secret@127.0.0.1:1/x 2>db.txt; then
  fail "taleplay-results-db took a password on its command line"
fi
grep -q 'holds a password' db.txt || fail "taleplay-results-db: $(cat db.txt)"
quiz="$root/usr/share/taleplay/examples/data_викторина"
"$root/usr/bin/taleplay-check" "$quiz" >check.txt || { cat check.txt; fail "the checker finds errors in the quiz"; }
grep -q ': 0 errors, 0 warnings' check.txt || { cat check.txt; fail "the checker warns about the quiz"; }
for script in quiz quiz-lose; do
  "$root/usr/bin/taleplay-playtest" --scratch "$quiz" "$root/usr/share/taleplay/examples/$script.playtest" >walk.txt 2>&1 ||
    { cat walk.txt; fail "the quiz's $script walkthrough"; }
done

# A new game from the installed template, in Windows-1251 as asked, opened
# (offscreen) in author mode until the timeout ends it.
status=0
env -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/taleplay" --new-game "$work/run/Игры" \
  --name своя --encoding windows-1251 >new.txt 2>&1 </dev/null || status=$?
[ "$status" = 124 ] || { cat new.txt; fail "taleplay --new-game exited $status"; }
iconv -f cp1251 -t utf-8 "$work/run/Игры/data_своя/allbacktexts.txt" | grep -q 'Загадки о природе' ||
  fail "the new game is not the template in Windows-1251"

# The Russian manual pages, as man -L ru finds them.
for page in taleplay taleplay-check taleplay-playtest taleplay-results taleplay-results-db; do
  MANPATH="$root/usr/share/man" LC_ALL=C.UTF-8 MANWIDTH=80 man -L ru "$page" 2>/dev/null >man.txt
  grep -q 'СМОТРИТЕ ТАКЖЕ' man.txt || fail "man -L ru $page: $(head -n 3 man.txt)"
  MANPATH="$root/usr/share/man" LC_ALL=C.UTF-8 MANWIDTH=80 man "$page" 2>/dev/null | grep -q 'SEE ALSO' ||
    fail "man $page is not English"
done

# The guide installed beside the package names only what the package holds.
for guide in authoring.md authoring.ru.md; do
  named=$(grep -oE '/usr/(share|bin)/[^ `)*,]*[^ `)*,.:]' "$root/usr/share/doc/taleplay/$guide" | sort -u || true)
  [ -n "$named" ] || fail "$guide names nothing the package installs"
  for path in $named; do
    [ -e "$root$path" ] || fail "$guide names $path, which the package lacks"
  done
  # Its commands are those on the PATH, not the build tree's.
  ! grep -qE '^(build/|ln -s .*build/)' "$root/usr/share/doc/taleplay/$guide" || fail "$guide runs commands of the build tree"
done
status=0
# The demo's sounds load the media module: the one the package holds, found
# beside the unpacked programs (the dynamic loader's log says which file).
LD_DEBUG=files LD_DEBUG_OUTPUT="$work/loader" \
  "$root/usr/bin/taleplay-playtest" "$demo" "$root/usr/share/taleplay/examples/demo.playtest" >walk.txt 2>&1 || status=$?
tail -n 1 walk.txt
[ "$status" = 0 ] || { cat walk.txt; fail "the walkthrough exited $status"; }
tail -n 1 walk.txt | grep -qE '^[1-9][0-9]* passed, 0 failed$' || fail "the walkthrough checked nothing"
! grep -q "no sound, video or speech" walk.txt || fail "the walkthrough played without the media module"
grep -qsF "file=$root/usr/lib/taleplay/modules/libtaleplay-media.so " "$work"/loader.* ||
  fail "the walkthrough did not load the package's media module"
if readelf -d "$root/usr/bin/taleplay" | grep -qiE 'NEEDED.*(multimedia|gstreamer|texttospeech)'; then
  fail "taleplay links the media libraries itself: they would load at every start"
fi

desktop=$root/usr/share/applications/org.taleplay.Taleplay.desktop
desktop-file-validate "$desktop"
for key in 'Name\[ru\]' 'GenericName\[ru\]' 'Comment\[ru\]' 'Keywords\[ru\]'; do
  grep -qE "^$key=." "$desktop" || fail "the desktop entry lacks $key"
done
grep -qE '^Comment\[ru\]=Играть' "$desktop" || fail "the desktop entry's comment is not Russian"
grep -q 'xml:lang="ru"' "$root/usr/share/metainfo/org.taleplay.Taleplay.metainfo.xml" ||
  fail "the AppStream metadata has no Russian"

# Opening folders stays the file manager's, and other .exe files are not
# taken over: with only this package's desktop entry installed, xdg-mime
# names no Taleplay for either. The same query does name an entry that
# registers them, so it would see one.
mime() {
  env -i PATH="$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CONFIG_DIRS="$work/etc" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$1" xdg-mime query default "$2"
}
mkdir -p "$work/home" "$work/etc" "$work/registering/applications"
update-desktop-database "$root/usr/share/applications"
for type in inode/directory application/x-ms-dos-executable; do
  ! mime "$root/usr/share" "$type" | grep -q taleplay || fail "Taleplay is the default for $type"
  sed "s|^Keywords=|MimeType=$type;\nKeywords=|" "$desktop" >"$work/registering/applications/org.taleplay.Taleplay.desktop"
  update-desktop-database "$work/registering/applications"
  mime "$work/registering" "$type" | grep -q org.taleplay.Taleplay.desktop || fail "xdg-mime sees no registration of $type"
done
rm -f "$root/usr/share/applications/mimeinfo.cache"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.taleplay.Taleplay.metainfo.xml"
lintian --fail-on error "$deb" 2>/dev/null || { lintian "$deb"; fail "lintian finds errors"; }
echo "package: all good"
