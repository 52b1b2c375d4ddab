#!/usr/bin/env bash
# Installs the built Debian package into a fresh Debian 12 root as a clinic's workstation gets it, and
# checks it there: apt resolves its dependencies alone, a user creates a data store, the main program
# starts offscreen to its first paint, the installed desktop files and the package pass their
# validators, and a purge leaves nothing of the package behind.
#   tools/package-check.sh [BUILD]       (as root; make package-check builds the package first)
# The root is a copy of a base Debian 12 root kept in /var/tmp (APRUMETA_PKGCHECK_BASE), made once
# with debootstrap from the host's mirror; the copy lives outside the tree and is removed at the end.
set -euo pipefail
build=${1:-build}
base=${APRUMETA_PKGCHECK_BASE:-/var/tmp/fresh-bookworm-base}
root=/var/tmp/aprumeta-pkgcheck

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
release
trap release EXIT
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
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

step "apt-get install $DEB"
apt-get update -qq
cd /tmp
apt-get install -y -qq --no-install-recommends "./$(basename "$DEB")" >/tmp/install.log 2>&1 \
  || { cat /tmp/install.log; fail "the package does not install"; }
grep -E '^(Setting up|Unpacking) aprumeta' /tmp/install.log
dpkg-query -W -f='${Package} ${Version} ${Status}\n' aprumeta
for p in /usr/bin/Aprumeta /usr/bin/Exportar /usr/bin/aprumeta-setup; do
  if ldd "$p" | grep 'not found'; then fail "$p misses libraries"; fi
done
[[ -f /usr/share/aprumeta/help/index.html ]] || fail "help pages missing"
[[ -f /etc/aprumeta/aprumeta.ini ]] || fail "configuration template missing"
grep -qx /etc/aprumeta/aprumeta.ini /var/lib/dpkg/info/aprumeta.conffiles || fail "template not a conffile"

step "a new user: the installed template configures nothing"
useradd -m clinica
code=0; path=$(as_user aprumeta-setup config-path) || code=$?
echo "config-path: $path (exit $code)"
[[ $code -eq 3 && $path == /home/clinica/.config/aprumeta/aprumeta.ini ]] || fail "config-path"
if msg=$(as_user aprumeta-setup check 2>&1); then fail "check succeeded without a store"; fi
echo "$msg"
grep -q 'aprumeta-setup create' <<<"$msg" || fail "no hint how to create the store"

step "aprumeta-setup create"
as_user aprumeta-setup create --sqlite /home/clinica/dados --evaluator "CLÍNICA TESTE"
as_user aprumeta-setup check

step "Aprumeta offscreen to its first paint"
start=$(date +%s%N)
code=0
as_user QT_QPA_PLATFORM=offscreen APRUMETA_QUIT_AFTER_PAINT=1 timeout 120 Aprumeta >/tmp/aprumeta.log 2>&1 || code=$?
cat /tmp/aprumeta.log
echo "exit $code after $(( ($(date +%s%N) - start) / 1000000 )) ms"
[[ $code -eq 0 ]] || fail "Aprumeta did not reach its first paint"

step "validators"
apt-get install -y -qq --no-install-recommends desktop-file-utils appstream lintian >/dev/null
desktop-file-validate /usr/share/applications/br.com.aprumeta.Aprumeta.desktop && echo "desktop-file-validate: passed"
appstreamcli validate --no-net --pedantic /usr/share/metainfo/br.com.aprumeta.Aprumeta.metainfo.xml
cp "$DEB" /home/clinica/ && chown clinica /home/clinica/"$(basename "$DEB")"
code=0
as_user lintian --display-info /home/clinica/"$(basename "$DEB")" || code=$?
[[ $code -eq 0 ]] || fail "lintian reports errors"

step "apt-get purge aprumeta"
dpkg -L aprumeta >/tmp/files
apt-get purge -y -qq aprumeta >/tmp/purge.log 2>&1 || { cat /tmp/purge.log; fail "purge"; }
grep -E '^(Removing|Purging)' /tmp/purge.log || true
if dpkg -s aprumeta >/dev/null 2>&1; then fail "still known to dpkg"; fi
left=$(while read -r f; do if [[ -f $f || -L $f ]]; then echo "$f"; fi; done </tmp/files)
[[ -z $left && ! -e /etc/aprumeta && ! -e /usr/share/aprumeta ]] || fail "left behind: $left"
echo "nothing of the package is left; the user's store and configuration stay in /home/clinica"

printf '\npackage-check: all passed\n'
EOF
