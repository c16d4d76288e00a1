# Sourced by scripts/run and scripts/test: where ccache keeps its objects.
# The cache lives in the user's cache folder, not in the checkout, so that a fresh clone (as CI
# makes for every run) finds the objects that the last build on this machine compiled.
# CCACHE_DIR set by the caller still wins.
vexo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vexoviewer/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Paths below the checkout are hashed relative to it, and the working directory is left out of
# the hash, so that clones in other folders hit the same objects. The debug line tables then
# name the folder of the build that first compiled a file, which stacks can live with.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$vexo_root}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# The builds compile against precompiled headers; ccache caches those compilations only when
# told that the header's macros and time stamps may be trusted.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
mkdir -p "$CCACHE_DIR"
