# Sourced by the scripts that build a library for mingw from Debian's source package into the
# cache (/var/cache/numora, or NUMORA_CACHE): the part they share before their own build.
#
# mingw_cache_begin PREFIX LABEL [ARG]
#   With ARG --print-prefix: prints PREFIX and ends the script. When PREFIX holds a complete build
#   (its .complete marker): says so, prints PREFIX and ends the script. Otherwise installs the cross
#   tools and the deb-src entries, and makes an empty work folder PREFIX.work owned by this user;
#   sets `work` to it and `sudo_cmd` to what the script's own root steps need.

mingw_cache_begin() {
  local prefix="$1" label="$2" arg="${3:-}"
  if [ "${arg}" = "--print-prefix" ]; then
    echo "${prefix}"
    exit 0
  fi
  if [ -f "${prefix}/.complete" ]; then
    echo "${label} for mingw, built before: ${prefix}"
    echo "${prefix}"
    exit 0
  fi

  ./scripts/install-windows-deps.sh
  ./scripts/add-debian-sources.sh

  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd mkdir -p "$(dirname "${prefix}")"
  work="${prefix}.work"
  $sudo_cmd rm -rf "${work}"
  $sudo_cmd mkdir -p "${work}"
  $sudo_cmd chown "$(id -u):$(id -g)" "${work}"
}
