# Shared by scripts/run and scripts/test: installs what is missing and builds.
# shellcheck shell=bash

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build_dir=${CRAWLWATCH_BUILD_DIR:-$repo_root/build}

# What building the program needs on Debian 12.
build_packages=(g++ cmake pkg-config libwebkit2gtk-4.1-dev libsecret-1-dev libbrotli-dev)
# What the companion plugin's test site needs: WordPress, MariaDB, PHP, PHPUnit.
plugin_packages=(wordpress mariadb-server-core mariadb-client-core php8.2-cli php8.2-mysql php8.2-curl php8.2-mbstring
  php8.2-xml phpunit unzip)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

ensure_node() {
  command -v node >/dev/null || ensure_packages nodejs npm
  local major
  major=$(node -p 'process.versions.node.split(".")[0]')
  if [ "$major" -lt 20 ]; then
    echo "Node.js 20 or later is needed to build the page (found $(node --version))." >&2
    exit 1
  fi
}

configure_and_build() {
  ensure_packages "${build_packages[@]}"
  ensure_node
  cmake -S "$repo_root" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)"
}
