#!/usr/bin/env bash
# Installs the built Debian package into a fresh Debian 12 root as a clinic's workstation gets it, and
# checks it there: it upgrades over the previous package with a clinic's store and configuration
# untouched, the new program upgrades that store and opens it, a new user creates a data store, the
# main program starts offscreen to its first paint, the installed desktop files and the package pass
# their validators, and a purge leaves nothing of the package behind and the users' stores in place.
#
# The previous package is this build's package under a lower version (VERSION~previous), so the
# upgrade runs dpkg's whole upgrade path (old files replaced, conffile kept) without a second build;
# the store the previous release wrote is the version-1 store kept as a test fixture
# (tests/data/fixtures/store-v1-sqlite), which the code of that release wrote.
#   tools/package-check.sh [BUILD]       (as root; make package-check builds the package first)
# The root is a copy of a base Debian 12 root kept in /var/tmp (APRUMETA_PKGCHECK_BASE), made once
# with debootstrap from the host's mirror; the copy lives outside the tree and is removed at the end.
set -euo pipefail
build=${1:-build}
base=${APRUMETA_PKGCHECK_BASE:-/var/tmp/fresh-bookworm-base}
# One root per run: two worktrees may check their packages at the same time.
root=$(mktemp -d /var/tmp/aprumeta-pkgcheck.XXXXXX)
store_v1=$(realpath "$(dirname "$0")/../tests/data/fixtures/store-v1-sqlite")

[[ $(id -u) -eq 0 ]] || { echo "package-check: run as root (chroot and mounts)" >&2; exit 1; }
# A machine that does not let even root mount (an unprivileged container) cannot host the check: say
# so and leave, rather than fail the build for what the machine cannot do.
probe=$(mktemp -d)
if ! mount -t tmpfs none "$probe" 2>/dev/null; then
  rmdir "$probe"
  echo "package-check: SKIPPED: this machine does not allow mounts, so no Debian root can be made here" >&2
  exit 0
fi
umount "$probe"; rmdir "$probe"
# The package of the version the build is configured for, not one left from an earlier version.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake" 2>/dev/null || true)
deb=$build/aprumeta_${version}_amd64.deb
[[ -n $version && -f $deb ]] || { echo "package-check: no package in $build; run make package" >&2; exit 1; }
deb=$(realpath "$deb")

mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources)
if [[ ! -x $base/usr/bin/apt-get ]]; then
  command -v debootstrap >/dev/null || { echo "package-check: debootstrap missing (tools/install-deps.sh)" >&2; exit 1; }
  rm -rf --one-file-system "$base"
  debootstrap --variant=buildd bookworm "$base" "$mirror"
  cp /etc/apt/sources.list.d/debian.sources "$base/etc/apt/sources.list.d/"
  rm -f "$base/etc/apt/sources.list"
fi

mounts=(dev/pts dev proc sys)
release() {
  for m in "${mounts[@]}"; do
    if mountpoint -q "$root/$m"; then umount "$root/$m" || umount -l "$root/$m"; fi
  done
  # Never delete through a mount that is still there: /dev is the host's own.
  for m in "${mounts[@]}"; do
    if mountpoint -q "$root/$m"; then echo "package-check: $root/$m still mounted; root left in place" >&2; return 1; fi
  done
  rm -rf --one-file-system "$root"
}
trap release EXIT
rmdir "$root"
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
cp -r "$store_v1" "$root/tmp/store-v1"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"

chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive DEB=/tmp/$(basename "$deb") bash -s <<'EOF'
set -euo pipefail
step() { printf '\n== %s\n' "$*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }
as_user() { runuser -u clinica -- env HOME=/home/clinica LANG=C.UTF-8 "$@"; }
# The installed programs and the image module find every library they link, and the libraries the
# programs open when first needed (the WMF and video readers') are installed with the package.
libraries_found() {
  local module p lib
  module=$(dpkg -L aprumeta | grep '/image-module\.so$') || fail "the image module is not in the package"
  for p in /usr/bin/Aprumeta /usr/bin/Exportar /usr/bin/aprumeta-setup "$module"; do
    if ldd "$p" | grep 'not found'; then fail "$p misses libraries"; fi
  done
  for lib in 'libwmf-0\.2\.so\.7 ' 'libavformat\.so\.' 'libavcodec\.so\.' 'libavutil\.so\.' 'libswscale\.so\.'; do
    ldconfig -p | grep -q "$lib" || fail "no ${lib//\\/}: a library opened when first needed is not installed"
  done
}

# The previous package: this one's files and control data under a lower version.
new=$(dpkg-deb -f "$DEB" Version)
previous="$new~previous"
mkdir /tmp/previous
dpkg-deb -R "$DEB" /tmp/previous
sed -i "s/^Version: .*/Version: $previous/" /tmp/previous/DEBIAN/control
dpkg-deb --root-owner-group -Znone -b /tmp/previous /tmp/aprumeta_previous.deb >/dev/null
rm -r /tmp/previous

step "apt-get install the previous package ($previous)"
apt-get update -qq
cd /tmp
apt-get install -y -qq --no-install-recommends ./aprumeta_previous.deb sqlite3 </dev/null >/tmp/install.log 2>&1 \
  || { cat /tmp/install.log; fail "the previous package does not install"; }
grep -E '^(Setting up|Unpacking) aprumeta' /tmp/install.log
libraries_found

step "a clinic's store, written by the previous program, and the administrator's own setting"
useradd -m clinica
store=/home/clinica/dados
mkdir -p "$store" /home/clinica/.config/aprumeta /home/clinica/Documentos
cp /tmp/store-v1/* "$store/"
printf '[Aprumeta_V_3_0]\nengine=sqlite\ndirectory=%s\n' "$store" >/home/clinica/.config/aprumeta/aprumeta.ini
echo "relatório de uma cliente" >/home/clinica/Documentos/relatorio.txt
chown -R clinica: /home/clinica
# The template is a conffile: a setting the administrator adds must outlive the upgrade.
printf '\n[Installation]\nTelephone=(11) 4000-1234\n' >>/etc/aprumeta/aprumeta.ini
[[ $(sqlite3 -readonly "$store/Clientes.db" 'PRAGMA user_version') == 0 ]] || fail "the fixture is not a version-1 store"
# Each table file's rows, column by column as version 1 has them, summed up to compare after the upgrade.
rows() {
  local f table columns
  for f in "$store"/*.[dD][bB]; do
    table=$(sqlite3 -readonly "$f" "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")
    columns=/tmp/columns/$(basename "$f")
    [[ -f $columns ]] || sqlite3 -readonly "$f" \
      "SELECT group_concat('quote(\"' || name || '\")', ' || '','' || ') FROM pragma_table_info('$table')" >"$columns"
    printf '%s %s %s\n' "$(basename "$f")" \
      "$(sqlite3 -readonly "$f" "SELECT count(*) FROM \"$table\"")" \
      "$(sqlite3 -readonly "$f" "SELECT $(cat "$columns") FROM \"$table\" ORDER BY rowid" | sha256sum | cut -c1-16)"
  done
}
mkdir /tmp/columns
rows >/tmp/rows.before
cat /tmp/rows.before
# What the user and the administrator own; after a purge the template is gone with the package.
owned() { find /home/clinica /etc/aprumeta -type f -exec sha256sum {} + 2>/dev/null | sort -k2; }
owned >/tmp/owned.before

step "apt-get install $DEB over $previous"
apt-get install -y -qq --no-install-recommends "./$(basename "$DEB")" </dev/null >/tmp/upgrade.log 2>&1 \
  || { cat /tmp/upgrade.log; fail "the package does not upgrade over the previous one"; }
grep -E '^(Preparing|Setting up|Unpacking) aprumeta' /tmp/upgrade.log
grep -qF "Unpacking aprumeta ($new) over ($previous)" /tmp/upgrade.log || fail "not an upgrade from $previous"
if grep -Ei 'warning|error|conffile' /tmp/upgrade.log; then fail "the upgrade complained"; fi
dpkg-query -W -f='${Package} ${Version} ${Status}\n' aprumeta
[[ $(dpkg-query -W -f='${Version} ${Status}' aprumeta) == "$new install ok installed" ]] || fail "not installed"
[[ -z $(dpkg --audit) ]] || { dpkg --audit; fail "dpkg --audit"; }
if ls /etc/aprumeta/*.dpkg-* 2>/dev/null; then fail "the configuration template was replaced"; fi
diff /tmp/owned.before <(owned) || fail "the upgrade changed what the users own"
echo "the upgrade left every file of the user and the administrator's setting as they were"
libraries_found
[[ -f /usr/share/aprumeta/help/index.html ]] || fail "help pages missing"
[[ -f /etc/aprumeta/aprumeta.ini ]] || fail "configuration template missing"
grep -qx /etc/aprumeta/aprumeta.ini /var/lib/dpkg/info/aprumeta.conffiles || fail "template not a conffile"

step "the new program opens the version-1 store and upgrades it"
as_user aprumeta-setup check | tee /tmp/check.log
while read -r file count _; do
  grep -qxF "  $file: $count registro(s)" /tmp/check.log || fail "$file: not $count rows after the upgrade"
done </tmp/rows.before
version=$(sqlite3 -readonly "$store/Clientes.db" 'PRAGMA user_version')
echo "user_version: $version"
[[ $version == 2 ]] || fail "the store was not upgraded to version 2"
sqlite3 -readonly "$store/IMAGES.DB" "SELECT count(*) FROM pragma_table_info('IMAGES') WHERE name = 'Pontos'" | grep -qx 1 \
  || fail "IMAGES has no Pontos column"
rows >/tmp/rows.after
diff /tmp/rows.before /tmp/rows.after || fail "rows changed by the upgrade"
echo "every row of every table file is as version 1 wrote it"
code=0
as_user QT_QPA_PLATFORM=offscreen APRUMETA_QUIT_AFTER_PAINT=1 timeout 120 Aprumeta >/tmp/aprumeta.log 2>&1 || code=$?
cat /tmp/aprumeta.log
[[ $code -eq 0 ]] || fail "Aprumeta did not reach its first paint on the upgraded store"
owned >/tmp/owned.upgraded

as_new() { runuser -u recepcao -- env HOME=/home/recepcao LANG=C.UTF-8 "$@"; }
step "a new user: the installed template configures nothing"
useradd -m recepcao
code=0; path=$(as_new aprumeta-setup config-path) || code=$?
echo "config-path: $path (exit $code)"
[[ $code -eq 3 && $path == /home/recepcao/.config/aprumeta/aprumeta.ini ]] || fail "config-path"
if msg=$(as_new aprumeta-setup check 2>&1); then fail "check succeeded without a store"; fi
echo "$msg"
grep -q 'aprumeta-setup create' <<<"$msg" || fail "no hint how to create the store"

step "aprumeta-setup create"
as_new aprumeta-setup create --sqlite /home/recepcao/dados --evaluator "CLÍNICA TESTE"
as_new aprumeta-setup check

step "Aprumeta offscreen to its first paint"
start=$(date +%s%N)
code=0
as_new QT_QPA_PLATFORM=offscreen APRUMETA_QUIT_AFTER_PAINT=1 timeout 120 Aprumeta >/tmp/aprumeta.log 2>&1 || code=$?
cat /tmp/aprumeta.log
echo "exit $code after $(( ($(date +%s%N) - start) / 1000000 )) ms"
[[ $code -eq 0 ]] || fail "Aprumeta did not reach its first paint"

step "validators"
apt-get install -y -qq --no-install-recommends desktop-file-utils appstream lintian >/dev/null
desktop-file-validate /usr/share/applications/br.com.aprumeta.Aprumeta.desktop && echo "desktop-file-validate: passed"
appstreamcli validate --no-net --pedantic /usr/share/metainfo/br.com.aprumeta.Aprumeta.metainfo.xml
cp "$DEB" /home/recepcao/ && chown recepcao /home/recepcao/"$(basename "$DEB")"
code=0
as_new lintian --display-info /home/recepcao/"$(basename "$DEB")" || code=$?
[[ $code -eq 0 ]] || fail "lintian reports errors"

step "apt-get purge aprumeta"
dpkg -L aprumeta >/tmp/files
apt-get purge -y -qq aprumeta >/tmp/purge.log 2>&1 || { cat /tmp/purge.log; fail "purge"; }
grep -E '^(Removing|Purging)' /tmp/purge.log || true
if dpkg -s aprumeta >/dev/null 2>&1; then fail "still known to dpkg"; fi
left=$(while read -r f; do if [[ -f $f || -L $f ]]; then echo "$f"; fi; done </tmp/files)
[[ -z $left && ! -e /etc/aprumeta && ! -e /usr/share/aprumeta ]] || fail "left behind: $left"
echo "nothing of the package is left"
diff <(grep -v ' /etc/aprumeta/' /tmp/owned.upgraded) <(owned) || fail "the purge changed what the user owns"
[[ -f /home/recepcao/dados/Clientes.db ]] || fail "the purge removed the new user's store"
echo "the users' stores and configurations stay in /home/clinica and /home/recepcao"

printf '\npackage-check: all passed\n'
EOF
