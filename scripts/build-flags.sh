# Sourced by scripts/build and scripts/bench (with $root set): Debian's compiler
# and linker flags, as a package is built, in the array debian_flags of cmake
# arguments. They are those dpkg-buildflags gives with every hardening feature
# on (the stack protector, _FORTIFY_SOURCE, full RELRO with -z now; the compiler
# makes PIE by default). A packager's own additions reach them as they reach any
# Debian build (DEB_CXXFLAGS_APPEND, DEB_LDFLAGS_APPEND, ...; DEB_BUILD_MAINT_OPTIONS).
export DEB_BUILD_MAINT_OPTIONS="${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}"
# Asked from the source folder, so that -ffile-prefix-map writes its paths relative to it.
debian_flag() { (cd "$root" && dpkg-buildflags --get "$1"); }
debian_ldflags=$(debian_flag LDFLAGS)
debian_flags=(-DCMAKE_CXX_FLAGS="$(debian_flag CPPFLAGS) $(debian_flag CXXFLAGS)"
  -DCMAKE_EXE_LINKER_FLAGS="$debian_ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$debian_ldflags"
  -DCMAKE_MODULE_LINKER_FLAGS="$debian_ldflags")
unset debian_ldflags
