# shellcheck shell=bash disable=SC2034  # the lists are read by the scripts that source this
# Shared by scripts/run, scripts/test, scripts/bench and scripts/package: the Debian packages,
# installing them, building. Source it; it sets OZM_ROOT and OZM_BUILD.

OZM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OZM_BUILD=$OZM_ROOT/build
# Extra options for the configure step (scripts/test --sanitize sets some).
OZM_CMAKE_OPTIONS=()

# What the build needs, and the ODBC drivers and tools the demo and the tests use. qt6-base-dev
# brings Qt Sql's development files too, which the benchmark links; QScintilla is the SQL
# window's editor.
OZM_BUILD_PACKAGES=(
    cmake g++ make pkg-config
    qt6-base-dev libqscintilla2-qt6-dev
    unixodbc unixodbc-dev
    sqlite3 libsqliteodbc odbc-postgresql odbc-mdbtools tdsodbc
)
# The PostgreSQL server the tests start on loopback, the font the dialogs' captions are
# measured in, and the checker of the naming style.
# The round trips of the format writers read their files back with sqlite3 (above), psql and
# Python.
OZM_TEST_PACKAGES=(postgresql postgresql-client fonts-liberation clang-tidy python3)
# The benchmark: Qt's ODBC driver plugin (QODBC) for its Qt contenders, the PostgreSQL server it
# starts on loopback, and a font for the grid it shows.
OZM_BENCH_PACKAGES=(libqt6sql6-odbc postgresql fonts-dejavu-core)
# Showing the viewer: fonts, and a virtual display for machines without one.
OZM_RUN_PACKAGES=(fonts-dejavu-core fonts-liberation)
OZM_HEADLESS_PACKAGES=(xvfb xauth)
# Building the Debian package (scripts/package) and checking it: dpkg's tools, lintian, the
# desktop entry's checker, and the SVG renderer for the PNG icons.
OZM_PACKAGE_PACKAGES=(dpkg-dev lintian desktop-file-utils librsvg2-bin)
# The package test builds and checks the package too, and then, as root, installs it and starts
# the viewer under Xvfb, finds its window with xdotool and closes it through Xlib from python3.
OZM_TEST_PACKAGES+=("${OZM_PACKAGE_PACKAGES[@]}" "${OZM_HEADLESS_PACKAGES[@]}" xdotool python3)

# Parallel build jobs: OZM_JOBS when set (a shared machine wants fewer), else one a processor.
ozm_jobs() {
    local jobs=${OZM_JOBS:-}
    if [[ -z $jobs ]]; then
        nproc
    elif [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
        echo "$jobs"
    else
        echo "OZM_JOBS must be a positive number of jobs, not '$jobs'" >&2
        return 1
    fi
}

ozm_say() {
    echo "==> $*"
}

# Installs the packages that are not installed yet; apt-get update runs only when some are missing.
ozm_install_packages() {
    local missing=() package
    for package in "$@"; do
        if [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) != ii* ]]; then
            missing+=("$package")
        fi
    done
    if ((${#missing[@]} == 0)); then
        ozm_say "All needed packages are installed"
        return 0
    fi

    local sudo=()
    if [[ $(id -u) != 0 ]]; then
        command -v sudo >/dev/null || {
            echo "Missing packages: ${missing[*]}; run as root or install sudo" >&2
            return 1
        }
        sudo=(sudo)
    fi
    ozm_say "Installing ${missing[*]}"
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        "${missing[@]}"
}

# Configures (once) and builds into build/; later runs build only what changed. Targets, when
# given, limit the build to them.
# shellcheck disable=SC2120  # run and test build everything
ozm_build() {
    local targets=()
    (($# == 0)) || targets=(--target "$@")
    ozm_say "Configuring and building in $OZM_BUILD"
    cmake -S "$OZM_ROOT" -B "$OZM_BUILD" "${OZM_CMAKE_OPTIONS[@]}"
    local jobs
    jobs=$(ozm_jobs)
    cmake --build "$OZM_BUILD" -j"$jobs" "${targets[@]}"
}
