# The French city list of the demo: the npm package codes-postaux (MIT),
# fetched once by scripts/setup into the cache and turned by the build's
# zylvilles into the city file "bd/fr.villes" of each data root; without the
# package, the cities of the demo data (db/villes-demo.json, the same
# format). Sourced after common.sh, never run.
#
#   ZYL_CACHE   the folder that keeps the package (default
#               $XDG_CACHE_HOME/zyl, else ~/.cache/zyl)

ZYL_CODES_POSTAUX_VERSION=4.1.2
ZYL_CODES_POSTAUX_SHA256=4dbca742ec9eaa91897b949bde893cc4c7417699693120e1373f0cd489157d41

zyl_cache_dir() { printf '%s' "${ZYL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zyl}"; }

# The package's tarball in the cache (which may not exist).
zyl_codes_postaux_archive() {
  printf '%s/codes-postaux-%s.tgz' "$(zyl_cache_dir)" "$ZYL_CODES_POSTAUX_VERSION"
}

# zyl_codes_postaux_etat: empty when the cache holds the package with its
# checksum; otherwise why not, in a few words.
zyl_codes_postaux_etat() {
  local archive somme
  archive=$(zyl_codes_postaux_archive)
  if [ ! -e "$archive" ]; then
    printf 'not in the cache %s' "$(zyl_cache_dir)"
    return 0
  fi
  if [ ! -f "$archive" ] || [ -L "$archive" ]; then
    printf '%s is not a regular file' "$archive"
    return 0
  fi
  somme=$(sha256sum < "$archive" | cut -c1-64)
  if [ "$somme" != "$ZYL_CODES_POSTAUX_SHA256" ]; then
    printf '%s has the checksum %s, not %s' "$archive" "$somme" "$ZYL_CODES_POSTAUX_SHA256"
  fi
}

# zyl_codes_postaux_telecharge: the package into the cache with `npm pack`,
# unless it is there already; its checksum checked before it is kept. Says
# what happened; returns 1 (and keeps nothing) when it could not be had.
# npm's own settings apply (npm_config_registry, a proxy...).
zyl_codes_postaux_telecharge() {
  local cache archive tmp fichier somme
  archive=$(zyl_codes_postaux_archive)
  [ -z "$(zyl_codes_postaux_etat)" ] && return 0
  if ! command -v npm >/dev/null; then
    printf 'npm is missing: codes-postaux %s cannot be fetched\n' "$ZYL_CODES_POSTAUX_VERSION" >&2
    return 1
  fi
  cache=$(zyl_cache_dir)
  mkdir -p "$cache"
  tmp=$(mktemp -d "$cache/.npm.XXXXXX")
  if ! (cd "$tmp" && timeout "${ZYL_NPM_DELAI:-180}" npm pack "codes-postaux@$ZYL_CODES_POSTAUX_VERSION" \
          --silent --no-fund --no-audit --cache "$tmp/.npm" >"$tmp/sortie" 2>&1); then
    printf 'npm pack codes-postaux@%s failed: %s\n' "$ZYL_CODES_POSTAUX_VERSION" \
      "$(grep -v '^\s*$' "$tmp/sortie" | tail -2 | tr '\n' ' ')" >&2
    rm -rf "$tmp"
    return 1
  fi
  fichier=$tmp/codes-postaux-$ZYL_CODES_POSTAUX_VERSION.tgz
  if [ ! -f "$fichier" ]; then
    printf 'npm pack wrote no %s\n' "${fichier##*/}" >&2
    rm -rf "$tmp"
    return 1
  fi
  somme=$(sha256sum < "$fichier" | cut -c1-64)
  if [ "$somme" != "$ZYL_CODES_POSTAUX_SHA256" ]; then
    printf 'codes-postaux %s from the registry has the checksum %s, not %s: not kept\n' \
      "$ZYL_CODES_POSTAUX_VERSION" "$somme" "$ZYL_CODES_POSTAUX_SHA256" >&2
    rm -rf "$tmp"
    return 1
  fi
  mv -f "$fichier" "$archive"
  rm -rf "$tmp"
  printf 'codes-postaux %s kept in %s\n' "$ZYL_CODES_POSTAUX_VERSION" "$archive"
}

# zyl_villes_installe ROOT ZYLVILLES: the city file "bd/fr.villes" of the
# data root, from the package when the cache holds it, else the cities of
# the demo data; says which, with the number of cities. The file is
# replaced whole, never left half written.
zyl_villes_installe() {
  local racine=$1 outil=$2 etat tmp json sortie nombre
  [ -x "$outil" ] || zyl_die "$outil is not built"
  mkdir -p "$racine/bd"
  tmp=$(mktemp -d /tmp/zylvilles.XXXXXX)
  etat=$(zyl_codes_postaux_etat)
  if [ -z "$etat" ]; then
    json=$tmp/codes-postaux.json
    tar -xzOf "$(zyl_codes_postaux_archive)" package/codes-postaux.json > "$json" ||
      etat="its tarball cannot be read"
  fi
  [ -z "$etat" ] || json=$(zyl_db_dir)/villes-demo.json
  if ! sortie=$("$outil" "$json" "$racine/bd/fr.villes" 2>&1); then
    rm -rf "$tmp"
    zyl_die "the city list $racine/bd/fr.villes could not be made: $sortie"
  fi
  rm -rf "$tmp"
  nombre=${sortie%% *}
  if [ -z "$etat" ]; then
    zyl_say "city list $racine/bd/fr.villes: $nombre cities of codes-postaux $ZYL_CODES_POSTAUX_VERSION"
  else
    zyl_say "NOTICE: the npm package codes-postaux $ZYL_CODES_POSTAUX_VERSION is not available ($etat):" \
      "$racine/bd/fr.villes holds only the $nombre cities of the demo data; scripts/setup with access to" \
      "the npm registry, then scripts/run, install the whole French list"
  fi
}
