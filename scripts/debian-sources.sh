# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/windows and scripts/portable: the Debian archive this machine's apt is configured with, and
# Debian's source packages from that same archive. A school may have only a local mirror: no host is named here.

# Prints the first URI of a "deb" source for SUITE (default: this machine's release) in apt's own sources (under
# APT_DIR, default /etc/apt), the one-line format and the deb822 one alike; prints nothing when apt has none.
debian_archive() {
  local suite=${1:-$(. /etc/os-release && echo "$VERSION_CODENAME")} apt_dir=${2:-/etc/apt}
  local files=()
  [[ -f $apt_dir/sources.list ]] && files+=("$apt_dir/sources.list")
  files+=("$apt_dir"/sources.list.d/*.list "$apt_dir"/sources.list.d/*.sources)
  local file
  for file in "${files[@]}"; do
    [[ -f $file ]] || continue
    if [[ $file == *.sources ]]; then
      awk -v suite="$suite" '
        function flush() {
          if (types ~ /(^| )deb( |$)/ && (" " suites " ") ~ (" " suite " ") && uris != "") {
            split(uris, first, " "); print first[1]; found = 1; exit
          }
          types = ""; suites = ""; uris = ""
        }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
        /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
        /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
        END { if (!found) flush() }' "$file"
    else
      awk -v suite="$suite" '
        /^deb[ \t]/ { sub(/\[[^]]*\][ \t]*/, ""); if ($3 == suite) { print $2; exit } }' "$file"
    fi
  done | head -1
}

# Makes apt-get source work for this machine's release: adds a deb-src entry for the archive its binary
# packages come from, unless one is there already.
ensure_debian_sources() {
  local probe=$1  # a source package that must be found
  apt-get source --print-uris "$probe" >/dev/null 2>&1 && return 0
  local codename archive
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  archive=$(debian_archive "$codename")
  if [[ -z $archive ]]; then
    echo "apt has no Debian $codename archive configured here: its source packages cannot be fetched" >&2
    return 1
  fi
  echo "Adding Debian's $codename source packages from $archive to apt"
  local as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  "${as_root[@]}" tee /etc/apt/sources.list.d/projectile-lab-sources.sources >/dev/null <<SOURCES
Types: deb-src
URIs: $archive
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=1200 update -q
}
