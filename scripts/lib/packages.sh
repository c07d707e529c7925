# The Debian packages that each job needs.

packages_build=(cmake ninja-build g++ pkg-config googletest)
packages_media=(ffmpeg x264 sox libsox-fmt-base libjpeg-turbo-progs)
packages_desktop=(xvfb pulseaudio pulseaudio-utils libasound2-plugins)
packages_linux=(libopencore-amrnb-dev libxcb1-dev libxcb-render0-dev libxcb-shm0-dev libasound2-dev libbenchmark-dev valgrind)
packages_cross=(make)
packages_lint=(clang-format clang-tidy)
packages_memcheck=(valgrind)

# packages_for build|run PRESET
packages_for() {
    [[ $1 == build ]] && echo "${packages_build[@]}" "${packages_media[@]}"
    case $1:$2 in
        build:linux | build:linux-asan | build:linux-tsan) echo "${packages_linux[@]}" ;;
        build:fuzz) echo "${packages_linux[@]}" clang libclang-rt-dev ;;
        build:win32) echo "${packages_cross[@]}" g++-mingw-w64-i686-posix ;;
        build:win64) echo "${packages_cross[@]}" g++-mingw-w64-x86-64-posix ;;
        run:linux | run:linux-asan | run:linux-tsan) echo "${packages_desktop[@]}" ;;
        run:win32) echo wine wine32:i386 wine32-preloader:i386 ;;
        run:win64) echo "${packages_desktop[@]}" wine wine64 libgl1 libgl1-mesa-dri ;;
        *) die "unknown preset '$2'" ;;
    esac
}

as_root() {
    if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# Installs those of the named packages that are missing.
install_packages() {
    local package missing=()
    for package; do
        [[ $(dpkg-query -W -f '${db:Status-Abbrev}' "$package" 2>/dev/null) == *ii* ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    say "installing ${missing[*]}"
    [[ ${missing[*]} != *:i386* ]] || as_root dpkg --add-architecture i386
    as_root apt-get update -qq >&2 || say "some package lists could not be updated"
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -qq -y --no-install-recommends -o Dpkg::Use-Pty=0 "${missing[@]}" >&2
}

# install_for build|run PRESET
install_for() {
    local packages
    packages=$(packages_for "$@")
    install_packages $packages
}
