# Fresh minimal Debian roots for trying things as on a new machine or board
# (sourced by scripts/test-packages and scripts/try-on-board; needs root).
#
# A pristine root of each architecture is made by debootstrap
# (--variant=minbase, from this machine's Debian mirror; ARM roots finish
# under qemu) and kept as a tar file in VORSAN_ROOT_CACHE (default
# ~/.cache/vorsan/roots), outside the clone; it is made again when missing or
# older than VORSAN_ROOT_MAX_DAYS (default 14) days. Each use unpacks a fresh
# copy.

root_cache=${VORSAN_ROOT_CACHE:-$HOME/.cache/vorsan/roots}
root_max_days=${VORSAN_ROOT_MAX_DAYS:-14}
root_suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

# This machine's Debian sources ("URI SUITE" lines: the suite, its updates
# and security), for debootstrap and for apt in the roots.
debian_sources() {
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(TARGET_OF)' |
    awk -v s="$root_suite" '$3 == "deb" && ($2 == s || index($2, s "-") == 1) { print $1, $2 }' | sort -u
}

# Prints the pristine root of ARCH as a tar file, made when missing or too old.
pristine_root() {
  local arch=$1 tarball="$root_cache/$root_suite-$arch-minbase.tar"
  if [[ -f $tarball ]] && [[ -z $(find "$tarball" -mtime "+$root_max_days") ]]; then
    echo "$tarball"; return 0
  fi
  local started=$SECONDS dir="$root_cache/make-$arch" mirror
  mirror=$(debian_sources | awk -v s="$root_suite" '$2 == s { print $1; exit }')
  [[ -n $mirror ]] || { echo "no Debian mirror for $root_suite in this machine's apt sources" >&2; return 1; }
  mkdir -p "$root_cache"
  echo "== $arch: making a pristine $root_suite root with debootstrap (minbase) ($(date +%T))" >&2
  rm -rf "$dir"
  if ! debootstrap --arch="$arch" --variant=minbase "$root_suite" "$dir" "$mirror" >"$root_cache/debootstrap-$arch.log" 2>&1; then
    tail -n 20 "$root_cache/debootstrap-$arch.log" >&2
    rm -rf "$dir"
    return 1
  fi
  debian_sources | while read -r u s; do echo "deb $u $s main"; done >"$dir/etc/apt/sources.list"
  # The package lists are kept in the tar file: reading them under emulation
  # takes minutes, so each test reads them again only when an install fails.
  cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
  if ! in_root "$dir" apt-get -qq update >>"$root_cache/debootstrap-$arch.log" 2>&1; then
    echo "apt-get update failed in the new root" >&2; rm -rf "$dir"; return 1
  fi
  rm -f "$dir/var/cache/apt/archives/"*.deb "$dir/etc/resolv.conf"
  tar -C "$dir" -cf "$tarball.new" .
  mv "$tarball.new" "$tarball"
  rm -rf "$dir"
  echo "   made in $(( SECONDS - started )) s" >&2
  echo "$tarball"
}

# apt-get install in the root DIR, with the package lists of the pristine
# root; should that fail (a package superseded since), with fresh lists.
root_install() {
  local dir=$1
  shift
  in_root "$dir" apt-get install -y -qq --no-install-recommends "$@" ||
    { echo "(reading the package lists again)"; in_root "$dir" apt-get -qq update &&
      in_root "$dir" apt-get install -y -qq --no-install-recommends "$@"; }
}

# Unpacks a fresh root of ARCH into DIR (which must not exist).
fresh_root() {
  local arch=$1 dir=$2 tarball
  tarball=$(pristine_root "$arch") || return 1
  mkdir -p "$dir"
  tar -C "$dir" -xf "$tarball"
  cp /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
  mkdir -p "$dir/tmp/.X11-unix"
}

# in_root DIR COMMAND...: runs COMMAND in the root (chroot), with /proc, /dev
# and this machine's X display sockets, in a private mount namespace whose
# mounts go away with it, whatever happens.
in_root() {
  ( in_root_exec "$@" )
}

# in_root_exec DIR COMMAND...: the same, replacing this shell, so that the
# command keeps its process (window tools find a window by its owner's
# process id) and a signal sent to it reaches the command.
# IN_ROOT_TMPFS=FOLDER (a folder in the root) shows the command a copy of
# that folder on a tmpfs. Under qemu-user on this 64-bit machine, 32-bit
# programs of Debian 12 built without large-file support (lilv's, for one)
# get EOVERFLOW from readdir on ext4 and find nothing in a folder; tmpfs
# hands out small directory offsets. (A 32-bit kernel on a board does not.)
in_root_exec() {
  local dir=$1
  shift
  exec unshare --mount --propagation private sh -c '
    root=$1; shift
    mkdir -p "$root/tmp/.X11-unix" /tmp/.X11-unix &&
      mount -t proc proc "$root/proc" && mount --bind /dev "$root/dev" &&
      mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix" || exit 1
    if [ -n "${IN_ROOT_TMPFS:-}" ]; then
      mount -t tmpfs tmpfs "$root/mnt" && cp -a "$root$IN_ROOT_TMPFS/." "$root/mnt/" &&
        mount --bind "$root/mnt" "$root$IN_ROOT_TMPFS" || exit 1
    fi
    exec chroot "$root" /usr/bin/env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"' sh "$dir" "$@"
}

# The root's files, without what changes by itself (caches, logs, apt and
# dpkg's own records, the kernel's and the temporary folders).
list_root_files() {
  (cd "$1" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp -o -path ./run \
      -o -path ./var/cache -o -path ./var/log -o -path ./var/lib/apt -o -path ./var/lib/dpkg \
      -o -path ./root \) -prune -o -print | LC_ALL=C sort)
}
