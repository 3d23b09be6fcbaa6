# Runs at install time (install(SCRIPT)): writes the idle watcher's systemd user unit to
# <prefix>/lib/systemd/user/lumo-brivane-idle.service with ExecStart naming the installed
# program. lumo_bindir (relative to the prefix, or absolute) and lumo_unit_template are
# set before it. Honours DESTDIR and cmake --install --prefix. The unit is not enabled.
if(IS_ABSOLUTE "${lumo_bindir}")
  set(LUMO_BINARY "${lumo_bindir}/lumo-brivane")
else()
  set(LUMO_BINARY "${CMAKE_INSTALL_PREFIX}/${lumo_bindir}/lumo-brivane")
endif()
set(unit "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/systemd/user/lumo-brivane-idle.service")
message(STATUS "Installing: ${unit}")
configure_file("${lumo_unit_template}" "${unit}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${unit}")
