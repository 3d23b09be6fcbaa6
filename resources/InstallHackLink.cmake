# Runs at install time (install(SCRIPT)): puts the xscreensaver hack entry point,
# <hackdir>/lumo-brivane, as a relative symbolic link to <bindir>/lumo-brivane, so a
# moved prefix keeps working; a copy of the program where the file system takes no
# links. lumo_bindir and lumo_hackdir are set before it, each relative to the prefix
# or absolute. Honours DESTDIR and cmake --install --prefix.
foreach(name bindir hackdir)
  if(IS_ABSOLUTE "${lumo_${name}}")
    set(${name} "${lumo_${name}}")
  else()
    set(${name} "${CMAKE_INSTALL_PREFIX}/${lumo_${name}}")
  endif()
endforeach()

file(RELATIVE_PATH target "${hackdir}" "${bindir}/lumo-brivane")
set(hack "$ENV{DESTDIR}${hackdir}/lumo-brivane")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${hackdir}")
message(STATUS "Installing: ${hack} -> ${target}")
file(REMOVE "${hack}")
file(CREATE_LINK "${target}" "${hack}" RESULT link_result SYMBOLIC)
if(NOT link_result EQUAL 0)
  message(STATUS "No symbolic link (${link_result}): copying the program instead")
  file(COPY "$ENV{DESTDIR}${bindir}/lumo-brivane" DESTINATION "$ENV{DESTDIR}${hackdir}")
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${hack}")
