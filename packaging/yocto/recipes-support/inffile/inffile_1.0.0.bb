SUMMARY = "Read settings from INF files"
DESCRIPTION = "libinffile reads settings from INF files (sections of key = value \
lines, # comments), such as /bootflash/platform.inf, through a plain C interface; \
inffile is its command-line tool."
# No licence is stated yet: an in-house library.
LICENSE = "CLOSED"

# The project's repository at this release's commit: name your copy of it
# here, or build a working tree in place with externalsrc (README.md).
SRC_URI = "git://git.example.com/libinffile.git;protocol=https;branch=main"
SRCREV = "0000000000000000000000000000000000000000"
S = "${WORKDIR}/git"

inherit cmake bash-completion

# The tests need GoogleTest, bubblewrap and qemu; an image needs none.
# inffile.pc names the plain prefix rather than its own folder, which
# either pkg-config (freedesktop's or pkgconf) puts below the sysroot.  The
# tool is built with the distribution's optimisation and security flags, not
# the project's own -Os and no PIE.
EXTRA_OECMAKE = "-DBUILD_TESTING=OFF -DINFFILE_PKGCONFIG_PREFIX=${prefix} -DINFFILE_TOOL_FOR_SIZE=OFF"

PACKAGECONFIG ??= "tool"
PACKAGECONFIG[tool] = "-DINFFILE_TOOL=ON,-DINFFILE_TOOL=OFF"

# The library, its -dev files, the tool and the manual pages in packages of
# their own; bash-completion.bbclass puts the completion in
# ${PN}-bash-completion.  Programs on the board load the library by the name
# libinffile.so as well as by its SONAME, so that name ships with the
# library rather than in -dev.
PACKAGE_BEFORE_PN = "${PN}-tool"
FILES_SOLIBSDEV = ""
FILES:${PN} = "${libdir}/libinffile.so.* ${libdir}/libinffile.so"
FILES:${PN}-dev = "${includedir} ${libdir}/cmake ${libdir}/pkgconfig"
FILES:${PN}-doc = "${mandir}"
FILES:${PN}-tool = "${bindir}/inffile"
INSANE_SKIP:${PN} += "dev-so"
