################################################################################
#
# inffile
#
################################################################################

INFFILE_VERSION = 1.0.0
# The sources beside this tree, as they are in the project's repository.
# A tree of its own that copies this package names the release instead,
# for instance:
#   INFFILE_SITE = https://git.example.com/libinffile.git
#   INFFILE_SITE_METHOD = git
#   INFFILE_VERSION = v1.0.0
INFFILE_SITE = $(BR2_EXTERNAL_INFFILE_PATH)/../..
INFFILE_SITE_METHOD = local
INFFILE_INSTALL_STAGING = YES
# Built in a folder of its own, out of the sources.
INFFILE_SUPPORTS_IN_SOURCE_BUILD = NO

# The tool is built with the system's own optimisation and hardening flags
# (BR2_OPTIMIZE_S, BR2_PIC_PIE), not the project's -Os and no PIE.
ifeq ($(BR2_PACKAGE_INFFILE_TOOL),y)
INFFILE_CONF_OPTS += -DINFFILE_TOOL=ON -DINFFILE_TOOL_FOR_SIZE=OFF
else
INFFILE_CONF_OPTS += -DINFFILE_TOOL=OFF
endif

# The stage gets everything (make install); the target the Runtime
# component alone: the library under its three names, which the board's
# programs load it by, and the tool with its completion and manual page
# when it is built.
define INFFILE_INSTALL_TARGET_CMDS
	$(TARGET_MAKE_ENV) DESTDIR=$(TARGET_DIR) $(BR2_CMAKE) --install $(INFFILE_BUILDDIR) --component Runtime
endef

$(eval $(cmake-package))
