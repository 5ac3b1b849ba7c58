# Sourced by the whole-process benchmark scripts: real Windows programs from the npm registry,
# unpacked under build/bench-pe/ (never committed), run from the repository root.

# The folder for one package's versions.
npm_pe_dir() {  # package
    echo "build/bench-pe/$(echo "$1" | tr '/@' '__')"
}

# Fetches one version once and prints the path of FILE inside the unpacked package.
npm_pe_fetch() {  # package version file
    local package=$1 version=$2 file=$3
    local target
    target=$(npm_pe_dir "$package")/$version
    if [[ ! -f $target/package/$file ]]; then
        mkdir -p "$target"
        local tarball
        tarball=$(cd "$target" && npm pack "$package@$version" --silent | tail -1)
        tar -xzf "$target/$tarball" -C "$target"
    fi
    echo "$target/package/$file"
}
